# Fuzz target over the support library's string routines.
tralato_fuzz_target(fuzz_lib_multibyte
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/multibyte-fuzz.cc
  LIBS tralatolib)

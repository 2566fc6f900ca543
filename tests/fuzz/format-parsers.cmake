tralato_fuzz_target(fuzz_format_parsers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_parsers_fuzz.cc
  LIBS tralatosrc)

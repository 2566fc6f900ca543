tralato_fuzz_target(fuzz_locale_alias
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/locale-alias.cc
  LIBS pocreate_core)

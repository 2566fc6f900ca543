tralato_fuzz_target(fuzz_other_readers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/other_readers_fuzz.cc
  LIBS tralatosrc)

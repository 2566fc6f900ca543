tralato_fuzz_target(fuzz_mo_reader
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/mo-reader.cc ${CMAKE_SOURCE_DIR}/src/podecompile/read-mo.cc
  LIBS moro tralatosrc tralatolib)

tralato_fuzz_target(fuzz_po_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/po_reader_fuzz.cc
  LIBS tralatosrc)

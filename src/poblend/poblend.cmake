tralato_program(poblend
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/poblend.cc
  LIBS tralato_common OpenMP::OpenMP_CXX)

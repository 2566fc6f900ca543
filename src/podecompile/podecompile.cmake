tralato_program(podecompile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/podecompile.cc ${CMAKE_CURRENT_LIST_DIR}/read-mo.cc
  LIBS tralato_common)

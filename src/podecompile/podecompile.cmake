tralato_program(podecompile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/podecompile.cc ${CMAKE_CURRENT_LIST_DIR}/read-mo.cc
          ${CMAKE_CURRENT_LIST_DIR}/read-helper.cc
  LIBS tralato_common)

tralato_program(nodeident SOURCES ${CMAKE_CURRENT_LIST_DIR}/nodeident.cc LIBS tralatolib moro)

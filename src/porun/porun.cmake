tralato_program(porun SOURCES ${CMAKE_CURRENT_LIST_DIR}/porun.cc LIBS tralato_common)

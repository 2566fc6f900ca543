tralato_program(pocheck SOURCES ${CMAKE_CURRENT_LIST_DIR}/pocheck.cc LIBS tralato_common)

tralato_program(poflags SOURCES ${CMAKE_CURRENT_LIST_DIR}/poflags.cc LIBS tralato_common)

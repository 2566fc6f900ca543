tralato_program(posearch SOURCES ${CMAKE_CURRENT_LIST_DIR}/posearch.cc LIBS tralato_common sift)

tralato_program(pojoin SOURCES ${CMAKE_CURRENT_LIST_DIR}/pojoin.cc LIBS tralato_common)

tralato_program(podedup SOURCES ${CMAKE_CURRENT_LIST_DIR}/podedup.cc LIBS tralato_common)

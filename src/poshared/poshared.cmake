tralato_program(poshared SOURCES ${CMAKE_CURRENT_LIST_DIR}/poshared.cc LIBS tralato_common)

tralato_program(pocopyid SOURCES ${CMAKE_CURRENT_LIST_DIR}/pocopyid.cc LIBS tralato_common)

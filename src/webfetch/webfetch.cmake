tralato_program(webfetch SOURCES ${CMAKE_CURRENT_LIST_DIR}/webfetch.cc LIBS tralatolib moro)

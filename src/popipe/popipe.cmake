tralato_program(popipe SOURCES ${CMAKE_CURRENT_LIST_DIR}/popipe.cc ${CMAKE_CURRENT_LIST_DIR}/filter-quote.cc
                LIBS tralato_common)

tralato_program(potranscode SOURCES ${CMAKE_CURRENT_LIST_DIR}/potranscode.cc LIBS tralato_common)

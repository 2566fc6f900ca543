include(${CMAKE_CURRENT_LIST_DIR}/shell-runtime.cmake)
tralato_program(tralato SOURCES ${CMAKE_CURRENT_LIST_DIR}/tralato.cc ${TRALATO_RUNTIME_SUPPORT} LIBS moro)

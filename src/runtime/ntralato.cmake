include(${CMAKE_CURRENT_LIST_DIR}/shell-runtime.cmake)
tralato_program(ntralato SOURCES ${CMAKE_CURRENT_LIST_DIR}/ntralato.cc ${TRALATO_RUNTIME_SUPPORT} LIBS moro)

include(${CMAKE_CURRENT_LIST_DIR}/shell-runtime.cmake)
tralato_program(varexpand SOURCES ${CMAKE_CURRENT_LIST_DIR}/varexpand.cc ${TRALATO_RUNTIME_SUPPORT} LIBS moro)

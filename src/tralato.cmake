# Like ntralato: the support routines compiled in, only the runtime message
# library linked.
set(TRALATO_RUNTIME_SUPPORT "")
foreach(m basename closeout error-progname fwriteerror progname progstart xmalloc)
  if(EXISTS ${CMAKE_SOURCE_DIR}/lib/${m}.cc)
    list(APPEND TRALATO_RUNTIME_SUPPORT ${CMAKE_SOURCE_DIR}/lib/${m}.cc)
  endif()
endforeach()
tralato_program(tralato SOURCES tralato.cc ${TRALATO_RUNTIME_SUPPORT} LIBS moro)

# The shell runtime programs carry the few support routines they need
# compiled in, and link only the runtime message library.
set(TRALATO_RUNTIME_SUPPORT "")
foreach(m basename closeout error-progname fwriteerror progname progstart xmalloc)
  if(EXISTS ${CMAKE_SOURCE_DIR}/lib/${m}.cc)
    list(APPEND TRALATO_RUNTIME_SUPPORT ${CMAKE_SOURCE_DIR}/lib/${m}.cc)
  endif()
endforeach()
tralato_program(ntralato SOURCES ntralato.cc ${TRALATO_RUNTIME_SUPPORT} LIBS moro)

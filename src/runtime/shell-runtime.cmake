# What the shell runtime programs (tralato, ntralato, varexpand) share: the
# few support routines they carry compiled in, and the -e escapes.  They link
# only the runtime message library.  Each of their fragments includes this one.
include_guard(GLOBAL)
set(TRALATO_RUNTIME_SUPPORT ${TRALATO_EXPAND_ESCAPE})
foreach(m basename c-strcasecmp closeout error-progname fwriteerror localcharset malloca mbchar
         mbslen mbsstr progname progstart propername striconv trim xmalloc xstriconv)
  if(EXISTS ${CMAKE_SOURCE_DIR}/lib/${m}.cc)
    list(APPEND TRALATO_RUNTIME_SUPPORT ${CMAKE_SOURCE_DIR}/lib/${m}.cc)
  endif()
endforeach()

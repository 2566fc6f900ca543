tralato_program(pocompile
  SOURCES pocompile.cc write-mo.cc hash-string.cc
  LIBS tralatosrc tralatolib)

tralato_program(pocompile
  SOURCES pocompile.cc write-mo.cc hash-string.cc mode-options.cc
  LIBS tralatosrc tralatolib)

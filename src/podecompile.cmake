tralato_program(podecompile
  SOURCES podecompile.cc read-mo.cc mode-options.cc
  LIBS tralatosrc tralatolib)

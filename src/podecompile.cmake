tralato_program(podecompile
  SOURCES podecompile.cc read-mo.cc
  LIBS tralatosrc tralatolib)

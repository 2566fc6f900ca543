tralato_program(pocheck
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pocheck.cc ${CMAKE_CURRENT_SOURCE_DIR}/msgl-fsearch.cc
  LIBS tralatosrc tralatolib moro)

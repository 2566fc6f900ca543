tralato_program(pocheck
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pocheck.cc ${CMAKE_CURRENT_SOURCE_DIR}/msgl-fsearch.cc
          ${CMAKE_CURRENT_SOURCE_DIR}/catalog-pair.cc
  LIBS tralatosrc tralatolib moro)

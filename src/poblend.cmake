tralato_program(poblend
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/poblend.cc ${CMAKE_CURRENT_SOURCE_DIR}/msgl-fsearch.cc
          ${CMAKE_CURRENT_SOURCE_DIR}/lang-table.cc ${CMAKE_CURRENT_SOURCE_DIR}/plural-count.cc
          ${CMAKE_CURRENT_SOURCE_DIR}/catalog-pair.cc
  LIBS tralatosrc tralatolib moro OpenMP::OpenMP_CXX)

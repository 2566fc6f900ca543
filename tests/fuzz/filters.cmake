tralato_fuzz_target(fuzz_filters
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filters_fuzz.cc
          ${CMAKE_SOURCE_DIR}/src/common/filter-sr-latin.cc
          ${CMAKE_SOURCE_DIR}/src/popipe/filter-quote.cc
  LIBS sift tralatolib)

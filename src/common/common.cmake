# Modules that two or more programs carry: the fuzzy index, the language
# tables and plural count, catalog pairing and the compiled-form mode options.
add_library(tralato_common STATIC
  ${CMAKE_CURRENT_LIST_DIR}/catalog-pair.cc
  ${CMAKE_CURRENT_LIST_DIR}/class-lcs.cc
  ${CMAKE_CURRENT_LIST_DIR}/csharp-names.cc
  ${CMAKE_CURRENT_LIST_DIR}/filter-sr-latin.cc
  ${CMAKE_CURRENT_LIST_DIR}/filter-start.cc
  ${CMAKE_CURRENT_LIST_DIR}/lang-table.cc
  ${CMAKE_CURRENT_LIST_DIR}/mode-options.cc
  ${CMAKE_CURRENT_LIST_DIR}/msgl-fsearch.cc
  ${CMAKE_CURRENT_LIST_DIR}/msgl-join.cc
  ${CMAKE_CURRENT_LIST_DIR}/output-options.cc
  ${CMAKE_CURRENT_LIST_DIR}/plural-count.cc
  ${CMAKE_CURRENT_LIST_DIR}/translation-env.cc)
target_link_libraries(tralato_common PUBLIC tralatosrc tralatolib moro)
# The fuzzy index of a large catalog is built on several threads.
target_link_libraries(tralato_common PRIVATE OpenMP::OpenMP_CXX)
# The escape expansion of the shell runtime programs, which link only the
# runtime message library, is compiled into each of them.
set(TRALATO_EXPAND_ESCAPE ${CMAKE_CURRENT_LIST_DIR}/expand-escape.cc)

# The extractor: its machinery and scanners as a library (shared with the
# fuzz targets), and the driver.
add_library(xtralato_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/xg-arglist-callshape.cc
  ${CMAKE_CURRENT_LIST_DIR}/xg-arglist-context.cc
  ${CMAKE_CURRENT_LIST_DIR}/xg-arglist-parser.cc
  ${CMAKE_CURRENT_LIST_DIR}/xg-comment.cc
  ${CMAKE_CURRENT_LIST_DIR}/xg-encoding.cc
  ${CMAKE_CURRENT_LIST_DIR}/xg-literalstring.cc
  ${CMAKE_CURRENT_LIST_DIR}/xg-message.cc
  ${CMAKE_CURRENT_LIST_DIR}/xg-mixed-string.cc
  ${CMAKE_CURRENT_LIST_DIR}/x-c.cc
  ${CMAKE_CURRENT_LIST_DIR}/x-po.cc)
target_link_libraries(xtralato_core PUBLIC tralatosrc tralatolib moro ${UNISTRING_LIBRARY})
tralato_program(xtralato SOURCES ${CMAKE_CURRENT_LIST_DIR}/xtralato.cc LIBS xtralato_core)

# The extractor: its machinery (xg-*) and its scanners (scanners/, one file
# per language) as a library shared with the fuzz targets, and the driver.
file(GLOB XTRALATO_MACHINERY CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/xg-*.cc)
file(GLOB XTRALATO_SCANNERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scanners/*.cc)
add_library(xtralato_core STATIC ${XTRALATO_MACHINERY} ${XTRALATO_SCANNERS})
target_link_libraries(xtralato_core PUBLIC tralatosrc tralatolib moro EXPAT::EXPAT
                      ${UNISTRING_LIBRARY})
tralato_program(xtralato SOURCES ${CMAKE_CURRENT_LIST_DIR}/xtralato.cc LIBS xtralato_core)

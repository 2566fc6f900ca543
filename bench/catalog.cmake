# Catalog benchmarks: a generator of large catalogs and a program that reads
# and writes one through the catalog library.
add_executable(gen-catalog ${CMAKE_CURRENT_LIST_DIR}/gen-catalog.cc)
add_executable(catalog-roundtrip ${CMAKE_CURRENT_LIST_DIR}/catalog-roundtrip.cc)
target_link_libraries(catalog-roundtrip PRIVATE tralatosrc)

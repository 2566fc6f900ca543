# MO benchmark: compile, decompile and look up a large catalog; run
# bench/mo-bench.sh BUILD_DIR.
add_executable(mo-lookup ${CMAKE_CURRENT_LIST_DIR}/mo-lookup.cc)
target_link_libraries(mo-lookup PRIVATE moro)
set_target_properties(mo-lookup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

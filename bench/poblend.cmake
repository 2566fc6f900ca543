# Inputs of the merge benchmark; run bench/poblend-bench.sh BUILD_DIR.
add_executable(gen-merge-inputs ${CMAKE_CURRENT_SOURCE_DIR}/gen-merge-inputs.cc)
set_target_properties(gen-merge-inputs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

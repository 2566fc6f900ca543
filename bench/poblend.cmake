# Inputs of the merge benchmark; run bench/poblend-bench.sh BUILD_DIR.
add_executable(gen-merge-inputs ${CMAKE_CURRENT_SOURCE_DIR}/gen-merge-inputs.cc)

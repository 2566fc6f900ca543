# The fuzzy index's build timed on its own; run
#   BUILD/bench/findex-bench DEF.po [REPEAT [PARTS]]
# on the inputs of merge-scale-bench.sh.
add_executable(findex-bench ${CMAKE_CURRENT_LIST_DIR}/findex-bench.cc)
target_link_libraries(findex-bench PRIVATE tralato_common)
set_target_properties(findex-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

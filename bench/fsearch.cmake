# The fuzzy searches of a merge timed on their own; run
#   BUILD/bench/fsearch-bench DEF.po REF.pot [REPEAT]
# on the inputs of merge-scale-bench.sh.
add_executable(fsearch-bench ${CMAKE_CURRENT_LIST_DIR}/fsearch-bench.cc)
target_link_libraries(fsearch-bench PRIVATE tralato_common)
set_target_properties(fsearch-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

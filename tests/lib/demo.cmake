# A test-only program built on the common program start, for end-to-end
# tests of the start-up, version notice, usage hint and output closing.  It
# lands in <build>/bin beside the real programs but is never installed.
add_executable(progstart-demo ${CMAKE_CURRENT_LIST_DIR}/progstart-demo.cc)
target_link_libraries(progstart-demo PRIVATE tralatolib)
if(TARGET lib_tests)
  add_dependencies(lib_tests progstart-demo)
endif()

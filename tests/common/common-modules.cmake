# Unit tests of the modules that several programs share.
add_executable(common_modules_tests
  ${CMAKE_CURRENT_LIST_DIR}/class_lcs_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/msgl_fsearch_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/lang_table_test.cc)
target_link_libraries(common_modules_tests PRIVATE tralato_common GTest::gtest_main)
gtest_discover_tests(common_modules_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "LC_ALL=C")

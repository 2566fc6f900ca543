# Unit tests of the modules that poblend shares with pocheck and pocreate.
add_executable(poblend_modules_tests
  ${CMAKE_CURRENT_LIST_DIR}/msgl_fsearch_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/lang_table_test.cc
  ${CMAKE_SOURCE_DIR}/src/msgl-fsearch.cc
  ${CMAKE_SOURCE_DIR}/src/lang-table.cc
  ${CMAKE_SOURCE_DIR}/src/plural-count.cc)
target_link_libraries(poblend_modules_tests PRIVATE tralatosrc tralatolib moro GTest::gtest_main)
gtest_discover_tests(poblend_modules_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "LC_ALL=C")

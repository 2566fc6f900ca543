# Unit tests of the built-in translation filters.
add_executable(filter_modules_tests
  ${CMAKE_CURRENT_LIST_DIR}/filter_modules_test.cc
  ${CMAKE_SOURCE_DIR}/src/common/filter-sr-latin.cc
  ${CMAKE_SOURCE_DIR}/src/popipe/filter-quote.cc)
target_link_libraries(filter_modules_tests PRIVATE tralatolib GTest::gtest_main)
gtest_discover_tests(filter_modules_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "LC_ALL=C")

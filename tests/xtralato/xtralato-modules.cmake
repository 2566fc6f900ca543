# Unit tests of the extractor's shared machinery (keyword and flag
# specifications, literal strings, the comment store).
add_executable(xtralato_modules_tests ${CMAKE_CURRENT_LIST_DIR}/xg_test.cc)
target_link_libraries(xtralato_modules_tests PRIVATE xtralato_core GTest::gtest_main)
gtest_discover_tests(xtralato_modules_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES ENVIRONMENT "LC_ALL=C")

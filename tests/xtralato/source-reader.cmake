# Unit tests of the character reader shared by the decoding scanners.
add_executable(xtralato_source_reader_tests ${CMAKE_CURRENT_LIST_DIR}/source_reader_test.cc)
target_link_libraries(xtralato_source_reader_tests PRIVATE xtralato_core GTest::gtest_main)
gtest_discover_tests(xtralato_source_reader_tests DISCOVERY_MODE PRE_TEST
                     PROPERTIES ENVIRONMENT "LC_ALL=C")

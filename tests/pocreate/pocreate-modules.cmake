# The locale alias lookup on its own, and pocreate built with an alias path
# of test fixtures, so that aliases can be tested end to end.
add_executable(pocreate_modules_tests ${CMAKE_CURRENT_LIST_DIR}/localealias_test.cc)
target_link_libraries(pocreate_modules_tests PRIVATE pocreate_core harness GTest::gtest_main)
gtest_discover_tests(pocreate_modules_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "LC_ALL=C")

set(fixture_aliases "${CMAKE_SOURCE_DIR}/tests/data/pocreate/aliases-1:${CMAKE_SOURCE_DIR}/tests/data/pocreate/aliases-2")
add_library(pocreate_core_fixture_aliases STATIC ${CMAKE_SOURCE_DIR}/src/pocreate/fill-header.cc
            ${CMAKE_SOURCE_DIR}/src/pocreate/localealias.cc)
target_compile_definitions(pocreate_core_fixture_aliases PRIVATE LOCALE_ALIAS_PATH="${fixture_aliases}")
target_link_libraries(pocreate_core_fixture_aliases PUBLIC tralato_common)
add_executable(pocreate-fixture-aliases ${CMAKE_SOURCE_DIR}/src/pocreate/pocreate.cc)
target_link_libraries(pocreate-fixture-aliases PRIVATE pocreate_core_fixture_aliases)
set_target_properties(pocreate-fixture-aliases PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
                      OUTPUT_NAME pocreate)
if(TARGET pocreate_test)
  add_dependencies(pocreate_test pocreate-fixture-aliases)
endif()

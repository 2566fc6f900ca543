tralato_fuzz_target(fuzz_x_scanners SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_x_scanners.cc
                    LIBS xtralato_core)

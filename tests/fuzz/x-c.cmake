tralato_fuzz_target(fuzz_x_c SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_x_c.cc LIBS xtralato_core)

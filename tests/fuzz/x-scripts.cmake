tralato_fuzz_target(fuzz_x_scripts SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_x_scripts.cc LIBS xtralato_core)

tralato_fuzz_target(fuzz_x_markup_scripts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_x_markup_scripts.cc LIBS xtralato_core)

# Runs the pocompile of this build: it must be built first.
tralato_fuzz_target(fuzz_pocompile_roads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pocompile_roads_fuzz.cc
  LIBS)
add_dependencies(fuzz_pocompile_roads pocompile)
target_compile_definitions(fuzz_pocompile_roads PRIVATE
  POCOMPILE_PATH="$<TARGET_FILE:pocompile>")

# Extraction benchmark of the script scanners; run
#   cmake --build BUILD --target bench-xtralato-scripts
# or bench/xtralato-scripts-bench.sh BUILD_DIR [MB].
add_custom_target(bench-xtralato-scripts
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xtralato-scripts-bench.sh ${CMAKE_BINARY_DIR}
  DEPENDS xtralato
  USES_TERMINAL)

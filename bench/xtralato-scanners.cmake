# Extraction benchmark of the script and markup scanners; run
#   cmake --build BUILD --target bench-xtralato-scanners
# or bench/xtralato-scanners-bench.sh BUILD_DIR [MB].
add_custom_target(bench-xtralato-scanners
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xtralato-scanners-bench.sh ${CMAKE_BINARY_DIR}
  DEPENDS xtralato
  USES_TERMINAL)

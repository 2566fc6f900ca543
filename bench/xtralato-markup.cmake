# Extraction benchmark of the script and markup scanners; run
#   cmake --build BUILD --target bench-xtralato-markup
# or bench/xtralato-markup-bench.sh BUILD_DIR [MB].
add_custom_target(bench-xtralato-markup
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xtralato-markup-bench.sh ${CMAKE_BINARY_DIR}
  DEPENDS xtralato
  USES_TERMINAL)

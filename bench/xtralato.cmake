# Extraction benchmark over a generated C tree; run
#   cmake --build BUILD --target bench-xtralato
# or bench/xtralato-bench.sh BUILD_DIR [FILES].
add_custom_target(bench-xtralato
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xtralato-bench.sh ${CMAKE_BINARY_DIR}
  DEPENDS xtralato
  USES_TERMINAL)

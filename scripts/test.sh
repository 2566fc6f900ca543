#!/bin/bash
# Builds the tree (in build/, or $BUILD_DIR) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash ./scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
SAN=${TRALATO_SANITIZE:-OFF}
cmake -S . -B "$BUILD_DIR" -DTRALATO_SANITIZE="$SAN" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure --timeout 600

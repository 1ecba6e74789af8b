#!/usr/bin/env bash
# Installs what is missing and builds the sanitized tree build/test, which the
# tests and the fuzz targets share: clang-16, Debug, the address and
# undefined-behaviour sanitizers, and every library with libFuzzer's coverage
# hooks. Compiles go through ccache where it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests

BUILD_DIR=build/test
# A tree of an earlier layout (another generator or compiler) is configured anew.
if [ -f "$BUILD_DIR/CMakeCache.txt" ] &&
   ! grep -qx 'CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-16' "$BUILD_DIR/CMakeCache.txt"; then
  rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
fi
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$BUILD_DIR/CMakeCache.txt"; then
  rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
fi
# Line tables are all a sanitizer's report needs, and they link in a third of the time of full debug information.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKS_SANITIZE=ON -DKS_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only
cmake --build "$BUILD_DIR" -j"${BUILD_JOBS:-$(nproc)}"

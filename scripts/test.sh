#!/usr/bin/env bash
# Installs what is missing, builds the sanitized Debug tree and runs every test,
# then every fuzz target over its seeds and regression inputs and for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=build/test
JOBS=$(nproc)
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DKS_SANITIZE=ON
cmake --build "$BUILD_DIR" -j"$JOBS"

# Any sanitizer report stops the process with a non-zero status.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS"

# The fuzz targets, in their own clang tree (build/fuzz); any sanitizer report fails.
scripts/fuzz.sh check 20

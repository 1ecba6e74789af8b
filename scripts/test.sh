#!/usr/bin/env bash
# Installs what is missing, builds the sanitized tree and runs every test,
# then every fuzz target over its seeds and regression inputs and for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-test-tree.sh

# Any sanitizer report stops the process with a non-zero status.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
ctest --test-dir build/test --output-on-failure -j"$(nproc)"

# The fuzz targets of the same tree; any sanitizer report fails.
scripts/fuzz.sh check 20

#!/usr/bin/env bash
# Installs what is missing, builds the sanitized tree and runs every test,
# then every fuzz target over its seeds and regression inputs and for a short while.
# Each step says how long it took, so a slow CI run shows where its time went.
set -euo pipefail
cd "$(dirname "$0")/.."

step=$SECONDS
scripts/build-test-tree.sh
echo "test.sh: built in $((SECONDS - step)) s"

# Any sanitizer report stops the process with a non-zero status.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
step=$SECONDS
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
echo "test.sh: tests ran in $((SECONDS - step)) s"

# The fuzz targets of the same tree; any sanitizer report fails. Every seed
# and past finding is replayed; the short fuzzing after it is a smoke check
# whose cost grows with each target (longer runs: scripts/fuzz.sh run).
step=$SECONDS
scripts/fuzz.sh check 10
echo "test.sh: fuzz check ran in $((SECONDS - step)) s"

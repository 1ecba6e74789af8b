#!/usr/bin/env bash
# Installs what is missing, builds the Release tree and runs the host program
# kestrine-run on the sample project. Extra arguments go to kestrine-run
# (for example --frames 600); see build/release/bin/kestrine-run --help.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --target kestrine-run -j"$(nproc)"

if [ $# -eq 0 ]; then
  set -- --seconds 2
fi
exec "$BUILD_DIR"/bin/kestrine-run "$@" examples/Sample

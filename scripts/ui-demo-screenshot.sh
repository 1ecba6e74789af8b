#!/usr/bin/env bash
# Runs the UI demo in a virtual X display and writes a screenshot of its
# window as a PNG image.
#   scripts/ui-demo-screenshot.sh [output.png] [build folder] [demo options...]
# The widget kit's page: scripts/ui-demo-screenshot.sh build/kit.png build/test --page kit --theme dark
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUTPUT="${1:-$ROOT/build/ui-demo.png}"
BUILD="${2:-$ROOT/build/test}"
shift $(( $# < 2 ? $# : 2 ))
DEMO="$BUILD/bin/kestrine-ui-demo"

if [ ! -x "$DEMO" ]; then
  echo "Building kestrine-ui-demo in $BUILD"
  cmake --build "$BUILD" -j3 --target kestrine-ui-demo
fi
mkdir -p "$(dirname "$OUTPUT")"

# Software GL: the virtual display has no GPU behind it.
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
# A sanitized build reports Mesa's driver threads as leaks at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
xvfb-run -a -s "-screen 0 1280x800x24" "$DEMO" --frames 5 --size 960x600 --screenshot "$OUTPUT" "$@"
echo "Wrote $OUTPUT"

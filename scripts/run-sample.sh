#!/usr/bin/env bash
# Installs what is missing, builds the Release tree with its programs and
# the sample project and plays the sample with the host program
# kestrine-run: in a window (up to ten minutes, to play the story) when there is a display, else (no DISPLAY or
# WAYLAND_DISPLAY, or no window could be opened) as a headless screenshot of
# every scene of the sample, played for a second and a half and written to
# build/sample/<scene>.png. Extra arguments go to every run of kestrine-run,
# after the script's own (for example --frames 600, or --editor); see
# build/release/bin/kestrine-run --help.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
# The host programs and the UI demo, in $BUILD_DIR/bin, and the playable
# sample, which the build assembles in $BUILD_DIR/examples/Sample with the
# images and sounds its scene writers make and the font of fonts-dejavu-core.
cmake --build "$BUILD_DIR" -j"$(nproc)" --target kestrine-run kestrine-new-project kestrine-ui-demo sample-project
RUN="$BUILD_DIR/bin/kestrine-run"
PROJECT="$BUILD_DIR/examples/Sample"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  status=0
  "$RUN" --seconds 600 "$@" "$PROJECT" | tee "$log" || status=$?
  if ! grep -q '^No window' "$log"; then
    exit "$status"
  fi
  echo "No window could be opened: writing screenshots instead"
fi

OUT=build/sample
mkdir -p "$OUT"
found=0
while IFS= read -r -d '' scene; do
  relative=${scene#"$PROJECT"/}
  name=$(basename "$scene" .sne)
  # A second and a half of play, then the picture; the run's log beside it.
  if ! "$RUN" --seconds 1.5 --scene "$relative" --screenshot "$OUT/$name.png" "$@" "$PROJECT" >"$OUT/$name.log" 2>&1; then
    echo "kestrine-run failed on $relative; its log:" >&2
    cat "$OUT/$name.log" >&2
    exit 1
  fi
  echo "$OUT/$name.png"
  found=1
done < <(find "$PROJECT" -name '*.sne' -print0 | sort -z)
if [ "$found" -eq 0 ]; then
  echo "No scenes in $PROJECT" >&2
  exit 1
fi

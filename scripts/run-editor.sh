#!/usr/bin/env bash
# Installs what is missing, builds the Release tree with the editor and the
# sample project and opens the sample in the editor, kestrine-editor, with
# its settings (preferences, layout.ini, the last project) kept in
# build/editor-config rather than the user's own. With a display (DISPLAY or
# WAYLAND_DISPLAY) the editor opens in a window; without one, or when no
# window opens, it draws headless and writes build/editor.png.
#   scripts/run-editor.sh          the editor on the sample
#   scripts/run-editor.sh --play   plays the sample as scripts/run-sample.sh does
# Other arguments go to kestrine-editor (see build/release/bin/kestrine-editor --help).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--play" ]; then
  shift
  exec scripts/run-sample.sh "$@"
fi

scripts/install-deps.sh

BUILD_DIR=build/release
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
# The player and the project maker too: the README sends a newcomer to them next.
cmake --build "$BUILD_DIR" -j"$(nproc)" --target kestrine-editor kestrine-run kestrine-new-project sample-project
EDITOR="$BUILD_DIR/bin/kestrine-editor"
PROJECT="$BUILD_DIR/examples/Sample"
export XDG_CONFIG_HOME="$PWD/build/editor-config"
export XDG_DATA_HOME="$PWD/build/editor-data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if "$EDITOR" "$@" "$PROJECT"; then
    exit 0
  fi
  echo "No window could be opened: drawing headless instead"
fi
"$EDITOR" --screenshot build/editor.png "$@" "$PROJECT"
echo "build/editor.png"

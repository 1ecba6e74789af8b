#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz in the sanitized tree build/test
# (scripts/build-test-tree.sh), and runs them.
#
#   scripts/fuzz.sh run SECONDS [TARGET...]  fuzz each target (all by default) for SECONDS,
#                                           JOBS (default 1) of them at a time
#   scripts/fuzz.sh check [SECONDS]          every target over its seeds and regression inputs,
#                                           then fuzzed SECONDS (default 20) each, JOBS (default:
#                                           one per core) at a time; what CI runs
#   scripts/fuzz.sh seeds                    write the seed corpora again with the engine's writers
#   scripts/fuzz.sh list                     the target names
#
# TARGET is a folder name under tests/fuzz/corpus (image, scene, font, ...).
# New inputs a run finds go to build/fuzz/corpus/TARGET; an input that makes
# a sanitizer report goes to build/fuzz/findings/TARGET/ and fails the run.
# A run's output is in build/fuzz/logs/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS_DIR=build/test/tests/fuzz
OUT_DIR=build/fuzz
CORPUS=tests/fuzz/corpus

usage() {
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

build() {
  mkdir -p "$OUT_DIR"
  scripts/build-test-tree.sh > "$OUT_DIR/build.log" 2>&1 || { tail -50 "$OUT_DIR/build.log"; exit 1; }
}

targets() {
  for folder in "$CORPUS"/*/; do
    basename "$folder"
  done
}

# Sanitizer reports end the process with a non-zero status; leaks count too.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
# Per input while fuzzing; the inputs of past findings, small files all, must
# load well within a second and 300 MB in a Release build, so their replay
# allows for the sanitizers and a busy machine, and no more.
LIMITS=(-timeout=20 -rss_limit_mb=2048)
REPLAY_LIMITS=(-timeout=10 -rss_limit_mb=1024)

# Fuzzes one target for $2 seconds, starting from its seeds and regression inputs.
fuzz_target() {
  local target=$1 seconds=$2
  local binary="$TARGETS_DIR/fuzz-$target"
  mkdir -p "$OUT_DIR/corpus/$target" "$OUT_DIR/findings/$target" "$OUT_DIR/logs"
  local inputs=("$OUT_DIR/corpus/$target" "$CORPUS/$target/seeds")
  [ -d "$CORPUS/$target/regressions" ] && inputs+=("$CORPUS/$target/regressions")
  if "$binary" "${LIMITS[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$OUT_DIR/findings/$target/" "${inputs[@]}" > "$OUT_DIR/logs/$target.log" 2>&1; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$OUT_DIR/logs/$target.log" | awk '{print $2}') runs," \
      "$(find "$OUT_DIR/corpus/$target" -type f | wc -l) new corpus files"
  else
    echo "$target: FAILED, see $OUT_DIR/logs/$target.log and $OUT_DIR/findings/$target/"
    grep -E 'ERROR: |runtime error|SUMMARY' "$OUT_DIR/logs/$target.log" | head -5
    return 1
  fi
}

# Runs one target once over each of its seeds and regression inputs.
replay_target() {
  local target=$1
  local files=()
  mapfile -t files < <(find "$CORPUS/$target" -type f \( -path '*/seeds/*' -o -path '*/regressions/*' \) | sort)
  mkdir -p "$OUT_DIR/logs"
  if "$TARGETS_DIR/fuzz-$target" "${REPLAY_LIMITS[@]}" "${files[@]}" > "$OUT_DIR/logs/$target.replay.log" 2>&1; then
    echo "$target: ${#files[@]} seeds and regression inputs pass"
  else
    echo "$target: FAILED over its seeds and regression inputs, see $OUT_DIR/logs/$target.replay.log"
    grep -E 'Running: |ERROR: |runtime error|SUMMARY' "$OUT_DIR/logs/$target.replay.log" | tail -5
    return 1
  fi
}

# Runs "$1 target" for every target, JOBS at a time; fails when any fails.
for_each_target() {
  local action=$1
  shift
  local failed=0 running=0
  local selected=("$@")
  [ ${#selected[@]} -gt 0 ] || mapfile -t selected < <(targets)
  for target in "${selected[@]}"; do
    [ -d "$CORPUS/$target" ] || { echo "no fuzz target $target"; exit 2; }
    $action "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return "$failed"
}

mode=${1:-}
[ -n "$mode" ] || usage
shift
case "$mode" in
  run)
    [ $# -ge 1 ] || usage
    seconds=$1
    shift
    JOBS=${JOBS:-1}
    build
    fuzz_seconds() { fuzz_target "$1" "$seconds"; }
    for_each_target fuzz_seconds "$@"
    ;;
  check)
    seconds=${1:-20}
    JOBS=${JOBS:-$(nproc)}
    build
    failed=0
    for_each_target replay_target || failed=1
    fuzz_seconds() { fuzz_target "$1" "$seconds"; }
    for_each_target fuzz_seconds || failed=1
    exit "$failed"
    ;;
  seeds)
    build
    "$TARGETS_DIR/write-fuzz-seeds" "$CORPUS" .
    ;;
  list)
    targets
    ;;
  *)
    usage
    ;;
esac

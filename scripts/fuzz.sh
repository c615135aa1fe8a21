#!/usr/bin/env bash
# Builds the "fuzz" preset (clang, libFuzzer, ASan + UBSan) and runs every fuzz target for N
# seconds (default 20) from seeds it writes itself; fails when any target crashes.
# usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets by name, e.g. zip_package; default all)
# Crash inputs land in build/fuzz/artifacts/TARGET/, the growing corpus in build/fuzz/corpus/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true

# The build's packages and the fuzz group (clang, libFuzzer) from the one list.
./scripts/install-deps.sh fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

out=build/fuzz/fuzz-run
bin=build/fuzz/tests/fuzz
rm -rf "$out"
mkdir -p "$out/seeds" "$out/tmp" build/fuzz/corpus build/fuzz/artifacts
"$bin/larch-fuzz-seeds" "$out/seeds" "$@" >/dev/null

if (($#)); then
  targets=("$@")
else
  targets=()
  for program in "$bin"/*_fuzz; do targets+=("$(basename "$program" _fuzz)"); done
fi

# libFuzzer checks for leaks input by input; the sanitizer's own pass at exit is left out: it stops
# the world while the GL driver's threads wind down, and its tracer can fault there (scene_render).
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:leak_check_at_exit=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  log=$out/$target.log
  echo "== $target: ${seconds}s"
  # Scratch files of the targets go to a folder of this run, removed below.
  # Larger seeds (deeply nested JSON) are cut to the length limit for mutation.
  if TMPDIR="$PWD/$out/tmp" "$bin/${target}_fuzz" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "$out/seeds/$target" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" | tr -s ' \t' ' ' | paste -sd ',' || true
  else
    echo "!! $target crashed; the log is $log, the input in $artifacts/"
    grep -E 'ERROR: |runtime error|fuzz property broken|Test unit written' "$log" | head -5 || true
    failed+=("$target")
  fi
done
rm -rf "$out/tmp"

if ((${#failed[@]})); then
  echo "crashed: ${failed[*]}"
  exit 1
fi
echo "no crashes in ${#targets[@]} targets"

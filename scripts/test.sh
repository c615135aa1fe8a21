#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest: first the optimised build,
# then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh default
ctest --preset default -j "$(nproc)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
# The leak checker's tracer can itself crash ("LeakSanitizer has encountered a fatal error")
# after a test has passed (the GL replay rows, with Mesa's worker threads, most often). The
# failed tests run again one at a time; a run that fails for another reason is a real failure, and
# a tracer crash gets at most eight more tries.
ctest --preset asan -j "$(nproc)" && exit 0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3 4 5 6 7 8; do
  echo "Running the failed sanitizer tests again, one at a time (try $attempt)"
  if ctest --preset asan --rerun-failed --output-on-failure 2>&1 | tee "$log"; then exit 0; fi
  grep -q "LeakSanitizer has encountered a fatal error" "$log" || exit 1
done
exit 1

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest: first the optimised build,
# then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh default
ctest --preset default -j "$(nproc)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
# The leak checker's tracer can itself crash on a loaded machine after a test has passed; a test that
# fails again on its own is a real failure.
ctest --preset asan -j "$(nproc)" || {
  echo "Running the failed sanitizer tests once more, one at a time"
  ctest --preset asan --rerun-failed
}

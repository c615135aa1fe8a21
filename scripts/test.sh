#!/usr/bin/env bash
# Installs what is missing, builds the optimised build (warnings as errors, every header compiled
# alone once; the run command's build) and runs there the test programs marked SHUFFLE once each,
# whole, in one process in a random order. Then builds the suite with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test there with CTest, once: a test that fails, fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh default
cmake --build --preset default --target larch_header_check -j "$(nproc)"
ctest --preset default -L shuffled -j "$(nproc)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -LE shuffled -j "$(nproc)"

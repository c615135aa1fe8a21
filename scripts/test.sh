#!/usr/bin/env bash
# Installs what is missing, then builds once with warnings as errors, the programs at -O1 and the
# tests' own code unoptimised, with line tables for backtraces (the "check" preset): the programs,
# the tests and every header compiled alone. Runs every test there with CTest once: each test
# suite in a process of its own, and the programs marked SHUFFLE whole, in one process in a random
# order. A test that fails, fails.
# "scripts/test.sh asan" does the same under AddressSanitizer and UndefinedBehaviorSanitizer (at
# -O0, with leak checks at each program's end): about three times the test time, for a change that
# handles memory or outside input.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-check}
if [ "$preset" != check ] && [ "$preset" != asan ]; then
  echo "usage: scripts/test.sh [asan]" >&2
  exit 2
fi
./scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target all larch_header_check
ctest --preset "$preset" -j "$(nproc)"

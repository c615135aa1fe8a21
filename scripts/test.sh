#!/usr/bin/env bash
# Installs what is missing, then builds once, with AddressSanitizer and UndefinedBehaviorSanitizer
# (debug information as line tables only: all their reports need, and quicker to compile)
# and warnings as errors: the programs, the tests and every header compiled alone. Runs every test
# there with CTest, once, each in a process of its own, and the programs marked SHUFFLE once more
# whole, in one process in a random order. A test that fails, fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target all larch_header_check
ctest --preset asan -j "$(nproc)"

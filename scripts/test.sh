#!/usr/bin/env bash
# Installs what is missing. In the optimised build (warnings as errors; the run command's build)
# builds the programs, every header compiled alone once and the test programs marked SHUFFLE, and
# runs those once each, whole, in one process in a random order. Then builds the whole suite with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there with CTest, once: a
# test that fails, fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target \
  larch-app larch-player larch-js fake-mall-server fake-account-server larch_header_check larch_shuffled_tests
ctest --preset default -L shuffled -j "$(nproc)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -LE shuffled -j "$(nproc)"

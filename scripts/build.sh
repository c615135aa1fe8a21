#!/usr/bin/env bash
# Configures and builds one preset (default: "default") after installing what is missing: the
# targets named after the preset, or everything.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
./scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" ${1:+--target "$@"}

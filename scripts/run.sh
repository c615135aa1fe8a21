#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh default
echo "built: the headless player is not yet part of the build; nothing to run yet"

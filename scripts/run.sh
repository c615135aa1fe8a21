#!/usr/bin/env bash
# Installs what is missing, builds, and plays the sample game headless: 120 frames on a virtual
# clock, frame 60 written to out/screenshot.png. The application folders live in out/home.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh default
mkdir -p out
LARCH_HOME="$PWD/out/home" ./build/default/tools/larch-player/larch-player \
  --frames 120 --screenshot 60:out/screenshot.png samples/hello-frame

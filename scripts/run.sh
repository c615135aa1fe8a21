#!/usr/bin/env bash
# Installs what is missing, builds, and plays the web sample game. Headless (no display): 120
# frames on a virtual clock, frame 60 written to out/screenshot.png. With a display the game runs in
# a window until it is closed, writing the same screenshot. A second, headless run with the splash
# logo switched on writes frame 90, where the logo is held at full alpha, to out/splash.png.
# The application folders live in out/home. LARCH_BUILD_DIR and LARCH_SKIP_BUILD=1 run a build
# that is there already (default build/default).
set -euo pipefail
cd "$(dirname -- "$0")/.."
if [ -z "${LARCH_SKIP_BUILD:-}" ]; then
  ./scripts/build.sh default
fi
build=${LARCH_BUILD_DIR:-build/default}
player=$build/tools/larch-player/larch-player
if [ ! -x "$player" ]; then
  echo "run: no larch-player in $build (LARCH_BUILD_DIR names the build)" >&2
  exit 1
fi
mkdir -p out
frames=(--frames 120)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${LARCH_WINDOW:-}" != none ]; then frames=(); fi
LARCH_HOME="$PWD/out/home" "$player" "${frames[@]}" --screenshot 60:out/screenshot.png samples/web-game
LARCH_HOME="$PWD/out/home" LARCH_WINDOW=none "$player" --frames 90 --screenshot 90:out/splash.png \
  --option larch.logo=1 samples/webgl-quad

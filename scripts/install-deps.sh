#!/usr/bin/env bash
# The one list of Debian packages the build, the tests and the player need.
# Idempotent: installs only what is missing and runs apt-get update only then.
# usage: scripts/install-deps.sh [GROUP...]   (groups: fuzz, for scripts/fuzz.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  mold  # the sanitizer build links with it (CMakePresets.json): a fraction of the time of ld
  # Every preset compiles with clang (CMakePresets.json): half the time of g++ on the sanitizer
  # build. The runtime package holds its sanitizers and libFuzzer.
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost1.74-dev
  libjavascriptcoregtk-4.1-dev
  rapidjson-dev nlohmann-json3-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  zlib1g-dev libpng-dev libstb-dev libminizip-dev
  libssl-dev libsqlite3-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  libpsl-dev publicsuffix
  libicu-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libgumbo-dev
  libsdl2-dev libx11-dev
  libpango1.0-dev libcairo2-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev
  fonts-wqy-microhei fonts-dejavu-core fonts-liberation
  fonts-noto-color-emoji
  libopenal-dev
  xvfb xdotool
  xdg-user-dirs
  libplist-dev
  nodejs npm
)

for group in "$@"; do
  case "$group" in
    fuzz) ;;  # the build's own list holds what the "fuzz" preset needs
    *) echo "install-deps.sh: unknown package group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  # Some nodejs builds bring their own npm and conflict with the npm package.
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

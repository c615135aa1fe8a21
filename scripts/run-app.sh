#!/usr/bin/env bash
# Builds, starts the props-mall fake servers on loopback and runs the app (larch-app) headless on a
# virtual clock against them, with the bundle samples/app. Screenshots go to out/app/: the launch
# screen, the loading bar, the game after its login, after its purchase and after its logout (the
# rebuilt engine's game, logged in again); the server's request log to out/app/server.log. The application folders live in out/app/home (delete it for a fresh install).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh default
out=out/app
mkdir -p "$out"
# One pair of signing keys for the server and the app, made up for this run.
export LARCH_GX_AGGREGATION_KEY=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
export LARCH_GX_GAME_KEY=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
./build/default/tools/fake-mall-server/fake-mall-server "$PWD/samples/app/code" > "$out/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q "listening on" "$out/server.log" && break
  sleep 0.1
done
address=$(sed -n 's/.*listening on //p' "$out/server.log" | head -n 1)
if [ -z "$address" ]; then
  echo "run-app: the fake server did not start" >&2
  exit 1
fi
LARCH_GX_AGGREGATION_URL="$address" LARCH_GX_GAME_URL="$address" LARCH_GX_VOUCHER_URL="$address" \
LARCH_HOLVET_SCRIPT="${LARCH_HOLVET_SCRIPT:-login=ok, pay=ok, role=1}" \
LARCH_HOME="$PWD/$out/home" LARCH_BUNDLE_DIR="$PWD/samples/app" LARCH_APP_CONFIG_SERVER="$address" \
  ./build/default/app/larch-app --seconds 26 \
  --shot 2.5:"$out/launch.png" --shot 6:"$out/loading.png" --shot 15:"$out/game.png" \
  --shot 17.5:"$out/after-pay.png" --shot 26:"$out/after-logout.png"
echo "server log: $out/server.log"

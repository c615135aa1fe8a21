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
run=(./build/default/app/larch-app --seconds 26
  --shot 2.5:"$out/launch.png" --shot 6:"$out/loading.png" --shot 15:"$out/game.png"
  --shot 17.5:"$out/after-pay.png" --shot 26:"$out/after-logout.png")
if [ "${LARCH_HOLVET_BACKEND:-}" = account-server ]; then
  # The account SDK's own login window over the game, against the fake account server: the run
  # types into it and taps through it (password page, then the sub-account chooser), twice, as
  # the game logs in again after its logout. Its payments fail: no payment app runs here.
  keys=$(printf '%s' {a..z} {A..Z} {0..9} - _)
  ./build/default/tools/fake-account-server/fake-account-server "$keys" --sub-account player01 Ranger \
    player01 secret1 > "$out/account-server.log" &
  accounts=$!
  trap 'kill "$server" "$accounts" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -s "$out/account-server.log" ] && break
    sleep 0.1
  done
  port=$(head -n 1 "$out/account-server.log")
  export LARCH_HOLVET_SETTINGS="{\"baseAddress\":\"http://127.0.0.1:$port/\",\"boxAppScheme\":\"boxapp\",
    \"refererOrigin\":\"http://pay.example.invalid\",\"boxWelcomePage\":\"http://box.example.invalid/welcome\",
    \"keyTable\":\"$keys\",\"appKey\":\"demo#Key%\"}"
  for t in 12 30; do  # the login window's steps, once and again after the logout
    run+=(--tap "$t:hv.login.type1" --type "$t.5:hv.login.name=player01" --type "$t.5:hv.login.password=secret1"
      --tap "$((t + 1)):hv.login.passwordLogin" --tap "$((t + 3)).5:hv.subAccounts.row")
  done
  run[2]=40  # --seconds
  run+=(--shot 12.5:"$out/login.png" --shot 30.5:"$out/login-again.png" --shot 40:"$out/after-relogin.png")
fi
LARCH_GX_AGGREGATION_URL="$address" LARCH_GX_GAME_URL="$address" LARCH_GX_VOUCHER_URL="$address" \
LARCH_HOLVET_SCRIPT="${LARCH_HOLVET_SCRIPT:-login=ok, pay=ok, role=1}" \
LARCH_HOME="$PWD/$out/home" LARCH_BUNDLE_DIR="$PWD/samples/app" LARCH_APP_CONFIG_SERVER="$address" \
  "${run[@]}"
echo "server log: $out/server.log"

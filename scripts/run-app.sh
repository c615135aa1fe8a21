#!/usr/bin/env bash
# The journey: builds the app and the fake servers, starts the servers on loopback with the sample
# game's fixture data and the pictures it names (samples/app/fixtures) and signing keys and a
# scramble table made up for this run, and plays samples/app/journey.steps through larch-app from
# a fresh home in a new temporary folder: headless on a virtual clock, or in a window when a
# display is present. The numbered screenshots with their view trees and screen checks, the
# servers' transcript and the app's log are left in out/journey/ (emptied first), which the script
# prints at the end.
# LARCH_HOLVET_BACKEND=stand-in runs the account SDK's stand-in instead of its real backend;
# LARCH_JOURNEY_STEPS and LARCH_JOURNEY_OUT choose another step file and folder;
# LARCH_BUILD_PRESET another build (default "default"); LARCH_BUILD_DIR and LARCH_SKIP_BUILD=1 run
# a build that is there already. Keys and the scramble table given in the environment
# (LARCH_GX_AGGREGATION_KEY, LARCH_GX_GAME_KEY, LARCH_ACCOUNT_KEY_TABLE, LARCH_ACCOUNT_APP_KEY)
# are used instead of new ones, as a test that looks for them in the run's files does.
# Further arguments go to larch-app: "--orientation landscape" plays the journey held landscape.
set -euo pipefail
cd "$(dirname -- "$0")/.."
# Paths from the environment are made absolute (against the checkout), so that none of them starts
# with "-" where a command would read it as an option.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
preset=${LARCH_BUILD_PRESET:-default}
if [ -z "${LARCH_SKIP_BUILD:-}" ]; then
  ./scripts/build.sh "$preset" larch-app fake-mall-server fake-account-server
fi
build=$(absolute "${LARCH_BUILD_DIR:-build/$preset}")
steps=$(absolute "${LARCH_JOURNEY_STEPS:-samples/app/journey.steps}")
out=$(absolute "${LARCH_JOURNEY_OUT:-out/journey}")
rm -rf "$out"
mkdir -p "$out"
home=$(mktemp -d "$(absolute "${TMPDIR:-/tmp}")/larch-journey.XXXXXX")
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT

# Made up for this run, never written down: the mall's two signing keys and the account server's
# scramble table (its 64 characters shuffled: one table in 64 starts with "-", so it is passed after
# "--", where no program takes a word for an option).
random_key() { head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n'; }
export LARCH_GX_AGGREGATION_KEY=${LARCH_GX_AGGREGATION_KEY:-$(random_key)}
export LARCH_GX_GAME_KEY=${LARCH_GX_GAME_KEY:-$(random_key)}
keys=${LARCH_ACCOUNT_KEY_TABLE:-$(printf '%s\n' {a..z} {A..Z} {0..9} - _ | shuf | tr -d '\n')}
app_key=${LARCH_ACCOUNT_APP_KEY:-$(head -c 64 /dev/urandom | base64 | tr -dc a-zA-Z0-9 | head -c 9)}

"$build/tools/fake-mall-server/fake-mall-server" --game "$PWD/samples/app/code" \
  --pictures samples/app/fixtures/pictures --fixtures samples/app/fixtures/mall.json \
  --transcript "$out/transcript.jsonl" > "$home/mall.out" &
servers+=($!)
"$build/tools/fake-account-server/fake-account-server" --fixtures samples/app/fixtures/account.json \
  --pictures samples/app/fixtures/pictures --transcript "$out/transcript.jsonl" -- "$keys" > "$home/account.out" &
servers+=($!)
# A minute at most: a machine busy with other work may take a while to start them. A server that
# stopped (its reason is on standard error) is not waited for.
for _ in $(seq 600); do
  grep -q "listening on" "$home/mall.out" && [ -s "$home/account.out" ] && break
  for pid in "${servers[@]}"; do kill -0 "$pid" 2>/dev/null || break 2; done
  sleep 0.1
done
mall=$(sed -n 's/.*listening on //p' "$home/mall.out" | head -n 1)
port=$(head -n 1 "$home/account.out")
if [ -z "$mall" ] || [ -z "$port" ]; then
  echo "run-app: the fake servers did not start" >&2
  exit 1
fi

export LARCH_HOLVET_BACKEND=${LARCH_HOLVET_BACKEND:-account-server}
export LARCH_HOLVET_SCRIPT=${LARCH_HOLVET_SCRIPT:-login=ok, pay=ok, role=1}
# A table or key given in the environment may hold the JSON string's own " and \.
json_text() { local text=${1//\\/\\\\}; printf '%s' "${text//\"/\\\"}"; }
export LARCH_HOLVET_SETTINGS="{\"baseAddress\":\"http://127.0.0.1:$port/\",\"boxAppScheme\":\"boxapp\",
  \"refererOrigin\":\"http://127.0.0.1:$port\",\"boxWelcomePage\":\"http://127.0.0.1:$port/welcome\",
  \"keyTable\":\"$(json_text "$keys")\",\"appKey\":\"$(json_text "$app_key")\"}"
# The user centre's customer-service chat: the account server's small service page.
export LARCH_HOLVET_CHAT_ADDRESS=${LARCH_HOLVET_CHAT_ADDRESS:-http://127.0.0.1:$port/kefu/chat}
export LARCH_GX_AGGREGATION_URL=$mall LARCH_GX_GAME_URL=$mall LARCH_GX_VOUCHER_URL=$mall LARCH_APP_CONFIG_SERVER=$mall
export LARCH_HOME=$home/home LARCH_PICTURES_DIR=$home/pictures LARCH_BUNDLE_DIR=$PWD/samples/app
status=0
"$build/app/larch-app" --steps "$steps" --out "$out" --verbose "$@" > "$out/app.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "run-app: the journey stopped (status $status):" >&2
  grep -a "journey:" "$out/app.log" >&2 || tail -n 5 "$out/app.log" >&2
fi
echo "journey: $out (numbered screenshots, view trees, screen checks, transcript.jsonl, app.log)"
exit "$status"

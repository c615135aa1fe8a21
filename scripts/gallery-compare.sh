#!/usr/bin/env bash
# Draws every page of both galleries on every gallery screen into OUT (sdk/ and ui/), and with
# BEFORE given compares the pictures and tree dumps byte for byte with that earlier drawing,
# listing each file that differs or is on one side only. Exits 1 when anything differs.
#   scripts/gallery-compare.sh BUILD_DIR OUT [BEFORE]
# BUILD_DIR is a configured build folder (build/default) with sdk-gallery and ui-gallery built.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "usage: $0 BUILD_DIR OUT [BEFORE]" >&2
    exit 2
fi
# Made absolute, so that no folder starting with "-" reaches a command as an option.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
build=$(absolute "$1") out=$(absolute "$2") before=${3:+$(absolute "$3")}

rm -rf "$out"
mkdir -p "$out/sdk" "$out/ui"
"$build/tools/sdk-gallery/sdk-gallery" "$out/sdk" >"$out/sdk.log" 2>&1 || { cat "$out/sdk.log" >&2; exit 1; }
"$build/tools/ui-gallery/ui-gallery" "$out/ui" >"$out/ui.log" 2>&1 || { cat "$out/ui.log" >&2; exit 1; }
[[ -z $before ]] && exit 0

# What the galleries draw, and nothing else.
list() { (cd "$1" && find sdk ui -maxdepth 1 -type f \( -name '*.png' -o -name '*.json' \) | sort); }
# Tree dumps name the loopback servers' ports, which differ between runs.
same() {
    if [[ $1 == *.json ]]; then
        cmp -s <(sed -E 's/127\.0\.0\.1:[0-9]+/127.0.0.1:PORT/g' "$2") <(sed -E 's/127\.0\.0\.1:[0-9]+/127.0.0.1:PORT/g' "$3")
    else
        cmp -s "$2" "$3"
    fi
}
differ=0
while read -r side file; do
    case $side in
        '<') echo "only before: $file" ;;
        '>') echo "only after:  $file" ;;
    esac
    differ=1
done < <(diff <(list "$before") <(list "$out") | grep -E '^[<>] ' || true)
# A few pages are drawn once their own controls are ready, a reply or a countdown tick may land
# just before or after: a page that differs is drawn twice more, and differs only when no drawing
# matches the earlier one.
retry=$(mktemp -d)
trap 'rm -rf "$retry"' EXIT
while read -r file; do
    same "$file" "$before/$file" "$out/$file" && continue
    gallery=${file%%/*} name=$(basename "$file") page=${name%-*}
    matched=0
    for attempt in 1 2; do
        rm -rf "$retry/$gallery" && mkdir -p "$retry/$gallery"
        "$build/tools/$gallery-gallery/$gallery-gallery" "$retry/$gallery" "$page" >/dev/null 2>&1 || true
        if [[ -f $retry/$file ]] && same "$file" "$before/$file" "$retry/$file"; then
            matched=1
            echo "unsteady:    $file (matched on drawing $((attempt + 1)))"
            break
        fi
    done
    if [[ $matched -eq 0 ]]; then
        echo "differs:     $file"
        differ=1
    fi
done < <(comm -12 <(list "$before") <(list "$out"))
count=$(list "$out" | wc -l)
if [[ $differ -eq 0 ]]; then
    echo "identical: $count files"
fi
exit $differ

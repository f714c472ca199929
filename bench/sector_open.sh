#!/usr/bin/env bash
# Opening a rolled sector of 32 x 40 hexes at density 50 in a fresh process,
# as the command line does: kelvoran-roll --sector writes it, then
# kelvoran-export reads it whole (parse, checks, every system's sheet) and
# writes it again as JSON, and writes one hex's system as a system file. The
# mean and the slowest of 20 runs each, in milliseconds; the file's size
# beside the sum of its systems' own JSON exports.
#   bench/sector_open.sh [BUILD_DIR]     (default build-release; needs hyperfine)
set -euo pipefail
build=${1:-build-release}
roll=$build/bin/kelvoran-roll
tool=$build/bin/kelvoran-export
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (apt-get install hyperfine)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
"$roll" --sector 32x40 --density 50 --seed 20261226 --output "$work/S.KVS"
hex=$(sed -n 's/^ *"hex": "\([0-9]*\)",$/\1/p' "$work/S.KVS" | head -1)
systems=$(grep -c '"hex":' "$work/S.KVS")
json=0
for h in $(sed -n 's/^ *"hex": "\([0-9]*\)",$/\1/p' "$work/S.KVS"); do
    "$tool" "$work/S.KVS" --system "$h" "$work/one.json"
    json=$((json + $(wc -c <"$work/one.json")))
done
echo "sector of $systems systems: file $(wc -c <"$work/S.KVS") bytes, its systems' JSON $json bytes"
printf '%-22s %8s %8s\n' run mean_ms max_ms
run() { # NAME COMMAND
    hyperfine -N --warmup 3 --runs 20 --export-json "$work/run.json" "$2" >/dev/null 2>&1
    python3 - "$1" "$work/run.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[2]))["results"][0]
print(f"{sys.argv[1]:<22} {r['mean'] * 1e3:8.1f} {max(r['times']) * 1e3:8.1f}")
PY
}
run "open, write json" "$tool $work/S.KVS $work/out.json"
run "open, system $hex" "$tool $work/S.KVS --system $hex $work/out.KVX"
run "roll and save" "$roll --sector 32x40 --density 50 --seed 20261226 --output $work/R.KVS"

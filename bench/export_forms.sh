#!/usr/bin/env bash
# kelvoran-export of a rolled system of 70 rows (seed 710) into every form it
# lists in --help, each run a whole new process, as at the command line: the
# mean and the slowest of 20 runs per form, in milliseconds.
#   bench/export_forms.sh [BUILD_DIR]     (default build-release; needs hyperfine)
set -euo pipefail
build=${1:-build-release}
tool=$build/bin/kelvoran-export
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (apt-get install hyperfine)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A command-line tool needs no runtime folder, but Qt looks for one.
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
"$build/bin/kelvoran-roll" --seed 710 --output "$work/SYSTEM.KVX" >/dev/null
rows=$(($(wc -l <"$work/SYSTEM.KVX") - 1))
echo "system of $rows rows, $(wc -c <"$work/SYSTEM.KVX") bytes; $tool"
# The system's forms: the lines of --help before the sector's.
forms=$("$tool" --help | sed -n '/^Aus einer Sektordatei/q; s/^  \.\([a-z]*\) .*/\1/p')
printf '%-6s %8s %8s\n' form mean_ms max_ms
for form in $forms; do
    hyperfine -N --warmup 3 --runs 20 --export-json "$work/$form.json" \
        "$tool $work/SYSTEM.KVX $work/out.$form" >/dev/null 2>&1
    python3 - "$form" "$work/$form.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[2]))["results"][0]
print(f"{sys.argv[1]:<6} {r['mean'] * 1e3:8.1f} {max(r['times']) * 1e3:8.1f}")
PY
done

#!/usr/bin/env bash
# Opens, exports and shows a system file of about 1 GB under limits of the
# address space (prlimit --as) from 1 to 6 GB in steps of half a gigabyte,
# and prints a table of how each run ended: "Fehlermeldung" (the German
# error, exit 1), "erfolgreich" (exit 0), "Signal N" (killed: a fault), or
# "hängt" for a run that had not ended after ten minutes, "Exit N" for any
# other end. The file is 64 copies of
# `kelvoran-roll --seed 1 --count 20000` one after the other.
#   scripts/memory_limits.sh [BUILD_DIR]    (default build; needs the tests built,
#                                            for window_probe; takes a while)
# "öffnen" opens the file in the windows as a start with its name does,
# "zeigen" also paints the main window with the system window and its map,
# through window_probe, which shows the windows' messages on standard error
# instead of in dialogs. Every other column is kelvoran-export into that form.
# Not part of the tests: it needs several gigabytes of memory and disk.
set -uo pipefail
build=${1:-build}
bin=$build/bin
for program in kelvoran-roll kelvoran-export window_probe; do
    [[ -x $bin/$program ]] || { echo "$bin/$program is missing: build with -DBUILD_TESTING=ON" >&2; exit 1; }
done
for command in prlimit timeout; do
    command -v $command >/dev/null || { echo "$command is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
"$bin/kelvoran-roll" --seed 1 --count 20000 >"$work/part.KVX"
for _ in $(seq 64); do cat "$work/part.KVX"; done >"$work/big1g.KVX"
rm "$work/part.KVX"
echo "$(wc -c <"$work/big1g.KVX") bytes, $(wc -l <"$work/big1g.KVX") lines"
# The system's forms: the lines of --help before the sector's.
forms=$("$bin/kelvoran-export" --help | sed -n '/^Aus einer Sektordatei/q; s/^  \.\([a-z]*\) .*/\1/p')

# How a run ended, from its exit status and what it said.
outcome() {
    local status=$1 said=$2
    if ((status == 124)); then
        echo hängt
    elif ((status > 128)); then
        echo "Signal $((status - 128))"
    elif ((status == 0)); then
        echo erfolgreich
    elif ((status == 1)) && grep -q 'Arbeitsspeicher' "$said"; then
        echo Fehlermeldung
    else
        echo "Exit $status"
    fi
}

run() {
    local limit=$1
    shift
    timeout --kill-after=10 600 prlimit --as="$limit" "$@" >/dev/null 2>"$work/said"
    local status=$?
    outcome "$status" "$work/said"
    rm -f "$work"/out.*
}

header=$(printf '%-8s %-14s %-14s' Grenze öffnen zeigen)
for form in $forms; do header+=$(printf ' %-14s' "$form"); done
echo "$header"
for tenths in 10 15 20 25 30 35 40 45 50 55 60; do
    limit=$((tenths * 1024 * 1024 * 1024 / 10))
    line=$(printf '%-8s' "$((tenths / 10)),$((tenths % 10)) GB")
    line+=$(printf ' %-14s' "$(run "$limit" "$bin/window_probe" "$work/big1g.KVX")")
    line+=$(printf ' %-14s' "$(run "$limit" "$bin/window_probe" --paint "$work/big1g.KVX")")
    for form in $forms; do
        line+=$(printf ' %-14s' "$(run "$limit" "$bin/kelvoran-export" "$work/big1g.KVX" "$work/out.$form")")
    done
    echo "$line"
done

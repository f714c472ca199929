#!/usr/bin/env bash
# Starts the program under Xvfb with a small window manager, rolls a system
# with the Auto button, and saves screenshots of what a user sees on the way:
# the main window, a rolled system with its map, the discard question, the
# save and open dialogs, the about box, the map of a large system, of one with
# many orbits and of a 100,000-row sheet, the map's tooltip, menu and save
# dialog, a sector of 32 x 40 at several zoom levels, tiled windows and the
# close question.
#
#   scripts/screenshot.sh [OUTPUT_DIR]     (default: screenshots/)
#
# SCALE=2 scripts/screenshot.sh shots-200  takes them at 200 % scaling.
# BUILD_DIR (default build) is where the program is built.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh xvfb twm xdotool imagemagick

build=${BUILD_DIR:-build}
out=${1:-screenshots}
scale=${SCALE:-1}
mkdir -p "$out"

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kelvoran-creator kelvoran-roll >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
export DISPLAY=:$display
width=$((1024 * scale))
height=$((768 * scale))
Xvfb "$DISPLAY" -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# twm places new windows where the program asks instead of waiting for the
# mouse, and does not grab the server (the screenshots would hang).
cat >"$work/twmrc" <<'EOF'
RandomPlacement
NoGrabServer
UsePPosition "on"
DecorateTransients
NoTitleFocus
EOF
twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
pids+=($!)
sleep 0.5

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
export QT_SCALE_FACTOR=$scale
# Settings of this run only: the map starts shown, and the user's stay as
# they are.
export XDG_CONFIG_HOME=$work/config
# Start in a folder of our own, so the file dialogs show a known place.
mkdir "$work/Systeme"
# Systems to open: a pair of stars with 67 rows and full gas giants, one of
# 14 orbits, and a sheet of 100,000 rows.
"$build/bin/kelvoran-roll" --seed 23 --output "$work/Systeme/GROSS.KVX"
"$build/bin/kelvoran-roll" --seed 850 --output "$work/Systeme/BAHNEN.KVX"
head -n 1 "$work/Systeme/GROSS.KVX" >"$work/Systeme/RIESIG.KVX"
awk 'BEGIN { for (r = 0; r < 100000; r++) {
        if (r % 3 == 0) printf "%d;L;;Planet-%d;Planet;7;standard;40%%;5;6;Hom;4;5;6;7;Ja\r\n", r % 20 + 1, r
        else if (r % 3 == 1) printf ";;40;Begleiter-%d;Mond;2;keine;0%%;;;;;;;;\r\n", r
        else printf ";;;Raumstation-%d;RS;;;;;3;Mil;2;3;4;5;Ja\r\n", r } }' >>"$work/Systeme/RIESIG.KVX"
(cd "$work/Systeme" && exec "$OLDPWD/$build/bin/kelvoran-creator") >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")

main=$(xdotool search --sync --onlyvisible --name '^Kelvoran Creator$' | head -1)
# twm does not maximise; do what a maximise would.
xdotool windowmove "$main" 0 0 windowsize "$main" "$width" "$height"
sleep 1

shot() {
    sleep 0.8
    import -window root "$out/$1.png"
    echo "$out/$1.png"
}

# The speed buttons: 23 pixels square, 2 below the top of the speed bar, which
# sits under the menu bar. Measured from the window's client area.
menu_height=$(( 24 * scale ))
click_button() { # left edge of the button
    local x=$(( ($1 + 11) * scale )) y=$(( menu_height + (2 + 11) * scale ))
    xdotool mousemove --window "$main" "$x" "$y" click 1
}

shot 01-start
click_button 4 # Neues Projekt
sleep 0.5
click_button 75 # Automatische Erstellung
xdotool mousemove --window "$main" $((87 * scale)) $((menu_height + 14 * scale))
sleep 1.5 # the tooltip
shot 02-system
click_button 75 # again: "Aktuelle Daten verwerfen?"
shot 03-discard-question
xdotool key Escape
sleep 0.3
click_button 48 # Projekt speichern: the save dialog, since it has no name yet
shot 04-save-dialog
xdotool type ALPHA # saved as ALPHA.KVX, the default extension
xdotool key Return
sleep 0.5
click_button 75 # roll anew after saving, so that closing will ask
sleep 0.3
xdotool key Return # "Aktuelle Daten verwerfen?" OK
sleep 0.3
click_button 26 # Projekt laden: shows ALPHA.KVX with German size and date
shot 05-open-dialog
xdotool key Escape
sleep 0.3
focus_main() { xdotool windowfocus --sync "$main" 2>/dev/null || true; sleep 0.2; }
xdotool mousemove --window "$main" $((45 * scale)) $((menu_height / 2)) click 1 # Projekt
shot 06-menu
xdotool key Escape
sleep 0.3
focus_main
xdotool key alt+p udiaeresis # Über...
shot 07-about
xdotool key Escape
sleep 0.3

# The map of the rolled system, below the grid in the lower third: pointing
# at the central star shows its row, clicking it selects the row.
focus_main
read -r win_x win_y win_w win_h < <(xdotool getwindowgeometry --shell "$main" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
# The map's top: the area below menu and speed bar, less the status bar, a
# third of it at the bottom; the axis about 60 pixels below its top.
area_top=$(( menu_height + 27 * scale ))
area_height=$(( win_h - area_top - 18 * scale ))
map_top=$(( area_top + area_height * 2 / 3 ))
star_x=$(( 22 * scale ))
star_y=$(( map_top + 60 * scale ))
xdotool mousemove --window "$main" "$star_x" "$star_y"
sleep 1.5 # the tooltip
shot 10-map-tooltip
xdotool click 1
xdotool mousemove --window "$main" $(( win_w / 2 )) $(( menu_height + 40 * scale ))
shot 11-map-click-selects-row
focus_main
xdotool key alt+a # Ansicht
shot 12-view-menu
xdotool key Escape
sleep 0.3
focus_main
xdotool key alt+p k # Karte speichern unter...
shot 13-map-save-dialog
xdotool type KARTE
xdotool key Return
sleep 0.5

open_file() { # name in the program's folder
    click_button 26
    sleep 0.8
    xdotool type "$1"
    xdotool key Return
    sleep 1
}
open_file GROSS.KVX
shot 14-map-large-system
open_file BAHNEN.KVX
shot 15-map-many-orbits
open_file RIESIG.KVX
sleep 1
shot 16-map-100000-rows
focus_main
xdotool key alt+a s # Systemkarte off: the grid takes the whole window
shot 17-map-hidden
focus_main
xdotool key alt+a s # and on again
sleep 0.3

# A sector of 32 x 40 through "Neuer Sektor...": the whole map, a tooltip,
# then closer and closer, and a hex's system in its own window.
focus_main
xdotool key alt+p t # Neuer Sektor...
sleep 0.5
xdotool type Randzone
xdotool key Tab Down Down # Sektor 32 x 40
xdotool key Tab Tab Tab Tab # width, height, density, seed
xdotool type 4711
shot 18-sector-dialog
xdotool key Return
sleep 1
shot 19-sector-whole
map_x=$(( win_w / 2 )) map_y=$(( win_h / 2 ))
xdotool mousemove --window "$main" "$map_x" "$map_y" click 1
sleep 1.5 # the tooltip
shot 20-sector-tooltip
xdotool key ctrl+plus ctrl+plus ctrl+plus
shot 21-sector-zoomed
xdotool key ctrl+plus ctrl+plus ctrl+plus
# Seed 4711 puts a system half a hex to the right of the clicked hex (1720).
system_x=$(( map_x + 76 * scale )) system_y=$(( map_y - 4 * scale ))
xdotool mousemove --window "$main" "$system_x" "$system_y"
sleep 1.5 # the tooltip
shot 22-sector-close
xdotool mousemove --window "$main" "$system_x" "$system_y" click --repeat 2 1
sleep 0.8
shot 23-sector-system
focus_main
xdotool key ctrl+w # the system window: asks nothing, its edits are the sector's
sleep 0.3

click_button 4 # a second window, then Fenster / Übereinander
sleep 0.5
focus_main
xdotool key alt+p Left # "Fenster", the last menu, has no access letter
sleep 0.3
xdotool key Return # Übereinander
shot 08-tiled
focus_main
xdotool key alt+p b # Beenden: asks about the rolled system
shot 09-close-question
xdotool key alt+n # Nein
for _ in $(seq 30); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
    echo "the program did not end after Quit" >&2
    cat "$work/program.log" >&2
    exit 1
fi
wait "$program" && echo "the program ended with exit code 0"

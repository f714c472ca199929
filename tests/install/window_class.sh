#!/usr/bin/env bash
# The installed program's window as an X11 desktop sees it: its WM_CLASS
# class is the desktop entry's StartupWMClass, by which the dock and the task
# switcher put the window under the entry (its icon, its name) rather than
# under a nameless one of its own. Run under a private Xvfb.
#   window_class.sh ROOT BINDIR
. "$(dirname "$0")/common.sh"
need Xvfb xwininfo xprop
root=$1 bindir=$2
entry=$root/usr/share/applications/$app_id.desktop
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wanted" ] || fail "the desktop entry has no StartupWMClass"

# -displayfd: Xvfb takes a free display and names it once it listens.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || { fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"; finish; }
DISPLAY=:$(cat "$scratch/display")
export DISPLAY

mkdir "$scratch/home" "$scratch/runtime"
chmod 0700 "$scratch/runtime"
HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb \
    "$root/usr/$bindir/kelvoran-creator" >"$scratch/program.log" 2>&1 &
program=$!
trap 'kill "$program" "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT

# The classes of the top-level windows that have one; Qt's own helper
# windows have none.
classes() {
    local window
    for window in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
        xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p'
    done
}
found=
for _ in $(seq 100); do
    found=$(classes)
    [ -n "$found" ] && break
    sleep 0.1
done
if [ -z "$found" ]; then
    fail "no window with a WM_CLASS appeared: $(cat "$scratch/program.log")"
    finish
fi
# WM_CLASS is "instance", "class"; the instance follows the name the program
# was started by, the class is the program's own.
while IFS= read -r line; do
    class=${line#*\", \"}
    class=${class%\"}
    [ "$class" = "$wanted" ] || fail "a window's class is \"$class\", StartupWMClass is \"$wanted\""
done <<<"$found"

finish

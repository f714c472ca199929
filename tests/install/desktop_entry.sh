#!/usr/bin/env bash
# The installed desktop entry: valid for desktop-file-validate, and every name
# in it found in the installed tree (the program, the icon, the file type).
#   desktop_entry.sh ROOT BINDIR
. "$(dirname "$0")/common.sh"
need desktop-file-validate xmllint
root=$1 bindir=$2
entry=$root/usr/share/applications/$app_id.desktop
[ -f "$entry" ] || { fail "no desktop entry at $entry"; finish; }

# Hints count too: the entry is short enough to have none.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"

value() { sed -n "s/^$1=//p" "$entry"; }

exec_line=$(value Exec)
program=${exec_line%% *}
[ -x "$root/usr/$bindir/$program" ] || fail "Exec names $program, which is not in usr/$bindir"
# %F: the file manager hands over every chosen file as a path.
[ "$exec_line" = "$program %F" ] || fail "Exec is \"$exec_line\", not \"$program %F\""

icon=$(value Icon)
[ "$icon" = "$app_id" ] || fail "Icon is \"$icon\", not the application id"
for size in scalable 48x48; do
    compgen -G "$root/usr/share/icons/hicolor/$size/apps/$icon.*" >/dev/null ||
        fail "no $size icon named $icon"
done

types=$(xmllint --xpath '//*[local-name()="mime-type"]/@type' \
    "$root/usr/share/mime/packages/kelvoran-creator.xml" | sed 's/ *type="\([^"]*\)"/\1;/g' |
    tr -d '\n')
[ "$(value MimeType)" = "$types" ] || fail "MimeType is \"$(value MimeType)\", the package has \"$types\""

# key | what its value must be (a glob)
values=(
    "Categories|Game;RolePlaying;"
    "Name|Kelvoran Creator"
    "Comment|*Sternsysteme*"
    "Terminal|false"
    # The program ends the desktop's busy pointer when its window shows
    # (Qt does, on X11 and on Wayland).
    "StartupNotify|true"
    # X11 desktops match the window to the entry by it; window_class.sh holds
    # it to the running program's class.
    "StartupWMClass|?*"
)
for v in "${values[@]}"; do
    key=${v%%|*} pattern=${v#*|}
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $(value "$key") == $pattern ]] || fail "$key is \"$(value "$key")\", wanted $pattern"
done

finish

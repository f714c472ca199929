#!/usr/bin/env bash
# The file type of system files as a desktop sees it: the shared-mime-info
# package and the desktop entry go into a private XDG_DATA_HOME, the caches
# are built as the package triggers build them, and xdg-mime names our type
# for system files (by name, and by the "Bahn;" they begin with when the name
# says nothing), our program as the one that opens them, and its icon as
# theirs.
#   file_type.sh ROOT KELVORAN_ROLL
. "$(dirname "$0")/common.sh"
need xmllint update-mime-database update-desktop-database xdg-mime
# Without it xdg-mime falls back to file(1), which knows nothing of the
# shared-mime-info database.
need mimetype
root=$1 roll=$2
package=$root/usr/share/mime/packages/kelvoran-creator.xml
type=application/x-kelvoran-system
sector_type=application/x-kelvoran-sector

xmllint --noout "$package" || fail "the MIME package is not well-formed XML"

data=$scratch/share
mkdir -p "$data/mime/packages" "$data/applications" "$scratch/home"
cp "$package" "$data/mime/packages/"
cp "$root/usr/share/applications/$app_id.desktop" "$data/applications/"
# Quiet unless the package has something it does not understand.
report=$(XDG_DATA_HOME=$data update-mime-database "$data/mime" 2>&1) ||
    fail "update-mime-database failed"
[ -z "$report" ] || fail "update-mime-database: $report"
update-desktop-database "$data/applications" || fail "update-desktop-database failed"

# A system file shows with the program's icon, which the package installs;
# the text icon is only the fallback of a theme without it.
grep -qx "$type:$app_id" "$data/mime/icons" ||
    fail "the cache gives $type no icon $app_id: $(cat "$data/mime/icons" 2>&1)"
compgen -G "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" >/dev/null ||
    fail "the file type's icon $app_id is not installed"
grep -qx "$type:text-x-generic" "$data/mime/generic-icons" || fail "the text icon is not the fallback"

# No desktop in the environment: xdg-mime takes the freedesktop way.
xdg() {
    env -i PATH="$PATH" HOME="$scratch/home" XDG_DATA_HOME="$data" XDG_DATA_DIRS=/usr/share \
        xdg-mime "$@"
}

"$roll" --seed 42 >"$scratch/system" || fail "kelvoran-roll failed"
printf 'Bahnhof;Gleis 3\r\n' >"$scratch/other"
printf '{"name": "Randzone"}\n' >"$scratch/sector"

# name | content | type
cases=(
    "ALPHA.KVX|system|$type"
    "beta.kvx|system|$type"
    "SYSTEM|system|$type"
    "NOTIZEN|other|text/plain"
    "LISTE.txt|system|text/plain"
    "RANDZONE.KVS|sector|$sector_type"
    "kern.kvs|sector|$sector_type"
)
mkdir "$scratch/files"
for c in "${cases[@]}"; do
    IFS='|' read -r name content expected <<<"$c"
    cp "$scratch/$content" "$scratch/files/$name"
    got=$(xdg query filetype "$scratch/files/$name") || fail "xdg-mime query filetype $name failed"
    [ "$got" = "$expected" ] || fail "$name ($content): $got, expected $expected"
done

for t in "$type" "$sector_type"; do
    default=$(xdg query default "$t") || fail "xdg-mime query default failed"
    [ "$default" = "$app_id.desktop" ] || fail "$t opens with \"$default\", not $app_id.desktop"
done
grep -qx "$sector_type:$app_id" "$data/mime/icons" || fail "the cache gives $sector_type no icon"

finish

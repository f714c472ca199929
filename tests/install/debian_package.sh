#!/usr/bin/env bash
# Builds the Debian package from the build folder into a temporary folder and
# checks it as apt and Debian would: its fields, dependencies found by
# dpkg-shlibdeps, the same files as `cmake --install` puts under ROOT, owned by
# root, stripped programs, and lintian without errors or warnings. Nothing is
# installed on this machine.
#   debian_package.sh BUILD_DIR ROOT BINDIR VERSION
. "$(dirname "$0")/common.sh"
need cpack dpkg-deb dpkg-shlibdeps lintian file
build=$1 root=$2 bindir=$3 version=$4
out=$scratch/package

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
    finish
fi
arch=$(dpkg --print-architecture)
deb=$out/kelvoran-creator_${version}-1_$arch.deb
[ -f "$deb" ] || { fail "no $(basename "$deb") in: $(ls "$out")"; finish; }

field() { dpkg-deb --field "$deb" "$1"; }
# field | what it must be (a glob)
fields=(
    "Package|kelvoran-creator"
    "Version|$version-1"
    "Architecture|$arch"
    "Section|games"
    "Priority|optional"
    "Maintainer|?* <?*@?*>"
    "Depends|*libc6 (>= *"
    "Depends|*libqt6widgets6 (>= *"
    "Depends|*libqt6svg6 (>= *"
    "Recommends|qt6-translations-l10n"
)
for f in "${fields[@]}"; do
    name=${f%%|*} pattern=${f#*|}
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $(field "$name") == $pattern ]] || fail "$name is \"$(field "$name")\", wanted $pattern"
done
description=$(field Description)
[ "$(wc -l <<<"$description")" -gt 3 ] || fail "the description has no long part: $description"

# The package holds exactly what the install puts there, all of it root's.
dpkg-deb --contents "$deb" >"$scratch/contents"
awk '$2 != "root/root" { print }' "$scratch/contents" >"$scratch/not-root"
[ ! -s "$scratch/not-root" ] || fail "not owned by root: $(cat "$scratch/not-root")"
awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $6 }' "$scratch/contents" | sort >"$scratch/packaged"
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/installed"
diff -u "$scratch/installed" "$scratch/packaged" >"$scratch/diff" ||
    fail "the package and cmake --install differ: $(cat "$scratch/diff")"

dpkg-deb -x "$deb" "$scratch/unpacked"
for program in "$scratch/unpacked/usr/$bindir"/*; do
    [[ $(file -b "$program") == *", stripped"* ]] || fail "$(basename "$program") is not stripped"
done

status=0
lintian --fail-on error,warning --info "$deb" >"$scratch/lintian" 2>&1 || status=$?
# Root is warned against, not refused; that warning is no finding.
grep -v '^running with root privileges' "$scratch/lintian" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"

finish

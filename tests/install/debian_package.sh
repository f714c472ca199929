#!/usr/bin/env bash
# Builds the Debian package from the build folder into a temporary folder and
# checks it as apt and Debian would: its fields, dependencies found by
# dpkg-shlibdeps, the same files as `cmake --install` puts under ROOT plus the
# package's own papers (component debian), owned by root, stripped programs,
# and lintian without errors or warnings; and that a second package of the
# same build is the same bytes, dated by the changelog. Nothing is installed
# on this machine.
#   debian_package.sh BUILD_DIR ROOT BINDIR VERSION CHANGELOG
. "$(dirname "$0")/common.sh"
need cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian file readelf
build=$1 root=$2 bindir=$3 version=$4 changelog=$5
arch=$(dpkg --print-architecture)
# The changelog dates the package, not a time the caller's shell happens to set.
unset SOURCE_DATE_EPOCH

package() { # OUT_DIR: makes the package there, prints its path
    if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$1" >"$1.log" 2>&1; then
        cat "$1.log" >&2
        return 1
    fi
    local deb=$1/kelvoran-creator_${version}-1_$arch.deb
    [ -f "$deb" ] || { echo "no $(basename "$deb") in: $(ls "$1")" >&2; return 1; }
    echo "$deb"
}
deb=$(package "$scratch/package") || { fail "cpack failed"; finish; }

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
    "Recommends|qt6-translations-l10n, qt6-wayland"
)
for f in "${fields[@]}"; do
    name=${f%%|*} pattern=${f#*|}
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $(field "$name") == $pattern ]] || fail "$name is \"$(field "$name")\", wanted $pattern"
done
description=$(field Description)
[ "$(wc -l <<<"$description")" -gt 3 ] || fail "the description has no long part: $description"

# The papers only the package carries, installed on their own.
papers=$scratch/papers
if ! DESTDIR="$papers" cmake --install "$build" --prefix /usr --component debian \
    >"$scratch/papers.log" 2>&1; then
    cat "$scratch/papers.log" >&2
    fail "cmake --install --component debian failed"
fi
# path | what `file` must say about it
kinds=(
    "usr/share/doc/kelvoran-creator/copyright|text"
    "usr/share/doc/kelvoran-creator/changelog.Debian.gz|gzip compressed data, max compression"
    "usr/share/lintian/overrides/kelvoran-creator|ASCII text"
)
for k in "${kinds[@]}"; do
    path=${k%%|*} kind=${k#*|}
    [ -f "$papers/$path" ] || { fail "component debian has no $path"; continue; }
    [[ $(file -b "$papers/$path") == *"$kind"* ]] || fail "$path is \"$(file -b "$papers/$path")\""
done

# The package holds exactly what the two installs put there, all of it root's,
# every entry dated by the changelog.
dpkg-deb --contents "$deb" >"$scratch/contents"
awk '$2 != "root/root" { print }' "$scratch/contents" >"$scratch/not-root"
[ ! -s "$scratch/not-root" ] || fail "not owned by root: $(cat "$scratch/not-root")"
awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $6 }' "$scratch/contents" | sort >"$scratch/packaged"
for tree in "$root" "$papers"; do
    (cd "$tree" && find . ! -type d | sed 's|^\./||')
done | sort >"$scratch/installed"
diff -u "$scratch/installed" "$scratch/packaged" >"$scratch/diff" ||
    fail "the package and cmake --install differ: $(cat "$scratch/diff")"
epoch=$(dpkg-parsechangelog -l "$changelog" -STimestamp)
dated=$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M')
TZ=UTC0 dpkg-deb --contents "$deb" | awk -v dated="$dated" '$4 " " $5 != dated' >"$scratch/undated"
[ ! -s "$scratch/undated" ] || fail "not dated $dated, the changelog's time: $(cat "$scratch/undated")"

dpkg-deb -x "$deb" "$scratch/unpacked"
for program in "$scratch/unpacked/usr/$bindir"/*; do
    [[ $(file -b "$program") == *", stripped"* ]] || fail "$(basename "$program") is not stripped"
    # The compiler's version string, which Debian's own packages strip too.
    ! readelf --section-headers "$program" | grep -q '\.comment' ||
        fail "$(basename "$program") keeps a .comment section"
done

# Packed again a second later, from the same build: the same bytes.
sleep 1
again=$(package "$scratch/again") || fail "cpack failed the second time"
if [ -n "$again" ] && ! cmp "$deb" "$again"; then
    fail "two packages of the same build differ"
    if command -v diffoscope >/dev/null 2>&1; then diffoscope "$deb" "$again" >&2 || true; fi
fi

status=0
lintian --fail-on error,warning --info "$deb" >"$scratch/lintian" 2>&1 || status=$?
# Root is warned against, not refused; that warning is no finding.
grep -v '^running with root privileges' "$scratch/lintian" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"

finish

#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, as the package
# does, and checks the tree: every file where desktops and man look for it,
# of the right kind and mode, nothing else, and the programs run from there.
# The package's own papers (changelog, copyright, lintian's overrides) are
# not in it, nor in an install to /usr/local: only the package carries them.
#   install_tree.sh BUILD_DIR ROOT BINDIR VERSION PROGRAM...
. "$(dirname "$0")/common.sh"
need cmake file gzip
build=$1 root=$2 bindir=$3 version=$4
shift 4
programs=()
for p in "$@"; do [ -n "$p" ] && programs+=("$p"); done

rm -rf "$root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "cmake --install failed"
    finish
fi

# path, then what `file` must say about it.
expected=()
for p in "${programs[@]}"; do
    expected+=("usr/$bindir/$p|ELF"
        "usr/share/man/man1/$p.1.gz|gzip compressed data, max compression")
done
expected+=(
    "usr/share/applications/$app_id.desktop|UTF-8 text"
    "usr/share/metainfo/$app_id.metainfo.xml|XML 1.0 document"
    "usr/share/mime/packages/kelvoran-creator.xml|XML 1.0 document"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg|SVG Scalable Vector Graphics image"
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png|PNG image data, $size x $size,")
done

declare -A wanted=()
for entry in "${expected[@]}"; do
    path=${entry%%|*} kind=${entry#*|}
    wanted[$path]=1
    if [ ! -f "$root/$path" ] || [ -L "$root/$path" ]; then
        fail "$path is missing"
        continue
    fi
    description=$(file -b "$root/$path")
    [[ $description == *"$kind"* ]] || fail "$path is \"$description\", not \"$kind\""
    # gzip -n: no name and no time inside, so two builds give the same bytes.
    [[ $description != *"last modified"* && $description != *", was \""* ]] ||
        fail "$path keeps a name or time in its gzip header: $description"
    mode=$(stat -c %a "$root/$path")
    if [[ $path == usr/$bindir/* ]]; then
        [ "$mode" = 755 ] || fail "$path has mode $mode, not 755"
    else
        [ "$mode" = 644 ] || fail "$path has mode $mode, not 644"
    fi
done

while IFS= read -r -d '' path; do
    path=${path#"$root/"}
    [ -n "${wanted[$path]:-}" ] || fail "unexpected file $path"
done < <(find "$root" ! -type d -print0)
while IFS= read -r -d '' dir; do
    mode=$(stat -c %a "$dir")
    [ "$mode" = 755 ] || fail "folder ${dir#"$root"} has mode $mode, not 755"
done < <(find "$root/usr" -type d -print0)

# Named apart from "unexpected file" below: a Debian paper in /usr/local is
# the fault a user meets, beside files no package owns.
debian_only=(share/doc/kelvoran-creator share/lintian)
if DESTDIR="$scratch/local" cmake --install "$build" --prefix /usr/local >"$scratch/local.log" 2>&1; then
    for prefix in usr usr/local; do
        tree=$root
        [ "$prefix" = usr ] || tree=$scratch/local
        for path in "${debian_only[@]}"; do
            [ ! -e "$tree/$prefix/$path" ] || fail "a plain install to /$prefix has $path"
        done
    done
else
    cat "$scratch/local.log" >&2
    fail "cmake --install --prefix /usr/local failed"
fi

# The theme's scalable icon is the window's own picture, unchanged.
cmp -s "$(dirname "$0")/../../resources/main.svg" \
    "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ||
    fail "the scalable icon differs from resources/main.svg"

# The installed programs run without the build folder.
bin=$root/usr/$bindir
header=$("$bin/kelvoran-roll" --seed 7 | head -c 5) || true
[ "$header" = "Bahn;" ] || fail "installed kelvoran-roll wrote \"$header\", not a system file"
answer=$("$bin/kelvoran-creator" --version 2>&1) || fail "installed kelvoran-creator --version failed"
[ "$answer" = "kelvoran-creator $version" ] || fail "kelvoran-creator --version said \"$answer\""
for p in "${programs[@]}"; do
    "$bin/$p" --help >/dev/null 2>&1 || fail "installed $p --help failed"
done

finish

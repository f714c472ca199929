#!/usr/bin/env bash
# The installed manual pages: each program has one, man renders it without a
# warning, its head names the program, section 1 and the program's version,
# and it explains every option and form the program's own --help lists; the
# pages it refers to are there.
#   manual_pages.sh ROOT BINDIR VERSION PROGRAM...
. "$(dirname "$0")/common.sh"
need man gzip
root=$1 bindir=$2 version=$3
shift 3
programs=()
for p in "$@"; do [ -n "$p" ] && programs+=("$p"); done
pages=$root/usr/share/man/man1

for p in "${programs[@]}"; do
    page=$pages/$p.1.gz
    [ -f "$page" ] || { fail "$p has no manual page"; continue; }
    # As lintian renders it: every groff warning counts.
    if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" \
        >"$scratch/$p.txt" 2>"$scratch/$p.err"; then
        fail "man could not render $p.1"
    fi
    [ ! -s "$scratch/$p.err" ] || fail "$p.1: $(cat "$scratch/$p.err")"

    head=$(gzip -dc "$page" | grep -m1 '^\.TH ')
    expected_head=".TH ${p^^} 1 "
    [[ $head == "$expected_head"* ]] || fail "$p.1 begins \"$head\""
    [[ $head == *"\"Kelvoran Creator $version\""* ]] || fail "$p.1 is not of version $version: $head"
    gzip -dc "$page" | grep -A1 '^\.SH NAME' | grep -q "^$p \\\\- " ||
        fail "the NAME section of $p.1 does not begin with \"$p \\-\""

    # The first word of every indented --help line that is an option or a
    # file ending (".svg").
    "$root/usr/$bindir/$p" --help >"$scratch/$p.help" 2>&1 || fail "$p --help failed"
    while read -r item; do
        grep -qF -- "$item" "$scratch/$p.txt" || fail "$p.1 does not mention $item from --help"
    done < <(sed -nE 's/^ +(--?[a-z][a-z-]*|\.[a-z0-9]+)( |,|$).*/\1/p' "$scratch/$p.help" | sort -u)

    while read -r ref; do
        [ -f "$pages/$ref.1.gz" ] || fail "$p.1 refers to $ref(1), which is not installed"
    done < <(sed -n '/^SIEHE AUCH/,$p' "$scratch/$p.txt" | grep -oE '[a-z][a-z-]*\(1\)' | sed 's/(1)//')
done

finish

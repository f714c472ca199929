#!/usr/bin/env bash
# The installed manual pages: each program has one, man renders it without a
# warning, its head names the program, section 1 and the program's version,
# every option the program's own --help lists has its line under OPTIONEN and
# every form its line in the page; the pages it refers to are there.
#   manual_pages.sh ROOT BINDIR VERSION PROGRAM...
. "$(dirname "$0")/common.sh"
need man gzip
root=$1 bindir=$2 version=$3
shift 3
programs=()
for p in "$@"; do [ -n "$p" ] && programs+=("$p"); done
pages=$root/usr/share/man/man1

# Whether the rendered FILE has ITEM as a tag: indented by 7, alone or in a
# list ("-h, --help"), followed by its value, a blank or the end.
tagged() { # ITEM FILE
    local item=${1//./\\.}
    grep -qE -- "^ {7}([^ ,]+, )*$item([ ,=]|\$)" "$2"
}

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

    # Every option of --help has its own tag in OPTIONEN, and every file
    # ending (".svg") its own tag in the page. The options are all those on a line of --help that begins with one
    # ("  -h, --help", "  --seed N", "  --seed <N>", "  --"), up to the gap
    # before the explanation.
    "$root/usr/$bindir/$p" --help >"$scratch/$p.help" 2>&1 || fail "$p --help failed"
    sed -n '/^OPTIONEN$/,/^[^ ]/p' "$scratch/$p.txt" >"$scratch/$p.options"
    while read -r option; do
        tagged "$option" "$scratch/$p.options" || fail "$p.1 has no line in OPTIONEN for $option from --help"
    done < <(sed -nE 's/^ {1,4}(-[^ ]*( [^ ]+)*).*/\1/p' "$scratch/$p.help" |
        sed -E 's/  .*//' | grep -oE '(^|[ ,])--?[A-Za-z0-9-]*' | tr -d ' ,' | sort -u)
    while read -r ending; do
        tagged "$ending" "$scratch/$p.txt" || fail "$p.1 has no line for the ending $ending from --help"
    done < <(sed -nE 's/^ {1,4}(\.[a-z0-9]+)( |$).*/\1/p' "$scratch/$p.help" | sort -u)

    while read -r ref; do
        [ -f "$pages/$ref.1.gz" ] || fail "$p.1 refers to $ref(1), which is not installed"
    done < <(sed -n '/^SIEHE AUCH/,$p' "$scratch/$p.txt" | grep -oE '[a-z][a-z-]*\(1\)' | sed 's/(1)//')
done

finish

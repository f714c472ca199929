#!/usr/bin/env bash
# scripts/install-deps.sh run by a user who is not root, on a machine without
# sudo: it ends with a German message that says what to run as root, rather
# than with "sudo: command not found".
#   install_deps.sh SOURCE_DIR
. "$(dirname "$0")/common.sh"
source_dir=$1
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root, to run the script as another user"; exit 77; }
need setpriv
chmod 0755 "$scratch" # the other user reads and runs from it
# A copy, since the other user may not read the source folder.
cp "$source_dir/scripts/install-deps.sh" "$scratch/install-deps.sh"
chmod 0755 "$scratch/install-deps.sh"

# A PATH with what the script uses, but no sudo.
mkdir "$scratch/bin"
for tool in bash env dirname id dpkg-query grep cat; do
    ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done
status=0
# A package that does not exist is always missing, so the script must install.
setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH="$scratch/bin" LC_ALL=C.UTF-8 \
    bash "$scratch/install-deps.sh" kelvoran-kein-paket \
    >"$scratch/out" 2>"$scratch/err" || status=$?

[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -q 'sudo ist nicht installiert' "$scratch/err" || fail "no German message: $(cat "$scratch/err")"
grep -q 'Als root ausführen' "$scratch/err" || fail "does not say what to run as root"
grep -q 'apt-get install.*kelvoran-kein-paket' "$scratch/err" || fail "does not name the packages"
! grep -q 'command not found' "$scratch/err" || fail "the shell's own error: $(cat "$scratch/err")"
finish

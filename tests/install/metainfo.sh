#!/usr/bin/env bash
# The AppStream metainfo, as software centres read it: valid on its own and
# together with the installed desktop entry, and telling the program's
# version, its date as the package's changelog gives it, and the file type.
#   metainfo.sh ROOT VERSION CHANGELOG
. "$(dirname "$0")/common.sh"
need appstreamcli xmllint dpkg-parsechangelog date
root=$1 version=$2 changelog=$3
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml

# Warnings fail the validation; pedantic hints are shown but pass.
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

xpath() { xmllint --xpath "$1" "$metainfo"; }
[ "$(xpath 'string(/component/id)')" = "$app_id" ] || fail "the component id is not $app_id"
[ "$(xpath 'string(//release[1]/@version)')" = "$version" ] ||
    fail "the newest release is $(xpath 'string(//release[1]/@version)'), the program is $version"
# A software centre shows this date beside the version; the package says when
# it was made in its changelog, and the two tell the same day.
packaged=$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -SDate)" +%F) ||
    fail "the changelog's date cannot be read"
released=$(xpath 'string(//release[1]/@date)')
[ "$released" = "$packaged" ] || fail "the newest release is dated $released, the changelog $packaged"
[ "$(dpkg-parsechangelog -l "$changelog" -SVersion)" = "$version-1" ] ||
    fail "the changelog's newest entry is not version $version-1"
[ "$(xpath 'string(//provides/mediatype)')" = application/x-kelvoran-system ] ||
    fail "the metainfo does not provide the system file type"
[ "$(xpath 'string(//provides/mediatype[2])')" = application/x-kelvoran-sector ] ||
    fail "the metainfo does not provide the sector file type"

finish

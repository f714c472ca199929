#!/usr/bin/env bash
# The AppStream metainfo, as software centres read it: valid on its own and
# together with the installed desktop entry, and telling the program's
# version and file type.
#   metainfo.sh ROOT VERSION
. "$(dirname "$0")/common.sh"
need appstreamcli xmllint
root=$1 version=$2
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml

# Warnings fail the validation; pedantic hints are shown but pass.
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

xpath() { xmllint --xpath "$1" "$metainfo"; }
[ "$(xpath 'string(/component/id)')" = "$app_id" ] || fail "the component id is not $app_id"
[ "$(xpath 'string(//release[1]/@version)')" = "$version" ] ||
    fail "the newest release is $(xpath 'string(//release[1]/@version)'), the program is $version"
[ "$(xpath 'string(//provides/mediatype)')" = application/x-kelvoran-system ] ||
    fail "the metainfo does not provide the system file type"

finish

#!/usr/bin/env bash
# Builds the Debian package kelvoran-creator_VERSION-REVISION_ARCH.deb: a
# build with the flags and hardening Debian builds its own packages with,
# packed by CPack, checked by lintian. The package lands in OUTPUT_DIR
# (default: the repository's folder).
#
#   scripts/package.sh [OUTPUT_DIR]
#   sudo apt install ./kelvoran-creator_*.deb        # then, to remove it again:
#   sudo apt remove kelvoran-creator
#
# BUILD_DIR (default build-package) is where it builds, with JOBS (default:
# every core) jobs. Two packages of the same sources are the same bytes,
# wherever they were built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

out=${1:-.}
build=${BUILD_DIR:-build-package}
mkdir -p "$out" "$build"
out=$(cd "$out" && pwd)
build_path=$(cd "$build" && pwd)

# Built as Debian builds its packages: build type None, so that the flags are
# dpkg-buildflags' alone (-O2, fortify, stack protector, relro; hardening=+all
# adds bindnow). Warnings are errors in the test builds; here a newer
# compiler's new warning must not stop a package. dpkg-buildflags maps the
# source folder to "." in what the compiler records; the build folder, where
# the generated sources are, is mapped to one name too, so that its place
# does not change the programs' bytes (their build ids cover the debug
# information, which names the files).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DKELVORAN_WERROR=OFF \
    -DKELVORAN_BUILD_UI=ON -DKELVORAN_SANITIZE=OFF -DBUILD_TESTING=OFF -DKELVORAN_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$build_path=build" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
# The changelog's newest entry dates the build: Qt's resource compiler stamps
# the built-in pictures with it instead of their files' times, and CPack
# every entry of the package (which it does by itself when run alone). An
# epoch set by the caller wins.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$build/resources/desktop/changelog.Debian.in" -STimestamp)
fi
export SOURCE_DATE_EPOCH
cmake --build "$build" -j "${JOBS:-$(nproc)}"

rm -rf "$build/package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package"
deb=$(ls "$build"/package/kelvoran-creator_*.deb)

status=0
lintian --fail-on error,warning --info "$deb" >"$build/package/lintian.log" 2>&1 || status=$?
# Root is warned against, not refused; that warning is no finding.
grep -v '^running with root privileges' "$build/package/lintian.log" || true
if [ "$status" -ne 0 ]; then
    echo "lintian found errors or warnings in $deb" >&2
    exit 1
fi

cp "$deb" "$out/"
echo "Package: $out/$(basename "$deb")"

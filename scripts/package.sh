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
# BUILD_DIR (default build-package) is where it builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

out=${1:-.}
build=${BUILD_DIR:-build-package}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Built as Debian builds its packages: build type None, so that the flags are
# dpkg-buildflags' alone (-O2, fortify, stack protector, relro; hardening=+all
# adds bindnow). Warnings are errors in the test builds; here a newer
# compiler's new warning must not stop a package.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DKELVORAN_WERROR=OFF \
    -DKELVORAN_BUILD_UI=ON -DKELVORAN_SANITIZE=OFF -DBUILD_TESTING=OFF -DKELVORAN_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j "$(nproc)"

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

#!/usr/bin/env bash
# Builds the program and the two command-line tools (build/bin/kelvoran-roll,
# build/bin/kelvoran-export) and starts the program. It needs a display;
# without one, start it as `xvfb-run -a scripts/run.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORAN_BUILD_UI=ON -DKELVORAN_SANITIZE=OFF
cmake --build build -j "$(nproc)" --target kelvoran-creator kelvoran-roll kelvoran-export

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are unset). Start it under Xvfb:" >&2
    echo "  xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

# Qt wants a private runtime folder and warns when there is none; a session
# without a login manager (ssh, Xvfb, containers) has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d) # mode 0700
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
status=0
build/bin/kelvoran-creator "$@" || status=$?
exit "$status"

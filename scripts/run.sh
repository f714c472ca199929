#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORAN_BUILD_UI=ON -DKELVORAN_SANITIZE=OFF
cmake --build build -j "$(nproc)" --target kelvoran-creator
exec build/bin/kelvoran-creator "$@"

#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-svg-dev qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev
    rapidjson-dev
    clang libclang-rt-14-dev
    # The checks of the installed files and of the Debian package.
    desktop-file-utils libxml2-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
    appstream lintian dpkg-dev file man-db
    # The check of the window class starts the program on a virtual X server.
    xvfb x11-utils
    # The check of the JSON export against its schema, and of the PDF's text.
    python3-jsonschema poppler-utils
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "Es fehlen Debian-Pakete, und sudo ist nicht installiert." >&2
        echo "Als root ausführen:" >&2
        echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

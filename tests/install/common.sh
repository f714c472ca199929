# Shared by the install tests: failures are counted so that one run reports
# every broken check, not only the first.
set -euo pipefail

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Exit code 77 tells ctest the test was skipped: the tool is missing, which
# scripts/install-deps.sh mends.
need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
            exit 77
        fi
    done
}

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# A temporary folder removed when the script ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The application id the desktop files carry.
app_id=de.kelvoran.creator

#!/usr/bin/env bash
# Builds with warnings as errors and runs every test, headless: once in a
# normal build, once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Both runs go to the end; a short summary of both closes the output, and the
# exit status fails when either run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
scratch=("$logs")
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d) # mode 0700, as Qt wants it
    scratch+=("$XDG_RUNTIME_DIR")
fi
export XDG_RUNTIME_DIR
trap 'rm -rf "${scratch[@]}"' EXIT

# Runs ctest in one build folder, keeps its output for the summary, and
# records its exit status instead of ending the script.
statuses=()
run_tests() {
    local name=$1 status=0
    shift
    ctest "$@" --output-on-failure -j "$jobs" 2>&1 | tee "$logs/$name.log" || status=$?
    statuses+=("$status")
}

# The part of ctest's report worth repeating: the count line, the time, and
# the tests that failed or did not run.
summarize() {
    local label=$1 status=$2 log=$logs/$3.log
    echo "$label: $([ "$status" -eq 0 ] && echo passed || echo "FAILED (exit status $status)")"
    grep -E '^[0-9]+% tests passed|^Total Test time' "$log" | sed 's/^/  /' || true
    awk '/^The following tests (FAILED|did not run):/ { block = 1; print "  " $0; next }
         block && /^\t/ { sub(/^\t/, "    "); print; next }
         { block = 0 }' "$log"
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORAN_WERROR=ON \
    -DKELVORAN_BUILD_UI=ON -DBUILD_TESTING=ON -DKELVORAN_SANITIZE=OFF
cmake --build build -j "$jobs"
run_tests normal --test-dir build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVORAN_WERROR=ON \
    -DKELVORAN_SANITIZE=ON -DKELVORAN_BUILD_BENCH=OFF -DKELVORAN_BUILD_UI=ON -DBUILD_TESTING=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    run_tests asan --test-dir build-asan

echo
echo "==== Summary ===="
summarize "normal build (build/)" "${statuses[0]}" normal
summarize "ASan/UBSan build (build-asan/)" "${statuses[1]}" asan
for status in "${statuses[@]}"; do
    [ "$status" -eq 0 ] || exit 1
done

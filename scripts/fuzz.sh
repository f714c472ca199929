#!/usr/bin/env bash
# Builds the system file reader's fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for the given number of seconds
# (default 60) on the seed corpus of fuzz/corpus.
#   scripts/fuzz.sh 600
#   KELVORAN_FUZZ_BUILD=build-mine scripts/fuzz.sh 60 -jobs=4   # more libFuzzer flags
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${KELVORAN_FUZZ_BUILD:-build-fuzz}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKELVORAN_FUZZ=ON -DKELVORAN_SANITIZE=ON \
    -DKELVORAN_BUILD_UI=OFF -DBUILD_TESTING=OFF -DKELVORAN_BUILD_BENCH=OFF
cmake --build "$build" --target system_file_fuzz

# New inputs go to a working corpus in the build folder; fuzz/corpus stays as
# committed. Findings land in $build/findings/.
mkdir -p "$build/corpus" "$build/findings"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
exec "$build/bin/system_file_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/" "$@" \
    "$build/corpus" fuzz/corpus

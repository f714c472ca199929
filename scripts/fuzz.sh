#!/usr/bin/env bash
# Builds a fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for the given number of seconds
# (default 60) on the seed corpus of fuzz/corpus. The target is the system
# file reader and writer (system_file_fuzz) unless the first argument names
# another: "map" for the structured reading and the map's layout
# (system_map_fuzz), "sector" for the sector file's reader and writer
# (sector_file_fuzz, on the seed corpus of fuzz/sector_corpus).
#   scripts/fuzz.sh 600
#   scripts/fuzz.sh map 600
#   scripts/fuzz.sh sector 600
#   KELVORAN_FUZZ_BUILD=build-mine scripts/fuzz.sh 60 -jobs=4   # more libFuzzer flags
set -euo pipefail
cd "$(dirname "$0")/.."
target=system_file_fuzz
corpus=corpus
seeds=fuzz/corpus
case "${1:-}" in
file | system_file_fuzz)
    shift
    ;;
map | system_map_fuzz)
    target=system_map_fuzz
    corpus=corpus-map
    shift
    ;;
sector | sector_file_fuzz)
    target=sector_file_fuzz
    corpus=corpus-sector
    seeds=fuzz/sector_corpus
    shift
    ;;
esac
seconds=${1:-60}
shift || true
build=${KELVORAN_FUZZ_BUILD:-build-fuzz}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKELVORAN_FUZZ=ON -DKELVORAN_SANITIZE=ON \
    -DKELVORAN_BUILD_UI=OFF -DBUILD_TESTING=OFF -DKELVORAN_BUILD_BENCH=OFF
cmake --build "$build" --target "$target"

# New inputs go to a working corpus in the build folder, one per target;
# the seed corpus stays as committed. Findings land in $build/findings/.
mkdir -p "$build/$corpus" "$build/findings"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
exec "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/" "$@" \
    "$build/$corpus" "$seeds"

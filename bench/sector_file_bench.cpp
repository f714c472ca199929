// A sector of 32 x 40 hexes at density 50 (about 640 systems): rolling it,
// its sector file in memory, saving it (safely, synced) and opening it again
// in this process. The file's size stands beside the size of its systems'
// JSON as counters. The cold open in a fresh process is bench/sector_open.sh.
//
//   build-release/bin/sector_file_bench
#include "generator/sector.h"
#include "storage/sector_file.h"
#include "storage/system_json.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using kelvoran::Sector;

constexpr std::uint64_t Seed = 20261226;

const Sector& LargeSector() {
    static const Sector sector = kelvoran::RollSector("Weit", 32, 40, 50, Seed);
    return sector;
}

void BM_RollSector(benchmark::State& state) {
    std::size_t systems = 0;
    for (auto _ : state) {
        const Sector sector = kelvoran::RollSector("Weit", 32, 40, 50, Seed);
        systems = sector.systems.size();
        benchmark::DoNotOptimize(sector.systems.data());
    }
    state.counters["systems"] = static_cast<double>(systems);
}
BENCHMARK(BM_RollSector)->Unit(benchmark::kMillisecond);

// The file's bytes, and beside them what the systems' own JSON exports would
// take together: the file should be about that size, not more.
void BM_SectorJson(benchmark::State& state) {
    const Sector& sector = LargeSector();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray json = kelvoran::SectorJson(sector);
        bytes = json.size();
        benchmark::DoNotOptimize(json.constData());
    }
    qsizetype systems = 0;
    for (const kelvoran::SectorSystem& system : sector.systems)
        systems += kelvoran::SystemJson(system.sheet).size();
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["systems_json_bytes"] = static_cast<double>(systems);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_SectorJson)->Unit(benchmark::kMillisecond);

// Saving: the JSON made and written beside the old file, synced, renamed.
void BM_SaveSector(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Weit.KVS"));
    for (auto _ : state)
        kelvoran::WriteSectorFile(LargeSector(), path);
}
BENCHMARK(BM_SaveSector)->Unit(benchmark::kMillisecond);

// Opening, the file in the page cache: parse, checks and the sheets.
void BM_OpenSector(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Weit.KVS"));
    kelvoran::WriteSectorFile(LargeSector(), path);
    for (auto _ : state) {
        const Sector sector = kelvoran::ReadSectorFile(path);
        benchmark::DoNotOptimize(sector.systems.data());
    }
}
BENCHMARK(BM_OpenSector)->Unit(benchmark::kMillisecond);

} // namespace

// A sector's systems out into a folder and back: "Systeme als Dateien
// speichern..." of a subsector (8 x 10) and of a whole sector (32 x 40),
// both rolled at density 50, each system written and synced to the disk on
// its own, into a new folder each time; and "Sektor aus Ordner..." reading
// such a folder back, its files sorted by name as a person reads them. The
// folder lies under TMPDIR (or /tmp), whose disk decides the syncs' cost:
//
//   build-release/bin/sector_io_bench
//   TMPDIR=/home/anna/tmp build-release/bin/sector_io_bench   # another disk

#include "bench_windows.h"
#include "generator/sector.h"
#include "ui/sector_io.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace kelvoran;
using namespace kelvoran::bench;

// Rolled once each: the subsector for an argument of 8 columns, else the
// whole sector.
const Sector& Rolled(int width) {
    static const Sector subsector = RollSector("Grenzmark", 8, 10, 50, 2026);
    static const Sector sector = RollSector("Grenzmark", SectorMaxWidth, SectorMaxHeight, 50, 2026);
    return width == 8 ? subsector : sector;
}

void BM_SaveSystemsToFolder(benchmark::State& state) {
    const Sector& sector = Rolled(static_cast<int>(state.range(0)));
    BenchDialogs dialogs;
    QTemporaryDir root;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder each time: no file is there to be asked about.
        const QString folder = root.filePath(QString::number(++round));
        QDir().mkpath(folder);
        dialogs.folder = folder;
        state.ResumeTiming();
        const int written = SaveSystemsToFolder(sector, dialogs, nullptr);
        if (written != static_cast<int>(sector.systems.size()))
            state.SkipWithError("not every system was written");
    }
    state.counters["systems"] = static_cast<double>(sector.systems.size());
}
BENCHMARK(BM_SaveSystemsToFolder)
    ->Args({8, 10})
    ->Args({SectorMaxWidth, SectorMaxHeight})
    ->Unit(benchmark::kMillisecond);

void BM_SectorFromFolder(benchmark::State& state) {
    const Sector& sector = Rolled(static_cast<int>(state.range(0)));
    BenchDialogs dialogs;
    QTemporaryDir root;
    dialogs.folder = root.path();
    SaveSystemsToFolder(sector, dialogs, nullptr);
    for (auto _ : state) {
        const std::optional<Sector> read = SectorFromFolder(dialogs, nullptr);
        if (!read || read->systems.size() != sector.systems.size())
            state.SkipWithError("the folder did not give the sector back");
        benchmark::DoNotOptimize(read);
    }
    state.counters["systems"] = static_cast<double>(sector.systems.size());
}
BENCHMARK(BM_SectorFromFolder)
    ->Args({8, 10})
    ->Args({SectorMaxWidth, SectorMaxHeight})
    ->Unit(benchmark::kMillisecond);

} // namespace

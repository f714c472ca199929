// A sector of 32 x 40 hexes at density 50 (about 640 systems): rolling it,
// its sector file in memory, saving it (safely, synced) and opening it again
// in this process, without notes and with 1,000 of them. The file's size stands beside the size of
// its systems' JSON as counters. The cold open in a fresh process is bench/sector_open.sh.
//
//   build-release/bin/sector_file_bench
#include "generator/sector.h"
#include "storage/sector_file.h"
#include "storage/sector_notes.h"
#include "storage/system_json.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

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

// 1,000 notes of a few lines of Markdown each: the sector's, every system's
// own (some hidden, some whole systems hidden), and the rest on rows, every
// third row hidden.
kelvoran::SectorNotes ThousandNotes(const Sector& sector) {
    constexpr int Count = 1000;
    const auto text = [](int n) {
        return "## Notiz " + std::to_string(n) +
               "\n\nDie *Station* am dritten Mond verbirgt, was die Gilde sucht; "
               "Ansprechpartner im Hafen, Preise, Ger\u00fcchte.\n\n- Spur eins\n- Spur zwei\n";
    };
    kelvoran::SectorNotes notes;
    notes.note = kelvoran::Note{text(0), true};
    int made = 1;
    for (const kelvoran::SectorSystem& system : sector.systems) {
        if (made >= Count)
            break;
        kelvoran::SystemNotes own;
        kelvoran::SystemMarks marks;
        marks.note = kelvoran::Note{text(made++), made % 2 == 0};
        marks.hidden = made % 10 == 0;
        own.SetMarks(marks);
        notes.Set(system.hex, own);
    }
    for (const kelvoran::SectorSystem& system : sector.systems) {
        kelvoran::SystemNotes own = notes.Of(system.hex);
        for (int row = 1; row <= system.sheet.RowCount() - 2 && made < Count; row += 2)
            own.SetRow(
                row, kelvoran::RowNotes{kelvoran::Note{text(made++), row % 4 == 1}, row % 3 == 0});
        notes.Set(system.hex, own);
        if (made >= Count)
            break;
    }
    return notes;
}

int NotesIn(const kelvoran::SectorNotes& notes) {
    int count = notes.note.text.empty() ? 0 : 1;
    for (const auto& [hex, system] : notes.systems) {
        count += system.SystemNote().text.empty() ? 0 : 1;
        for (const kelvoran::SystemNotes::Entry& entry : system.Rows())
            count += entry.notes.note.text.empty() ? 0 : 1;
    }
    return count;
}

// Opening the same sector with 1,000 notes beside its systems, the notes
// read too: against BM_OpenSector, what reading the notes adds.
void BM_OpenSectorWithNotes(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Weit.KVS"));
    const kelvoran::SectorNotes written = ThousandNotes(LargeSector());
    kelvoran::WriteSectorFile(LargeSector(), written, path);
    kelvoran::SectorNotes notes;
    for (auto _ : state) {
        const Sector sector = kelvoran::ReadSectorFile(path, &notes);
        benchmark::DoNotOptimize(sector.systems.data());
    }
    state.counters["notes"] = NotesIn(notes);
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
    if (notes != written)
        state.SkipWithError("the notes did not come back");
}
BENCHMARK(BM_OpenSectorWithNotes)->Unit(benchmark::kMillisecond);

} // namespace

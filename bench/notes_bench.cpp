// What the notes beside a system file add to opening it: a system of 1,000
// rows read alone, and with a notes' file of a note on every row (about 400
// characters of Markdown each), and the notes' file read and written alone;
// what the players may see of such a system (every handout is made from
// it), and of 100,000 rows with every hundredth row hidden.
//
//   build-release/bin/notes_bench
#include "generator/system_sheet.h"
#include "storage/notes_file.h"
#include "storage/players_view.h"
#include "storage/system_file.h"
#include "storage/system_notes.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace kelvoran;

constexpr int Rows = 1'000;

SystemSheet Sheet(int rows = Rows) {
    SystemSheet sheet;
    sheet.SetRowCount(rows + 2);
    for (int row = 1; row <= rows; ++row) {
        sheet.SetCellInt(row % 20 + 1, colOrbit, row);
        sheet.SetCellText("Welt-" + std::to_string(row) +
                              " S\xFC"
                              "d",
                          colName, row);
        sheet.SetCellText(row % 2 == 0 ? "Planet" : "Mond", colType, row);
        sheet.SetCellText("7", colSize, row);
    }
    return sheet;
}

SystemNotes Notes() {
    SystemNotes notes;
    std::string text;
    while (text.size() < 400)
        text += "## Hafen\n\n- Schmuggler im *S\u00fcdring*, \u201eNebel\u201c genannt\n";
    for (int row = 1; row <= Rows; ++row)
        notes.SetRow(row,
                     RowNotes{Note{std::to_string(row) + ": " + text, row % 3 != 0}, row % 7 == 0});
    return notes;
}

// A folder with ALPHA.KVX and, when `withNotes`, its notes' file.
struct Files {
    explicit Files(bool withNotes) : path(folder.filePath(QStringLiteral("ALPHA.KVX"))) {
        const SystemSheet sheet = Sheet();
        WriteSystemFile(sheet, path);
        if (withNotes)
            WriteSidecar(path, Notes(), sheet);
    }
    QTemporaryDir folder;
    QString path;
};

void BM_OpenWithoutNotes(benchmark::State& state) {
    const Files files(false);
    for (auto _ : state) {
        SystemSheet sheet = ReadSystemFile(files.path);
        SidecarNotes notes = ReadSidecar(files.path, sheet);
        benchmark::DoNotOptimize(notes);
    }
}
BENCHMARK(BM_OpenWithoutNotes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenWith1000Notes(benchmark::State& state) {
    const Files files(true);
    for (auto _ : state) {
        SystemSheet sheet = ReadSystemFile(files.path);
        SidecarNotes notes = ReadSidecar(files.path, sheet);
        if (notes.message || notes.notes.Rows().size() != Rows)
            state.SkipWithError("the notes did not all find their rows");
        benchmark::DoNotOptimize(notes);
    }
}
BENCHMARK(BM_OpenWith1000Notes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteSidecar1000Notes(benchmark::State& state) {
    const Files files(false);
    const SystemSheet sheet = Sheet();
    const SystemNotes notes = Notes();
    for (auto _ : state)
        WriteSidecar(files.path, notes, sheet);
}
BENCHMARK(BM_WriteSidecar1000Notes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ForPlayers1000Notes(benchmark::State& state) {
    const SystemSheet sheet = Sheet();
    const SystemNotes notes = Notes();
    for (auto _ : state) {
        PlayersSystem players = ForPlayers(sheet, notes);
        benchmark::DoNotOptimize(players);
    }
}
BENCHMARK(BM_ForPlayers1000Notes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ForPlayers100000Rows(benchmark::State& state) {
    const SystemSheet sheet = Sheet(100'000);
    SystemNotes notes;
    for (int row = 1; row <= 100'000; row += 100)
        notes.SetRow(row, RowNotes{Note{"verborgen", true}, true});
    for (auto _ : state) {
        PlayersSystem players = ForPlayers(sheet, notes);
        benchmark::DoNotOptimize(players);
    }
}
BENCHMARK(BM_ForPlayers100000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Reading and writing a system file of 100,000 rows.
#include "generator/system_sheet.h"
#include "storage/system_file.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using kelvoran::SystemSheet;

constexpr int Rows = 100'000;

// Rows like those of a generated system: orbits, planets, moons, stations.
void FillSheet(SystemSheet& sheet) {
    int cursor = 1;
    for (int r = 0; r < Rows; ++r) {
        switch (r % 4) {
        case 0:
            sheet.SetCellInt(r % 20 + 1, kelvoran::colOrbit, cursor);
            sheet.SetCellText("L", kelvoran::colLifeZone, cursor);
            sheet.SetCellText("Planet-" + std::to_string(r), kelvoran::colName, cursor);
            sheet.SetCellText("Planet", kelvoran::colType, cursor);
            sheet.SetCellText("7", kelvoran::colSize, cursor);
            sheet.SetCellText("standard", kelvoran::colAtmosphere, cursor);
            sheet.SetCellText("40%", kelvoran::colHydrography, cursor);
            sheet.SetCellText("5", kelvoran::colClimate, cursor);
            sheet.SetCellText("6", kelvoran::colPopulation, cursor);
            sheet.SetCellText("Hom", kelvoran::colSettlement, cursor);
            for (int c = kelvoran::colJustice; c <= kelvoran::colAvailability; ++c)
                sheet.SetCellInt(c - 6, c, cursor);
            sheet.SetCellText("Ja", kelvoran::colDataGrid, cursor);
            break;
        case 1:
            sheet.SetCellText("4", kelvoran::colCompanion, cursor);
            sheet.SetCellText("Begleiter-" + std::to_string(r), kelvoran::colName, cursor);
            sheet.SetCellText("Mond", kelvoran::colType, cursor);
            sheet.SetCellText("2", kelvoran::colSize, cursor);
            sheet.SetCellText("keine", kelvoran::colAtmosphere, cursor);
            sheet.SetCellText("0%", kelvoran::colHydrography, cursor);
            break;
        case 2:
            sheet.SetCellText("Raumstation-" + std::to_string(r), kelvoran::colName, cursor);
            sheet.SetCellText("RS", kelvoran::colType, cursor);
            sheet.SetCellText("3", kelvoran::colPopulation, cursor);
            sheet.SetCellText("Mil", kelvoran::colSettlement, cursor);
            sheet.SetCellText("Ja", kelvoran::colDataGrid, cursor);
            break;
        default:
            sheet.SetCellInt(r % 20 + 1, kelvoran::colOrbit, cursor);
            sheet.SetCellText("Gasriese-" + std::to_string(r), kelvoran::colName, cursor);
            sheet.SetCellText("Gasriese", kelvoran::colType, cursor);
            sheet.SetCellText("mG", kelvoran::colSize, cursor);
            break;
        }
        sheet.NextRow(cursor);
    }
}

QByteArray FileBytes() {
    SystemSheet sheet;
    FillSheet(sheet);
    std::string bytes;
    kelvoran::AppendSystemText(sheet, bytes);
    return QByteArray::fromStdString(bytes);
}

void BM_WriteToMemory(benchmark::State& state) {
    SystemSheet sheet;
    FillSheet(sheet);
    const auto size = FileBytes().size();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        kelvoran::WriteSystemText(sheet, buffer);
        benchmark::DoNotOptimize(buffer.data().constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteToMemory)->Unit(benchmark::kMillisecond);

// The whole save: temporary file, every write checked, rename over the old.
void BM_WriteSystemFile(benchmark::State& state) {
    SystemSheet sheet;
    FillSheet(sheet);
    const auto size = FileBytes().size();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    for (auto _ : state)
        kelvoran::WriteSystemFile(sheet, path);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteSystemFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading into a new sheet, as loading into a new window does.
void BM_ReadFromMemory(benchmark::State& state) {
    const QByteArray bytes = FileBytes();
    for (auto _ : state) {
        SystemSheet sheet;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        if (kelvoran::ReadSystemText(sheet, buffer) != kelvoran::ReadResult::Accepted ||
            sheet.RowCount() != Rows + 2)
            state.SkipWithError("file not read whole");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadFromMemory)->Unit(benchmark::kMillisecond);

void BM_ReadSystemFile(benchmark::State& state) {
    const QByteArray bytes = FileBytes();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    for (auto _ : state) {
        SystemSheet sheet;
        if (kelvoran::ReadSystemFile(sheet, path) != kelvoran::ReadResult::Accepted ||
            sheet.RowCount() != Rows + 2)
            state.SkipWithError("file not read whole");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadSystemFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader alone: the sheet's own growth to 100,000 rows (allocating and
// clearing its cells) is done before the clock runs.
void BM_ReadIntoGrownSheet(benchmark::State& state) {
    const QByteArray bytes = FileBytes();
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<SystemSheet>();
        sheet->SetRowCount(Rows + 2);
        sheet->SetRowCount(2); // the rows stay allocated
        state.ResumeTiming();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        if (kelvoran::ReadSystemText(*sheet, buffer) != kelvoran::ReadResult::Accepted)
            state.SkipWithError("file not read whole");
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadIntoGrownSheet)->Unit(benchmark::kMillisecond);

} // namespace

// Reading and writing a system file of 100,000 rows, what the sheet costs in
// memory, and the exports of it and of a system of 70 rows.
//
//   build-release/bin/storage_bench
#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/system_sheet.h"
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "storage/table_export.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using kelvoran::SystemSheet;

constexpr int Rows = 100'000;

// The rows of the largest rolled system.
constexpr int SystemRows = 70;

// Rows like those of a generated system: orbits, planets, moons, stations.
void FillSheet(SystemSheet& sheet, int rows = Rows) {
    int cursor = 1;
    for (int r = 0; r < rows; ++r) {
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

// Reading into a new sheet, again and again in one process: the heap is warm.
void BM_ReadFromMemoryWarm(benchmark::State& state) {
    const QByteArray bytes = FileBytes();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const SystemSheet sheet = kelvoran::ReadSystemText(buffer);
        if (sheet.RowCount() != Rows + 2)
            state.SkipWithError("file not read whole");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadFromMemoryWarm)->Unit(benchmark::kMillisecond);

QString WriteBenchFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// What the user meets when opening a file: a fresh process reads it once,
// with no memory of an earlier read to reuse. Each iteration starts this
// program anew (--cold-read), which times its one read and reports it.
void BM_ReadSystemFileCold(benchmark::State& state) {
    const QByteArray bytes = FileBytes();
    QTemporaryDir dir;
    const QString path = WriteBenchFile(dir, bytes);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    double sheetBytes = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(self, {QStringLiteral("--cold-read"), path});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the reading process failed");
            break;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the reading process gave no figures");
            break;
        }
        state.SetIterationTime(figures[0].toDouble() / 1e9);
        sheetBytes = figures[1].toDouble();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["sheet_MB"] = sheetBytes / 1e6;
    state.counters["sheet_bytes/file_byte"] = sheetBytes / static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadSystemFileCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The same in this process, again and again: the file and the heap are warm.
void BM_ReadSystemFileWarm(benchmark::State& state) {
    const QByteArray bytes = FileBytes();
    QTemporaryDir dir;
    const QString path = WriteBenchFile(dir, bytes);
    for (auto _ : state) {
        const SystemSheet sheet = kelvoran::ReadSystemFile(path);
        if (sheet.RowCount() != Rows + 2)
            state.SkipWithError("file not read whole");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadSystemFileWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Memory of a sheet read from files of the shapes that cost most per byte:
// 8 MB of bare line ends (one empty row each) and of CR LF line ends.
void BM_SheetMemoryOfLineEnds(benchmark::State& state) {
    const std::size_t size = 8u << 20;
    QByteArray bytes("Bahn;\r\n");
    bytes.append(QByteArray(static_cast<qsizetype>(size), state.range(0) == 1 ? '\n' : '\r'));
    if (state.range(0) == 2)
        for (qsizetype i = 8; i + 1 < bytes.size(); i += 2)
            bytes[i + 1] = '\n';
    std::size_t memory = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const SystemSheet sheet = kelvoran::ReadSystemText(buffer);
        memory = sheet.MemoryUsed();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["sheet_MB"] = static_cast<double>(memory) / 1e6;
    state.counters["sheet_bytes/file_byte"] =
        static_cast<double>(memory) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_SheetMemoryOfLineEnds)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sheet as CSV for spreadsheets; bytes are those of the system file.
void BM_CsvExport(benchmark::State& state) {
    SystemSheet sheet;
    FillSheet(sheet);
    const auto size = FileBytes().size();
    for (auto _ : state) {
        const std::string csv = kelvoran::SystemCsv(sheet);
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

// The sheet as JSON: its reading and every row. bytes_per_second counts the
// system file's bytes, as for the CSV; the JSON of these rows, a quarter of
// them planets with every field, is about 7 times as large:
// json_MB is its size, json_bytes_per_second the rate it is written at.
void BM_JsonExport(benchmark::State& state) {
    SystemSheet sheet;
    FillSheet(sheet);
    const auto size = FileBytes().size();
    double jsonSize = 0;
    for (auto _ : state) {
        const QByteArray json = kelvoran::SystemJson(sheet);
        jsonSize = static_cast<double>(json.size());
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["kvx_MB"] = static_cast<double>(size) / 1e6;
    state.counters["json_MB"] = jsonSize / 1e6;
    state.counters["json_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * jsonSize,
                           benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_JsonExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// A JSON of about 100 MB of rows, our export of a filled sheet.
constexpr int JsonImportRows = 300'000;

const QByteArray& ImportJson() {
    static const QByteArray json = [] {
        SystemSheet sheet;
        FillSheet(sheet, JsonImportRows);
        return kelvoran::SystemJson(sheet);
    }();
    return json;
}

// Reading that JSON back into a sheet; bytes_per_second counts the JSON.
void BM_JsonImport(benchmark::State& state) {
    const QByteArray& json = ImportJson();
    for (auto _ : state) {
        const SystemSheet sheet = kelvoran::SheetFromJson(json, QStringLiteral("X.json"));
        benchmark::DoNotOptimize(sheet.RowCount());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["json_MB"] = static_cast<double>(json.size()) / 1e6;
}
BENCHMARK(BM_JsonImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory that import takes at its peak, read from the file as the
// programs read it, to the sheet it makes, measured in a child of its own:
// memory_to_sheet should stay at 2 or below.
void BM_JsonImportMemory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ImportJson()) != ImportJson().size()) {
            state.SkipWithError("cannot write the JSON");
            return;
        }
    }
    double peak = 0;
    double sheetBytes = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                    {QStringLiteral("--json-import"), path});
        if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        peak = figures.value(0).toDouble();
        sheetBytes = figures.value(1).toDouble();
    }
    state.counters["import_peak_MB"] = peak / 1e6;
    state.counters["sheet_MB"] = sheetBytes / 1e6;
    state.counters["memory_to_sheet"] = sheetBytes > 0 ? peak / sheetBytes : 0;
}
BENCHMARK(BM_JsonImportMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The JSON of rolled systems to their system files, each system on its own
// (seeds 1 to 100,000): over all of them (json_to_kvx), the largest ratio of
// one system (json_to_kvx_max) and how many systems are above 6 times
// (above_6). A small system pays most for the keys.
void BM_JsonOfRolledSystems(benchmark::State& state) {
    double ratio = 0;
    double largest = 0;
    double above = 0;
    for (auto _ : state) {
        SystemSheet sheet;
        kelvoran::SeededSource source;
        kelvoran::Generator generator(sheet, source);
        double json = 0;
        double kvx = 0;
        largest = 0;
        above = 0;
        for (std::uint64_t seed = 1; seed <= 100'000; ++seed) {
            generator.GenerateSystem(seed);
            std::string text;
            kelvoran::AppendSystemText(sheet, text);
            const auto size = static_cast<double>(kelvoran::SystemJson(sheet).size());
            json += size;
            kvx += static_cast<double>(text.size());
            const double one = size / static_cast<double>(text.size());
            largest = std::max(largest, one);
            above += one > 6 ? 1 : 0;
        }
        ratio = json / kvx;
    }
    state.counters["json_to_kvx"] = ratio;
    state.counters["json_to_kvx_max"] = largest;
    state.counters["above_6"] = above;
}
BENCHMARK(BM_JsonOfRolledSystems)->Unit(benchmark::kMillisecond)->Iterations(1);

// The JSON and the CSV of a system as large as a rolled one gets: what an
// export from the window costs beside the file's writing.
void BM_JsonExportOfASystem(benchmark::State& state) {
    SystemSheet sheet;
    FillSheet(sheet, SystemRows);
    for (auto _ : state) {
        const QByteArray json = kelvoran::SystemJson(sheet);
        benchmark::DoNotOptimize(json.data());
    }
}
BENCHMARK(BM_JsonExportOfASystem)->Unit(benchmark::kMicrosecond);

void BM_CsvExportOfASystem(benchmark::State& state) {
    SystemSheet sheet;
    FillSheet(sheet, SystemRows);
    for (auto _ : state) {
        const std::string csv = kelvoran::SystemCsv(sheet);
        benchmark::DoNotOptimize(csv.data());
    }
}
BENCHMARK(BM_CsvExportOfASystem)->Unit(benchmark::kMicrosecond);

// One read, timed from inside: the child of BM_ReadSystemFileCold. Prints the
// nanoseconds of the read and the sheet's bytes.
int ColdRead(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    const SystemSheet sheet = kelvoran::ReadSystemFile(QString::fromLocal8Bit(path));
    const auto end = std::chrono::steady_clock::now();
    if (sheet.RowCount() != Rows + 2)
        return 1;
    std::printf("%lld %zu\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()),
                sheet.MemoryUsed());
    return 0;
}

// The child of BM_JsonImportMemory: prints the bytes the import added to
// the peak resident size, and the sheet's bytes. The peak is the kernel's
// VmHWM of this program, which starts anew at exec (ru_maxrss keeps the
// parent's from before it).
double ResidentKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

int JsonImportPeak(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const double before = ResidentKiB("VmHWM");
    const SystemSheet sheet = kelvoran::SheetFromJson(file, QStringLiteral("X.json"));
    const double peak = ResidentKiB("VmHWM");
    std::printf("%.0f %zu\n", (peak - before) * 1024.0, sheet.MemoryUsed());
    return sheet.RowCount() == JsonImportRows + 2 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--cold-read") == 0)
        return ColdRead(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--json-import") == 0)
        return JsonImportPeak(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

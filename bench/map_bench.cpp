// The system map: reading a sheet, laying it out and painting it, for a
// rolled system of 70 rows and for a sheet of 100,000 rows, at the size the
// map has below the grid of a maximised window on a 1920 x 1080 screen; and
// the 70-row map as the PNG and SVG pictures the export writes, the PNG's
// encoding also alone.
//
//   build-release/bin/map_bench
//   build-release/bin/map_bench --benchmark_filter=Whole
//   build-release/bin/map_bench --benchmark_filter="Picture|PngEncoding"

#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/system_reading.h"
#include "map/map_layout.h"
#include "render/map_export.h"
#include "render/map_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kelvoran;

constexpr double MapWidth = 1900;
constexpr double MapHeight = 330;

// The first seed whose system has exactly this many data rows.
SystemSheet RolledSystem(int rows) {
    SystemSheet sheet;
    SeededSource source;
    Generator generator(sheet, source);
    for (std::uint64_t seed = 0;; ++seed) {
        generator.GenerateSystem(seed);
        if (sheet.RowCount() - 2 == rows)
            return sheet;
    }
}

// 100,000 rows of the kinds a roll writes, as the window benchmark opens.
SystemSheet LargeSheet() {
    constexpr int Rows = 100000;
    SystemSheet sheet;
    sheet.SetRowCount(Rows + 2);
    for (int r = 0; r < Rows; ++r) {
        const std::string n = std::to_string(r);
        std::vector<std::string> cells;
        switch (r % 3) {
        case 0:
            cells = {std::to_string(r % 20 + 1),
                     "L",
                     "",
                     "Planet-" + n,
                     "Planet",
                     "7",
                     "standard",
                     "40%",
                     "5",
                     "6",
                     "Hom",
                     "4",
                     "5",
                     "6",
                     "7",
                     "Ja"};
            break;
        case 1:
            cells = {"", "", "40", "Begleiter-" + n, "Mond", "2", "keine", "0%"};
            break;
        default:
            cells = {"",  "",  "",  "Raumstation-" + n, "RS", "", "", "", "", "3", "Mil", "2", "3",
                     "4", "5", "Ja"};
            break;
        }
        const std::vector<std::string_view> views(cells.begin(), cells.end());
        sheet.SetRowTexts(views, r + 1);
    }
    return sheet;
}

const SystemSheet& Sheet(int rows) {
    static const SystemSheet small = RolledSystem(70);
    static const SystemSheet large = LargeSheet();
    return rows == 70 ? small : large;
}

QImage& Canvas() {
    static QImage image(static_cast<int>(MapWidth), static_cast<int>(MapHeight),
                        QImage::Format_ARGB32_Premultiplied);
    return image;
}

void Paint(const MapLayout& layout) {
    QPainter painter(&Canvas());
    PaintSystemMap(painter, layout, MapColors::Light(), 12);
}

void Report(benchmark::State& state, const SystemSheet& sheet, const MapLayout& layout) {
    state.counters["rows"] = sheet.RowCount() - 2;
    state.counters["symbols"] = static_cast<double>(layout.symbols.size());
    state.counters["labels"] = static_cast<double>(layout.labels.size());
    state.counters["left_out"] = layout.LeftOutRows();
}

void BM_Reading(benchmark::State& state) {
    const SystemSheet& sheet = Sheet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSystem(sheet));
    state.counters["rows"] = sheet.RowCount() - 2;
}
BENCHMARK(BM_Reading)->Arg(70)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first layout of a map: every width measured.
void BM_FirstLayout(benchmark::State& state) {
    const SystemSheet& sheet = Sheet(static_cast<int>(state.range(0)));
    const SystemReading reading = ReadSystem(sheet);
    MapLayout layout;
    for (auto _ : state) {
        layout = LayoutSystemMap(reading, FontTextMetrics(MapFont()), MapWidth, MapHeight);
        benchmark::DoNotOptimize(layout.symbols.data());
    }
    Report(state, sheet, layout);
}
BENCHMARK(BM_FirstLayout)->Arg(70)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every later one, as after an edit or a resize.
void BM_Layout(benchmark::State& state) {
    const SystemSheet& sheet = Sheet(static_cast<int>(state.range(0)));
    const SystemReading reading = ReadSystem(sheet);
    const FontTextMetrics metrics(MapFont());
    MapLayout layout;
    for (auto _ : state) {
        layout = LayoutSystemMap(reading, metrics, MapWidth, MapHeight);
        benchmark::DoNotOptimize(layout.symbols.data());
    }
    Report(state, sheet, layout);
}
BENCHMARK(BM_Layout)->Arg(70)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State& state) {
    const SystemSheet& sheet = Sheet(static_cast<int>(state.range(0)));
    const SystemReading reading = ReadSystem(sheet);
    const MapLayout layout =
        LayoutSystemMap(reading, FontTextMetrics(MapFont()), MapWidth, MapHeight);
    for (auto _ : state)
        Paint(layout);
    Report(state, sheet, layout);
}
BENCHMARK(BM_Paint)->Arg(70)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the window does after an edit that may change what belongs to what:
// the reading, the layout and the paint, with the widths its map has
// measured before.
void BM_Whole(benchmark::State& state) {
    const SystemSheet& sheet = Sheet(static_cast<int>(state.range(0)));
    const FontTextMetrics metrics(MapFont());
    MapLayout layout;
    for (auto _ : state) {
        const SystemReading reading = ReadSystem(sheet);
        layout = LayoutSystemMap(reading, metrics, MapWidth, MapHeight);
        Paint(layout);
    }
    Report(state, sheet, layout);
}
BENCHMARK(BM_Whole)->Arg(70)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the window does after typing into a cell whose row keeps its sort of
// place: that row read again, the layout and the paint. The cell is the name
// of the first planet, which the map shows.
void BM_WholeAfterTyping(benchmark::State& state) {
    SystemSheet sheet = Sheet(static_cast<int>(state.range(0)));
    const FontTextMetrics metrics(MapFont());
    SystemReading reading = ReadSystem(sheet);
    const int row = reading.orbits.front().body.row;
    MapLayout layout;
    int typed = 0;
    for (auto _ : state) {
        sheet.SetCellText("Welt-" + std::to_string(++typed), colName, row);
        if (!ReadRowsAgain(reading, sheet, row, row)) {
            state.SkipWithError("the row was not read again");
            break;
        }
        layout = LayoutSystemMap(reading, metrics, MapWidth, MapHeight);
        Paint(layout);
    }
    Report(state, sheet, layout);
}
BENCHMARK(BM_WholeAfterTyping)->Arg(70)->Arg(100000)->Unit(benchmark::kMillisecond);

// The map as the picture that the export and "Karte speichern unter..."
// write, at its natural size, from the sheet: reading, layout, paint and the
// file's bytes (argument 0: PNG at twice the size, 1: SVG).
void BM_Picture(benchmark::State& state) {
    const SystemSheet& sheet = Sheet(70);
    const MapFormat format = state.range(0) == 0 ? MapFormat::Png : MapFormat::Svg;
    state.SetLabel(format == MapFormat::Png ? "png" : "svg");
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = RenderMap(ReadSystem(sheet), format, QStringLiteral("System")).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Picture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Of the PNG picture, only its encoding: the picture painted once as the
// export paints it, then encoded again and again as the export encodes it.
void BM_PngEncoding(benchmark::State& state) {
    const SystemReading reading = ReadSystem(Sheet(70));
    const FontTextMetrics metrics(MapFont());
    const MapSize size = NaturalMapSize(reading, metrics);
    const MapLayout layout = LayoutSystemMap(reading, metrics, size.width, size.height);
    QImage image(static_cast<int>(layout.width) * 2, static_cast<int>(layout.height) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    {
        QPainter painter(&image);
        PaintSystemMap(painter, layout, MapColors::Light());
    }
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = PngBytes(image).size();
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncoding)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

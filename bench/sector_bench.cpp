// The sector's hex map: painting a 32 x 40 sector at density 50 into a
// 1920 x 1080 picture, as a maximised sector window paints it, at zoom 1
// (a part of the map, every text), at 0.6 (half the map, the smallest zoom
// with texts) and with the whole map fitted in (the marks alone); a pan of
// 40 pixels at zoom 1, which paints only the strip it uncovers; the map's
// data made from the sector; and the Sektorheft of a subsector as a
// PDF. The paints are single paints as repetitions, for the p99 beside the
// mean:
//
//   build-release/bin/sector_bench
//   build-release/bin/sector_bench --benchmark_filter=Paint

#include "generator/sector.h"
#include "map/sector_layout.h"
#include "render/sector_export.h"
#include "render/sector_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace kelvoran;

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int Repetitions = 200;

const Sector& FullSector() {
    static const Sector sector = [] {
        Sector s = RollSector("Benchmark", SectorMaxWidth, SectorMaxHeight, 50, 2026);
        // A route for every tenth system to the next, as a busy campaign has.
        for (std::size_t i = 0; i + 1 < s.systems.size(); i += 10)
            s.routes.push_back({s.systems[i].hex, s.systems[i + 1].hex, static_cast<int>(i % 3)});
        return s;
    }();
    return sector;
}

QImage& Screen() {
    static QImage image(ScreenWidth, ScreenHeight, QImage::Format_ARGB32_Premultiplied);
    return image;
}

double P99(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::ranges::sort(sorted);
    const auto at = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, at == 0 ? 0 : at - 1)];
}

// Zoom 0 stands for the whole map fitted into the screen.
double ZoomOf(benchmark::State& state, const SectorLayout& layout) {
    const double zoom = static_cast<double>(state.range(0)) / 100;
    return zoom > 0 ? zoom : std::min(ScreenWidth / layout.Width(), ScreenHeight / layout.Height());
}

void BM_PaintScreen(benchmark::State& state) {
    const Sector& sector = FullSector();
    const SectorLayout layout(sector.width, sector.height);
    const SectorMapData data = SectorMapDataOf(sector);
    const SectorMapColors colors = SectorMapColors::Light();
    const double zoom = ZoomOf(state, layout);
    // From the map's top left corner, a little in, as after a pan.
    const QRectF exposed(layout.HexSize() / 2, layout.HexSize() / 2, ScreenWidth / zoom,
                         ScreenHeight / zoom);
    for (auto _ : state) {
        QPainter painter(&Screen());
        painter.scale(zoom, zoom);
        painter.translate(-exposed.topLeft());
        PaintSectorMap(painter, layout, data, colors, exposed, sector.systems[5].hex,
                       HexCoord{6, 6});
    }
    const HexRange range =
        layout.HexesIn({exposed.x(), exposed.y(), exposed.width(), exposed.height()});
    state.counters["zoom"] = zoom;
    state.counters["hexes"] =
        (range.lastColumn - range.firstColumn + 1) * (range.lastRow - range.firstRow + 1);
    state.counters["texts"] = zoom * layout.HexSize() >= SectorTextsFromPixels;
}
BENCHMARK(BM_PaintScreen)
    ->Arg(100)
    ->Arg(60)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->ComputeStatistics("p99", P99)
    ->ReportAggregatesOnly(true);

// A pan by 40 pixels to the right at zoom 1: the window scrolls what it
// has and paints the uncovered strip.
void BM_PaintPanStrip(benchmark::State& state) {
    const Sector& sector = FullSector();
    const SectorLayout layout(sector.width, sector.height);
    const SectorMapData data = SectorMapDataOf(sector);
    const SectorMapColors colors = SectorMapColors::Light();
    const QRectF exposed(300 + ScreenWidth - 40, 200, 40, ScreenHeight);
    for (auto _ : state) {
        QPainter painter(&Screen());
        painter.translate(-300, -200);
        PaintSectorMap(painter, layout, data, colors, exposed);
    }
}
BENCHMARK(BM_PaintPanStrip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->ComputeStatistics("p99", P99)
    ->ReportAggregatesOnly(true);

// The Sektorheft of a subsector (8 x 10 at density 50) as the PDF's bytes:
// the map, the contents and every system's pages.
void BM_SectorBook(benchmark::State& state) {
    const Sector sector = RollSector("Subsektor", 8, 10, 50, 2026);
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = SectorBookPdf(sector, QDate(2026, 1, 2)).size();
    state.counters["systems"] = static_cast<double>(sector.systems.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SectorBook)->Unit(benchmark::kMillisecond);

// The map's data from the sector: every system summarised.
void BM_MapData(benchmark::State& state) {
    const Sector& sector = FullSector();
    for (auto _ : state)
        benchmark::DoNotOptimize(SectorMapDataOf(sector).hexes.data());
    state.counters["systems"] = static_cast<double>(sector.systems.size());
}
BENCHMARK(BM_MapData)->Unit(benchmark::kMillisecond);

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

// How fast the generator rolls whole systems, and what one die costs.
//
//   taskset -c 9 build-release/bin/generation_bench
//
// BM_GenerateSystem reports items/s = systems per second, with the sheet
// reused from run to run as the roller reuses it; its counters give the mean
// number of dice drawn, of cells written and of data rows per system.

#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/system_sheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace kelvoran;

// How many numbers the source drew since it was seeded: a fresh source from
// the same seed is stepped until it gives the next number the source gives.
// (The draws are not counted by a source of another class passing them on: a
// second class of source in the program keeps the optimiser from inlining the
// production source's draw into the rules, as it does in the programs, and
// the figure would be that of a slower generator than the one shipped.)
std::uint64_t DrawsSince(std::uint64_t seed, SeededSource& source) {
    const std::uint64_t next = source.Next();
    SeededSource fresh(seed);
    std::uint64_t draws = 0;
    while (fresh.Next() != next)
        ++draws;
    return draws;
}

// The average system, measured once over many seeds.
struct AverageSystem {
    int draws = 0;
    int rows = 0;
    int cells = 0;
};

AverageSystem MeasureAverageSystem() {
    SystemSheet sheet;
    SeededSource source;
    Generator generator(sheet, source);
    std::uint64_t draws = 0;
    std::uint64_t rows = 0;
    std::uint64_t cells = 0;
    constexpr int Systems = 20000;
    for (std::uint64_t seed = 0; seed < Systems; ++seed) {
        generator.GenerateSystem(seed);
        draws += DrawsSince(seed, source);
        rows += static_cast<std::uint64_t>(sheet.RowCount() - 2);
        for (int r = 1; r < sheet.RowCount() - 1; ++r)
            for (int c = 0; c < ColumnCount; ++c)
                cells += sheet.CellText(c, r).empty() ? 0 : 1;
    }
    return {static_cast<int>(draws / Systems), static_cast<int>(rows / Systems),
            static_cast<int>(cells / Systems)};
}

const AverageSystem& Average() {
    static const AverageSystem average = MeasureAverageSystem();
    return average;
}

void BM_GenerateSystem(benchmark::State& state) {
    SystemSheet sheet;
    SeededSource source;
    Generator generator(sheet, source);
    std::uint64_t seed = 1;
    for (auto _ : state) {
        generator.GenerateSystem(seed++);
        benchmark::DoNotOptimize(sheet.RowCount());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["dice/system"] = Average().draws;
    state.counters["rows/system"] = Average().rows;
    state.counters["cells/system"] = Average().cells;
}
BENCHMARK(BM_GenerateSystem);

// One draw of the production source; the sides cycle through the four dice.
void BM_SeededSourceDraw(benchmark::State& state) {
    SeededSource source(12345);
    constexpr std::uint32_t sides[4] = {6, 10, 20, 100};
    std::uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.Draw(sides[i++ & 3U]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeededSourceDraw);

} // namespace

BENCHMARK_MAIN();

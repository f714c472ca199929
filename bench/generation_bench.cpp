// How fast the generator rolls whole systems, and what one die costs.
//
//   build-release/bin/generation_bench
//
// BM_GenerateSystem reports items/s = systems per second, with the sheet
// reused from run to run as a system window reuses it; its counters give the
// mean number of dice drawn and of data rows written per system.

#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/system_sheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace kelvoran;

// Passes every draw on to the production source and counts it.
class CountingSource final : public RandomSource {
public:
    std::uint32_t Draw(std::uint32_t n) override {
        ++draws;
        return inner_.Draw(n);
    }
    void Seed(std::uint64_t seed) override { inner_.Seed(seed); }

    std::uint64_t draws = 0;

private:
    SeededSource inner_;
};

void BM_GenerateSystem(benchmark::State& state) {
    SystemSheet sheet;
    CountingSource source;
    Generator generator(sheet, source);
    std::uint64_t seed = 1;
    std::uint64_t rows = 0;
    for (auto _ : state) {
        generator.GenerateSystem(seed++);
        rows += static_cast<std::uint64_t>(sheet.RowCount() - 2);
        benchmark::DoNotOptimize(sheet.RowCount());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["dice/system"] =
        benchmark::Counter(static_cast<double>(source.draws), benchmark::Counter::kAvgIterations);
    state.counters["rows/system"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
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

// How fast the generator rolls whole systems, against the raw work a system
// needs, and what one die costs.
//
//   build-release/bin/generation_bench
//
// BM_GenerateSystem reports items/s = systems per second, with the sheet
// reused from run to run as the roller reuses it; its counters give the mean
// number of dice drawn, of cells written and of data rows per system.
// BM_RawWorkOfASystem does only what any system needs: the same number of
// draws from the same source, and short cell writes into as many rows. At the
// end the program prints how many times slower a real system is than that.
// BM_RawWorkWithDecisions lets each draw decide which cell comes next.

#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/system_sheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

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

// The average system, measured once over many seeds.
struct AverageSystem {
    int draws = 0;
    int rows = 0;
    int cells = 0;
};

AverageSystem MeasureAverageSystem() {
    SystemSheet sheet;
    CountingSource source;
    Generator generator(sheet, source);
    std::uint64_t rows = 0;
    std::uint64_t cells = 0;
    constexpr int Systems = 20000;
    for (std::uint64_t seed = 0; seed < Systems; ++seed) {
        generator.GenerateSystem(seed);
        rows += static_cast<std::uint64_t>(sheet.RowCount() - 2);
        for (int r = 1; r < sheet.RowCount() - 1; ++r)
            for (int c = 0; c < ColumnCount; ++c)
                cells += sheet.CellText(c, r).empty() ? 0 : 1;
    }
    return {static_cast<int>(source.draws / Systems), static_cast<int>(rows / Systems),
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

// The floor under a system: the average number of draws through the same
// dice from the same source, and short texts and numbers written into as many
// rows of a reused sheet, with NextRow after each row.
void BM_RawWorkOfASystem(benchmark::State& state) {
    const AverageSystem average = Average();
    SystemSheet sheet;
    SeededSource source;
    Dice dice(source);
    const int cellsPerRow = average.cells / average.rows;
    const int extraCells = average.cells - cellsPerRow * average.rows;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        source.Seed(seed++);
        sheet.Clear();
        int cursor = 1;
        std::uint32_t sum = 0;
        for (int d = 0; d < average.draws; ++d) {
            const int roll = (d & 3) == 0   ? dice.RollD6()
                             : (d & 3) == 1 ? dice.RollD10()
                             : (d & 3) == 2 ? dice.RollD20()
                                            : dice.RollD100();
            sum += static_cast<std::uint32_t>(roll);
        }
        for (int r = 0; r < average.rows; ++r) {
            const int cells = cellsPerRow + (r < extraCells ? 1 : 0);
            for (int c = 0; c < cells; ++c) {
                if (c & 1)
                    sheet.SetCellInt(static_cast<int>(sum & 15U), c, cursor);
                else
                    sheet.SetCellText("Planet", c, cursor);
            }
            sheet.NextRow(cursor);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(sheet.RowCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawWorkOfASystem);

// The same work with what the rules add by their nature: each draw decides,
// half and half and so never foreseeable, which of two cells comes next, as a
// die decides between a moon and a ring or a station and none. Not a target;
// it shows how much of a system's time goes to the branches on its dice.
void BM_RawWorkWithDecisions(benchmark::State& state) {
    const AverageSystem average = Average();
    SystemSheet sheet;
    SeededSource source;
    Dice dice(source);
    const int cellsPerRow = average.cells / average.rows;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        source.Seed(seed++);
        sheet.Clear();
        int cursor = 1;
        int column = 0;
        const auto next = [&] {
            if (++column == cellsPerRow) {
                column = 0;
                sheet.NextRow(cursor);
            }
        };
        for (int d = 0; d < average.draws; ++d) {
            const int sides = (d & 3) == 0 ? 6 : (d & 3) == 1 ? 10 : (d & 3) == 2 ? 20 : 100;
            const int roll = (d & 3) == 0   ? dice.RollD6()
                             : (d & 3) == 1 ? dice.RollD10()
                             : (d & 3) == 2 ? dice.RollD20()
                                            : dice.RollD100();
            if (2 * roll > sides)
                sheet.SetCellText("Planet", column, cursor);
            else
                sheet.SetCellInt(roll, column, cursor);
            next();
        }
        for (int c = average.draws; c < average.cells; ++c) {
            sheet.SetCellText("Mond", column, cursor);
            next();
        }
        benchmark::DoNotOptimize(sheet.RowCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawWorkWithDecisions);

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

// Prints as usual and remembers the time per system, for the ratio.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                seconds_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto real = seconds_.find("BM_GenerateSystem");
        const auto raw = seconds_.find("BM_RawWorkOfASystem");
        if (real != seconds_.end() && raw != seconds_.end() && raw->second > 0)
            std::printf("GenerateSystem / raw work of a system: %.2f\n",
                        real->second / raw->second);
        const auto decided = seconds_.find("BM_RawWorkWithDecisions");
        if (real != seconds_.end() && decided != seconds_.end() && decided->second > 0)
            std::printf("GenerateSystem / raw work with a decision a die: %.2f\n",
                        real->second / decided->second);
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

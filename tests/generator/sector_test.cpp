/*
 * Checks the hex map, the rolling of whole sectors and the summary of a single system. The sector
 * tests rest on one rule: whether a hex holds a system, and which one, depends on the sector seed
 * and the hex, with density only deciding how many hexes are filled. A sector can therefore be
 * enlarged, or one of its systems rolled alone, without changing the result. The summary test
 * reads a sheet written by hand and needs no dice.
 */
#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/sector.h"
#include "generator/system_summary.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

// The ASSERT macros return from this helper only, so a caller's loop goes on after a mismatch. The
// row counts are compared first, because the loop reads both sheets up to the length of a.
void ExpectSameSheet(const SystemSheet& a, const SystemSheet& b) {
    ASSERT_EQ(a.RowCount(), b.RowCount());
    for (int row = 0; row < a.RowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            ASSERT_EQ(a.CellText(column, row), b.CellText(column, row))
                << "column " << column << ", row " << row;
}

TEST(HexNumbers, WriteAndReadFourDigits) {
    EXPECT_EQ(HexNumber({3, 4}), "0304");
    EXPECT_EQ(HexNumber({32, 40}), "3240");
    EXPECT_EQ(ParseHexNumber("0304"), (HexCoord{3, 4}));
    // "-304" and " 304" have the right length of four, and a plain integer parser would accept
    // them, so each character has to be checked as a digit.
    for (const char* bad : {"", "304", "03040", "03a4", "-304", " 304"})
        EXPECT_FALSE(ParseHexNumber(bad)) << bad;
}

// A step to the next column can also cover half a row. From 0101 to 3240 the 31 columns cover 15
// of the 39 rows, which leaves 24 steps down: 31 + 24 = 55. The pair 0101 and 0304 is tested both
// ways, as the distance must be symmetric.
TEST(HexNumbers, DistanceCountsStepsBetweenRaisedAndLoweredColumns) {
    struct Case {
        HexCoord a, b;
        int distance;
    };
    // Odd columns stand higher: 0101's neighbour to the right is 0201 alone,
    // 0202's are 0302 and 0303.
    const std::vector<Case> cases = {
        {{1, 1}, {1, 1}, 0}, {{1, 1}, {2, 1}, 1},   {{1, 1}, {2, 2}, 2}, {{1, 1}, {1, 2}, 1},
        {{2, 2}, {3, 2}, 1}, {{2, 2}, {3, 3}, 1},   {{2, 2}, {3, 1}, 2}, {{1, 1}, {3, 4}, 4},
        {{3, 4}, {1, 1}, 4}, {{1, 1}, {8, 10}, 13}, {{1, 1}, {8, 1}, 7}, {{1, 1}, {32, 40}, 55},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexDistance(c.a, c.b), c.distance) << HexNumber(c.a) << " " << HexNumber(c.b);
}

// The mixing function is part of what a sector seed means: pinned, so that a
// sector rolled today is the same sector next year.
TEST(SectorMixing, PinnedForOneSeed) {
    const Sector sector = RollSector("Pin", 8, 10, 50, 1);
    std::vector<std::string> hexes;
    for (const SectorSystem& system : sector.systems)
        hexes.push_back(HexNumber(system.hex));
    // Systems are listed column by column with rows ascending, and this order is pinned too. There
    // are 32 in 80 hexes, not 40, because the density applies to each hex separately.
    EXPECT_EQ(hexes, (std::vector<std::string>{
                         "0101", "0104", "0105", "0110", "0203", "0205", "0207", "0208",
                         "0210", "0302", "0305", "0306", "0307", "0309", "0401", "0404",
                         "0406", "0408", "0409", "0505", "0506", "0508", "0603", "0702",
                         "0703", "0705", "0707", "0801", "0802", "0803", "0805", "0806"}));
    // A failed EXPECT above does not end the test, so the size is asserted before the first three
    // entries are read.
    ASSERT_GE(sector.systems.size(), 3U);
    EXPECT_EQ(*sector.systems[0].seed, 12430577843901950237ULL);
    EXPECT_EQ(*sector.systems[1].seed, 7414553928840855257ULL);
    EXPECT_EQ(*sector.systems[2].seed, 13023785675677405153ULL);
    EXPECT_EQ(SectorMix(0, 0), 0xE220A8397B1DCDAFULL); // SplitMix64's first output for seed 0
}

TEST(SectorMixing, EverySystemIsTheLoneRollOfItsSeed) {
    const Sector sector = RollSector("Alpha", 8, 10, 50, 20261226);
    ASSERT_FALSE(sector.systems.empty());
    for (const SectorSystem& system : sector.systems) {
        // The seed is optional and is dereferenced below, so a missing one must end the test here.
        ASSERT_TRUE(system.seed);
        EXPECT_EQ(*system.seed, SystemSeedOfHex(20261226, system.hex));
        EXPECT_EQ(system.name, "System " + HexNumber(system.hex));
        SystemSheet alone;
        SeededSource source;
        Generator(alone, source).GenerateSystem(*system.seed);
        ExpectSameSheet(system.sheet, alone);
    }
}

// Rolling all hexes from one running sequence would break this: ten rows per column instead of
// forty would shift the draws of the later columns.
TEST(SectorMixing, SizeAndDensityKeepEveryRemainingHexsSystem) {
    const std::uint64_t seed = 77;
    const Sector small = RollSector("S", 8, 10, 30, seed);
    const Sector large = RollSector("L", 32, 40, 70, seed);
    for (const SectorSystem& system : small.systems) {
        const SectorSystem* same = large.SystemAt(system.hex);
        ASSERT_NE(same, nullptr) << HexNumber(system.hex);
        EXPECT_EQ(same->seed, system.seed);
    }
    // Each hex of the small one that is empty at 70 % is empty at 30 % too,
    // and a smaller field keeps its hexes' answers.
    for (int column = 1; column <= 8; ++column) {
        for (int row = 1; row <= 10; ++row) {
            if (!large.SystemAt({column, row})) {
                EXPECT_EQ(small.SystemAt({column, row}), nullptr);
            }
        }
    }
    // The limits are exact: 0 % fills nothing, and 100 % fills each of the 4 x 5 = 20 hexes.
    EXPECT_TRUE(RollSector("N", 32, 40, 0, seed).systems.empty());
    EXPECT_EQ(RollSector("F", 4, 5, 100, seed).systems.size(), 20U);
}

TEST(SectorMixing, DensityIsRoughlyThePercentage) {
    // Of 1280 hexes about 640 should be filled, and the bounds allow 80 either way. The seed is
    // fixed, so the result does not vary between runs.
    const Sector sector = RollSector("D", 32, 40, 50, 5);
    EXPECT_GT(sector.systems.size(), 560U);
    EXPECT_LT(sector.systems.size(), 720U);
}

TEST(SystemSummaries, CountWhatTheSystemHolds) {
    // The star in orbit 5 counts as well as the two central ones. The two moons do not count as
    // planets, but their grades compete for the highest population: 7 beats the planet's 6, and
    // the second moon's equal 7 does not replace "Kol".
    const SystemSheet sheet = testing::SheetOf({
        "Z;;;Sonne-1;Sonne;Ha F",
        "Z;;;Sonne-2;Sonne;Ha K",
        "1;L;;Planet-1;Planet;3;keine;0%",
        "2;L;;Planet-2;Planet;6;standard;40%;5;6;Hom;4;5;6;7;Ja",
        ";;;Raumstation-1;RS;;;;;2;Mil;1;1;1;1;Ja",
        "3;L;;Gasriese-1;Gasriese;gG",
        ";;400;Begleiter-1;Mond;6;standard;40%;5;7;Kol;4;5;6;7;Ja",
        ";;500;Begleiter-2;Mond;6;standard;40%;5;7;Hom;4;5;6;7;Ja",
        "4;;;Asteroiden-1;Asteroiden",
        "5;;;Sonne-3;Sonne;Ha M",
        "6;-",
    });
    const SystemSummary summary = SummarizeSystem(sheet);
    EXPECT_EQ(summary.stars, 3);
    EXPECT_EQ(summary.planets, 2);
    EXPECT_EQ(summary.gasGiants, 1);
    EXPECT_EQ(summary.belts, 1);
    EXPECT_EQ(summary.stations, 1);
    EXPECT_EQ(summary.highestPopulation, 7); // the first moon of grade 7
    EXPECT_EQ(summary.settlement, "Kol");
    EXPECT_TRUE(summary.centralStarType);

    // A sheet without any body must give zeros and no central star type.
    const SystemSummary empty = SummarizeSystem(testing::SheetOf({}));
    EXPECT_EQ(empty.stars + empty.planets + empty.stations + empty.highestPopulation, 0);
    EXPECT_FALSE(empty.centralStarType);
}

} // namespace
} // namespace kelvoran

/*
 * Checks the dice and the random source beneath them. Chosen draws are fed to Dice through a
 * scripted source, while SeededSource runs on fixed seeds and has its exact output, range, spread
 * and repeatability tested. A change to the algorithm or to the number of draws per die therefore
 * shows up here.
 */
#include "generator/dice.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace kelvoran {
namespace {

using testing::D10;
using testing::D100;
using testing::D20;
using testing::D6;
using testing::ScriptedSource;

TEST(Dice, EachDieIsOneDrawOffsetToItsRange) {
    ScriptedSource source{D6(1), D6(6), D10(0), D10(9), D20(1), D20(20), D100(1), D100(100)};
    Dice dice(source);
    EXPECT_EQ(dice.RollD6(), 1);
    EXPECT_EQ(dice.RollD6(), 6);
    EXPECT_EQ(dice.RollD10(), 0);
    EXPECT_EQ(dice.RollD10(), 9);
    EXPECT_EQ(dice.RollD20(), 1);
    EXPECT_EQ(dice.RollD20(), 20);
    EXPECT_EQ(dice.RollD100(), 1);
    EXPECT_EQ(dice.RollD100(), 100);
    // Eight rolls must use up the eight scripted draws, so a die that drew twice would fail here.
    EXPECT_TRUE(source.AllUsed());
    EXPECT_EQ(source.Drawn(), 8);
}

// The production source must give the same numbers everywhere: these values
// pin xoshiro256** over SplitMix64 and the bounded draw.
TEST(SeededSource, IsFullySpecified) {
    SeededSource source(0);
    const std::array<std::uint64_t, 3> expected = {0x99EC5F36CB75F2B4ULL, 0xBF6E1F784956452AULL,
                                                   0x1A5F849D4933E6E0ULL};
    for (auto value : expected)
        EXPECT_EQ(source.Next(), value);

    SeededSource a(12345);
    SeededSource b(12345);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(a.Draw(100), b.Draw(100));
}

TEST(SeededSource, DrawsStayInRangeAndCoverIt) {
    SeededSource source(7);
    for (std::uint32_t n : {1U, 6U, 10U, 20U, 100U}) {
        std::set<std::uint32_t> seen;
        for (int i = 0; i < 20000; ++i) {
            const auto v = source.Draw(n);
            ASSERT_LT(v, n);
            seen.insert(v);
        }
        // Values below n fill a set of size n only if each of 0 to n - 1 came up; for n = 100 each
        // is expected about 200 times.
        EXPECT_EQ(seen.size(), n) << "n = " << n;
    }
}

TEST(SeededSource, IsRoughlyUniform) {
    // 600,000 draws of a d6: each face 100,000 times; a bias of even 1 % would
    // sit far outside this bound of about 5 standard deviations.
    SeededSource source(99);
    std::array<int, 6> counts{};
    for (int i = 0; i < 600000; ++i)
        ++counts[source.Draw(6)];
    for (int c : counts)
        EXPECT_NEAR(c, 100000, 1500);
}

TEST(SeededSource, ReseedingRepeatsTheSequence) {
    SeededSource source(1);
    const auto first = source.Draw(1000000);
    // Moves the source further on, so the match below has to come from Seed.
    source.Draw(10);
    source.Seed(1);
    EXPECT_EQ(source.Draw(1000000), first);
}

TEST(ClockSeed, TwoCallsInARowDiffer) {
    // A set drops duplicates, so 1000 entries mean that no two seeds were equal, neighbours or
    // not.
    std::set<std::uint64_t> seeds;
    for (int i = 0; i < 1000; ++i)
        seeds.insert(ClockSeed());
    EXPECT_EQ(seeds.size(), 1000U);
}

} // namespace
} // namespace kelvoran

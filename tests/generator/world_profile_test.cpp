/*
 * Checks how a world's cells are rolled, by scripting the dice and comparing the outcome with
 * values worked out by hand. The single rules come first: zone boundaries, atmosphere,
 * hydrography, climate, population and the two grade tables. RollWorldProfile is then run as a
 * whole, where atmosphere and hydrography have to be in the row before the population roll reads
 * them. The scripts therefore pin down the order and kind of the dice as well as the results. The
 * last test uses seeded dice instead and checks only how the finished cells relate to each other.
 */
#include "generator/generator.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::D10;
using testing::D100;
using testing::D20;
using testing::D6;
using testing::ScriptedDie;
using testing::ScriptedSource;

// The three boundaries of this zone are orbits 4, 5 and 6, one for each n of LifeZoneBoundary, so
// a climate case can reach each boundary row just by choosing the orbit.
const OrbitSet ZoneOf456{4, 5, 6};

// --- LifeZoneBoundary ---------------------------------------------------------

TEST(LifeZoneBoundary, CountsTheZoneFromItsHighestOrbit) {
    // boundaries holds the expected results for n = 1, 2, 3 in that order. The count starts at the
    // top, so n = 3 is the highest orbit, and a boundary the zone is too small for is 0. For
    // orbits 19, 20, 21 the 21 is passed over: n = 3 gives 20, n = 2 gives 19 and n = 1 finds
    // nothing.
    struct Case {
        const char* name;
        OrbitSet zone;
        std::array<int, 3> boundaries;
    };
    const Case cases[] = {
        {"three orbits 12..14", OrbitSet{12, 13, 14}, {12, 13, 14}},
        {"three orbits 1..3", OrbitSet{1, 2, 3}, {1, 2, 3}},
        {"two orbits 1, 2", OrbitSet{1, 2}, {0, 1, 2}},
        {"one orbit 1", OrbitSet{1}, {0, 0, 1}},
        {"empty", OrbitSet{}, {0, 0, 0}},
        {"four orbits: the lowest is no boundary", OrbitSet{3, 4, 5, 6}, {4, 5, 6}},
        {"orbit 20 is examined", OrbitSet{18, 19, 20}, {18, 19, 20}},
        {"orbits above 20 are not", OrbitSet{19, 20, 21}, {0, 19, 20}},
    };
    for (const Case& c : cases)
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(LifeZoneBoundary(n, c.zone), c.boundaries[static_cast<std::size_t>(n - 1)])
                << c.name << ", n = " << n;
}

// Every zone of up to four members among orbits 0..23 against the count of
// members from orbit 20 downwards, one orbit at a time.
TEST(LifeZoneBoundary, AgreesWithCountingOrbitByOrbit) {
    // The slow but obvious form of the rule, used as the reference. The counter starts at 4 and
    // drops by one per member, so it reaches 3 at the highest member, 2 at the next and 1 at the
    // third.
    const auto counted = [](int n, OrbitSet zone) {
        int counter = 4;
        for (int k = 20; k >= 0; --k) {
            if (zone.Contains(k))
                --counter;
            // The test runs after the decrement and on orbits without a member too. With n = 4 it
            // therefore succeeds at once with 20 when orbit 20 is not in the zone, and never when
            // it is, which ends in 0. LifeZoneBoundary has to match this odd case as well.
            if (counter == n)
                return k;
        }
        return 0;
    };
    // Each index starts at the one before it, so a combination is visited once and not in all its
    // orders. Equal indices collapse into a smaller zone, and four times -1 is the empty one. With
    // 25 values per index this makes 20475 combinations.
    for (int a = -1; a <= OrbitSet::MaxOrbit; ++a)
        for (int b = a; b <= OrbitSet::MaxOrbit; ++b)
            for (int c = b; c <= OrbitSet::MaxOrbit; ++c)
                for (int d = c; d <= OrbitSet::MaxOrbit; ++d) {
                    const OrbitSet zone{a, b, c, d}; // -1 stands for no member
                    // The range goes past the useful 1..3 on both sides: 0 asks for the fourth
                    // member, while -1, -2 and 5 can never be met with four members and must give
                    // 0. ASSERT stops at the first mismatch, as a wrong rule would otherwise
                    // report thousands.
                    for (int n = -2; n <= 5; ++n)
                        ASSERT_EQ(LifeZoneBoundary(n, zone), counted(n, zone))
                            << "n = " << n << ", orbits " << a << ' ' << b << ' ' << c << ' ' << d;
                }
}

// --- Atmosphere and hydrography -------------------------------------------------

struct ComputedCase {
    const char* name;
    int size;
    bool inZone;
    std::vector<ScriptedDie> dice; // exactly the dice the rule must draw
};

// Orbit 5 lies in ZoneOf456, orbit 9 does not.
int OrbitFor(bool inZone) {
    // Orbit 5 is also the second boundary of the zone, and orbit 9 lies above its highest orbit.
    return inZone ? 5 : 9;
}

// Runs a rule of size, orbit and life zone on the case's dice, checks that it
// drew exactly those, and returns its result.
template <typename Rule> auto RollComputed(const ComputedCase& c, Rule rule) {
    // Sheet, source and generator are new for each case, so no cell or die can carry over from the
    // case before.
    SystemSheet sheet;
    ScriptedSource source;
    for (const ScriptedDie& d : c.dice)
        source.Add(d);
    Generator gen(sheet, source);
    // The rule is passed in as a callable with a fixed argument order, which lets the atmosphere
    // and hydrography tests share this function although their results differ in type.
    const auto result = rule(gen, c.size, OrbitFor(c.inZone), ZoneOf456);
    // Catches a rule that returns the right value without drawing its die. For a case with an
    // empty dice list the script is empty from the start.
    EXPECT_TRUE(source.AllUsed());
    return result;
}

struct AtmosphereCase {
    ComputedCase input;
    const char* atmosphere;
};

TEST(RollAtmosphere, ByLifeZoneSizeAndDie) {
    // The r in the names is size + die + 1 with a die of 0..9. Size 9 with die 8 gives 18, the
    // last hostile value outside the zone, and die 9 gives 19, the first standard one. The cases
    // sit on both sides of such limits, so a limit moved by one fails here.
    const AtmosphereCase cases[] = {
        {{"size 0 in the zone, no die", 0, true, {}}, "keine"},
        {{"size 0 outside, no die", 0, false, {}}, "keine"},
        // In the life zone: r = 2 none, 3 hostile, else standard.
        {{"in zone size 1, die 0 (r 2)", 1, true, {D10(0)}}, "keine"},
        {{"in zone size 1, die 1 (r 3)", 1, true, {D10(1)}}, "lebensfeindlich"},
        {{"in zone size 1, die 2 (r 4)", 1, true, {D10(2)}}, "standard"},
        {{"in zone size 1, die 9", 1, true, {D10(9)}}, "standard"},
        {{"in zone size 2, die 0 (r 3)", 2, true, {D10(0)}}, "lebensfeindlich"},
        {{"in zone size 2, die 1 (r 4)", 2, true, {D10(1)}}, "standard"},
        {{"in zone size 3, die 0", 3, true, {D10(0)}}, "standard"},
        // Outside: r 2..5 none, 6..18 hostile, 19 and above standard.
        {{"outside size 1, die 3 (r 5)", 1, false, {D10(3)}}, "keine"},
        {{"outside size 1, die 4 (r 6)", 1, false, {D10(4)}}, "lebensfeindlich"},
        {{"outside size 4, die 0 (r 5)", 4, false, {D10(0)}}, "keine"},
        {{"outside size 4, die 1 (r 6)", 4, false, {D10(1)}}, "lebensfeindlich"},
        {{"outside size 5, die 0 (r 6)", 5, false, {D10(0)}}, "lebensfeindlich"},
        {{"outside size 8, die 9 (r 18)", 8, false, {D10(9)}}, "lebensfeindlich"},
        {{"outside size 9, die 8 (r 18)", 9, false, {D10(8)}}, "lebensfeindlich"},
        {{"outside size 9, die 9 (r 19)", 9, false, {D10(9)}}, "standard"},
        {{"outside size 10, die 7 (r 18)", 10, false, {D10(7)}}, "lebensfeindlich"},
        {{"outside size 10, die 8 (r 19)", 10, false, {D10(8)}}, "standard"},
    };
    for (const AtmosphereCase& c : cases) {
        // One EXPECT line serves the whole table, so a failure could not be told apart by its
        // line; the trace adds the name of the case.
        SCOPED_TRACE(c.input.name);
        EXPECT_EQ(RollComputed(c.input,
                               [](Generator& gen, int size, int orbit, OrbitSet zone) {
                                   return gen.RollAtmosphere(size, orbit, zone);
                               }),
                  c.atmosphere);
    }
}

struct HydrographyCase {
    ComputedCase input;
    int hydrography;
};

// Sizes 0 and 1 are settled before the zone matters, without a die. From size 2 on the zone
// decides which die is rolled: the formula in the zone, the short table outside it. Size 2 with
// die 0 comes to -20 and is raised to 0, size 10 with die 9 comes to 150 and is cut to 100.
TEST(RollHydrography, ByLifeZoneSizeAndDieClamped) {
    const HydrographyCase cases[] = {
        {{"size 0 in zone, no die", 0, true, {}}, 0},
        {{"size 0 outside, no die", 0, false, {}}, 0},
        {{"size 1 in zone, no die", 1, true, {}}, 0},
        {{"size 1 outside, no die", 1, false, {}}, 0},
        // In the life zone: (RollD10 + size - 4) x 10, clamped to 0..100.
        {{"in zone size 2, die 0 (-20)", 2, true, {D10(0)}}, 0},
        {{"in zone size 2, die 2 (0)", 2, true, {D10(2)}}, 0},
        {{"in zone size 2, die 3", 2, true, {D10(3)}}, 10},
        {{"in zone size 2, die 9", 2, true, {D10(9)}}, 70},
        {{"in zone size 10, die 0", 10, true, {D10(0)}}, 60},
        {{"in zone size 10, die 3", 10, true, {D10(3)}}, 90},
        {{"in zone size 10, die 4 (100)", 10, true, {D10(4)}}, 100},
        {{"in zone size 10, die 9 (150)", 10, true, {D10(9)}}, 100},
        // Outside: RollD6 1-3 none, 4-5 ten, 6 twenty, whatever the size.
        {{"outside size 2, d6 1", 2, false, {D6(1)}}, 0},
        {{"outside size 2, d6 3", 2, false, {D6(3)}}, 0},
        {{"outside size 2, d6 4", 2, false, {D6(4)}}, 10},
        {{"outside size 2, d6 5", 2, false, {D6(5)}}, 10},
        {{"outside size 2, d6 6", 2, false, {D6(6)}}, 20},
        {{"outside size 10, d6 6", 10, false, {D6(6)}}, 20},
    };
    for (const HydrographyCase& c : cases) {
        SCOPED_TRACE(c.input.name);
        EXPECT_EQ(RollComputed(c.input,
                               [](Generator& gen, int size, int orbit, OrbitSet zone) {
                                   return gen.RollHydrography(size, orbit, zone);
                               }),
                  c.hydrography);
    }
}

// --- Climate ------------------------------------------------------------------

// The three boundary rows, by RollD6 1..6.
constexpr std::array<std::array<int, 6>, 3> BoundaryRows = {{
    {{1, 1, 2, 2, 3, 4}}, // first boundary
    {{3, 4, 5, 5, 6, 7}}, // second boundary
    {{6, 7, 8, 8, 9, 9}}, // third boundary
}};

struct ClimateCase {
    const char* name;
    OrbitSet zone;
    int orbit;
    int boundaryRow; // 0, 1, 2: one RollD6 on that row; -1: no die
    int fixed;       // the result when no die is rolled
};

// GoogleTest finds this overload through the namespace of ClimateCase, so it has to stay in the
// same one. Without it a failing parameter would be printed as raw bytes instead of its name.
void PrintTo(const ClimateCase& c, std::ostream* os) {
    *os << c.name;
}

class RollClimateTest : public ::testing::TestWithParam<ClimateCase> {};

// An orbit equal to a boundary rolls on that boundary's row. Otherwise the climate is fixed: 9
// above the third boundary, 1 in the remaining cases, gaps in the zone included. Zone 1-2 has the
// boundaries 0, 1, 2, so orbit 1 rolls on the second row and orbit 3 gets 9. For the empty zone
// the third boundary is 0, which puts orbits from 1 upwards above it.
TEST_P(RollClimateTest, BoundaryOrbitsRollTheirRowOthersGetAFixedType) {
    const ClimateCase& c = GetParam();
    if (c.boundaryRow < 0) {
        SystemSheet sheet;
        ScriptedSource source;
        Generator gen(sheet, source);
        EXPECT_EQ(gen.RollClimate(c.orbit, c.zone), c.fixed);
        // The script is empty here, and the count makes it explicit that a fixed type costs no
        // die. An extra draw would shift the dice of all later steps.
        EXPECT_EQ(source.Drawn(), 0);
        return;
    }
    // One case covers a whole row: each face gets its own generator and a script of one die, and
    // must hit the entry at face - 1.
    for (int face = 1; face <= 6; ++face) {
        SystemSheet sheet;
        ScriptedSource source{D6(face)};
        Generator gen(sheet, source);
        EXPECT_EQ(gen.RollClimate(c.orbit, c.zone),
                  BoundaryRows[static_cast<std::size_t>(c.boundaryRow)]
                              [static_cast<std::size_t>(face - 1)])
            << "RollD6 " << face;
        EXPECT_TRUE(source.AllUsed());
    }
}

// No name generator is given, so GoogleTest numbers the cases by their position in the list.
// Inserting one in the middle renames those behind it, which matters to anyone who filters tests
// by name.
INSTANTIATE_TEST_SUITE_P(
    ZonesTheGeneratorBuilds, RollClimateTest,
    ::testing::Values(ClimateCase{"zone 4-6, orbit 1", ZoneOf456, 1, -1, 1},
                      ClimateCase{"zone 4-6, orbit 3", ZoneOf456, 3, -1, 1},
                      ClimateCase{"zone 4-6, orbit 4", ZoneOf456, 4, 0, 0},
                      ClimateCase{"zone 4-6, orbit 5", ZoneOf456, 5, 1, 0},
                      ClimateCase{"zone 4-6, orbit 6", ZoneOf456, 6, 2, 0},
                      ClimateCase{"zone 4-6, orbit 7", ZoneOf456, 7, -1, 9},
                      ClimateCase{"zone 4-6, orbit 20", ZoneOf456, 20, -1, 9},
                      ClimateCase{"zone 12-14, orbit 11", OrbitSet{12, 13, 14}, 11, -1, 1},
                      ClimateCase{"zone 12-14, orbit 12", OrbitSet{12, 13, 14}, 12, 0, 0},
                      ClimateCase{"zone 12-14, orbit 14", OrbitSet{12, 13, 14}, 14, 2, 0},
                      ClimateCase{"zone 1-2, orbit 1", OrbitSet{1, 2}, 1, 1, 0},
                      ClimateCase{"zone 1-2, orbit 2", OrbitSet{1, 2}, 2, 2, 0},
                      ClimateCase{"zone 1-2, orbit 3", OrbitSet{1, 2}, 3, -1, 9},
                      ClimateCase{"zone 1-2, orbit 20", OrbitSet{1, 2}, 20, -1, 9},
                      ClimateCase{"zone 1, orbit 1", OrbitSet{1}, 1, 2, 0},
                      ClimateCase{"zone 1, orbit 2", OrbitSet{1}, 2, -1, 9},
                      ClimateCase{"empty zone, orbit 1", OrbitSet{}, 1, -1, 9},
                      ClimateCase{"empty zone, orbit 20", OrbitSet{}, 20, -1, 9}));

// Input the generator never builds: the result must still come without
// failure and with at most one die.
INSTANTIATE_TEST_SUITE_P(
    OtherInput, RollClimateTest,
    ::testing::Values(
        ClimateCase{"zone 4-6, orbit 0 lies below it", ZoneOf456, 0, -1, 1},
        ClimateCase{"empty zone, orbit 0 meets all three empty boundaries", OrbitSet{}, 0, 2, 0},
        ClimateCase{"zone 1-2, orbit 0 meets the empty first boundary", OrbitSet{1, 2}, 0, 0, 0},
        ClimateCase{"zone 3 and 7, orbit 5 in the gap", OrbitSet{3, 7}, 5, -1, 1},
        ClimateCase{"zone 3 and 7, orbit 3", OrbitSet{3, 7}, 3, 1, 0},
        ClimateCase{"zone 3 and 7, orbit 7", OrbitSet{3, 7}, 7, 2, 0},
        ClimateCase{"zone 5 alone, orbit 2 below it", OrbitSet{5}, 2, -1, 1},
        ClimateCase{"zone 3-6, orbit 3 below the first boundary", OrbitSet{3, 4, 5, 6}, 3, -1, 1}));

// --- Population -----------------------------------------------------------------

// A world row of its own, with the cells RollPopulation reads already written.
class RollPopulationTest : public ::testing::Test {
protected:
    static constexpr int Row = 1;

    // RollPopulation receives the row and not the two values, so they must be in the sheet before
    // the call. Hydrography has to be a bare number at that point: "50%" counts as 0 and brings
    // the penalty for a dry world.
    int Roll(bool moon, const char* atmosphere, const char* hydrography, bool inZone) {
        sheet.SetCellText(atmosphere, colAtmosphere, Row);
        sheet.SetCellText(hydrography, colHydrography, Row);
        return gen.RollPopulation(moon, Row, OrbitFor(inZone), ZoneOf456);
    }
    std::string Settlement() const { return std::string(sheet.CellText(colSettlement, Row)); }

    SystemSheet sheet;
    ScriptedSource source;
    // Declared last because members are built in order of declaration and the generator is handed
    // the other two. It works on these very objects: dice added and cells written after its
    // construction take effect.
    Generator gen{sheet, source};
};

// d20 is the face shown by the single die. These cases stay clear of the outpost range, which
// would need two more dice.
struct PopulationCase {
    const char* name;
    bool moon;
    const char* atmosphere;
    const char* hydrography;
    bool inZone;
    int d20;
    int grade;
    const char* settlement;
};

// The penalties are 2 for a moon, 2 for hydrography 0 or 100, 6 outside the zone and 6 for an
// atmosphere other than the exact text "standard". Together they make 16, so die 18 leaves m = 2
// and grade 4. The atmosphere alone decides between "Hom" and "Bio", even where other penalties
// apply.
TEST_F(RollPopulationTest, ModifiersAndTableRows) {
    const PopulationCase cases[] = {
        // No penalty: m is the die, grades 3..10, always "Hom".
        {"planet in zone, m 1", false, "standard", "50", true, 1, 3, "Hom"},
        {"planet in zone, m 2", false, "standard", "50", true, 2, 4, "Hom"},
        {"planet in zone, m 3", false, "standard", "50", true, 3, 4, "Hom"},
        {"planet in zone, m 4", false, "standard", "50", true, 4, 5, "Hom"},
        {"planet in zone, m 8", false, "standard", "50", true, 8, 5, "Hom"},
        {"planet in zone, m 9", false, "standard", "50", true, 9, 6, "Hom"},
        {"planet in zone, m 12", false, "standard", "50", true, 12, 6, "Hom"},
        {"planet in zone, m 13", false, "standard", "50", true, 13, 7, "Hom"},
        {"planet in zone, m 16", false, "standard", "50", true, 16, 7, "Hom"},
        {"planet in zone, m 17", false, "standard", "50", true, 17, 8, "Hom"},
        {"planet in zone, m 18", false, "standard", "50", true, 18, 8, "Hom"},
        {"planet in zone, m 19", false, "standard", "50", true, 19, 9, "Hom"},
        {"planet in zone, m 20", false, "standard", "50", true, 20, 10, "Hom"},
        // Every penalty at once: m = die - 16.
        {"moon, all penalties, die 1 (m -15)", true, "keine", "0", false, 1, 0, ""},
        {"moon, all penalties, die 12 (m -4)", true, "keine", "0", false, 12, 0, ""},
        {"moon, all penalties, die 16 (m 0)", true, "keine", "0", false, 16, 2, "Bio"},
        {"moon, all penalties, die 17 (m 1)", true, "keine", "0", false, 17, 3, "Bio"},
        {"moon, all penalties, die 18 (m 2)", true, "keine", "0", false, 18, 4, "Bio"},
        {"moon, all penalties, die 19 (m 3)", true, "keine", "0", false, 19, 4, "Bio"},
        {"moon, all penalties, die 20 (m 4)", true, "keine", "0", false, 20, 5, "Bio"},
        // Each penalty alone. A penalty of 2 at die 3: m 1 gives 3 where m 3 gives 4;
        // a penalty of 6 at die 9: m 3 gives 4 where m 9 gives 6.
        {"moon penalty 2", true, "standard", "50", true, 3, 3, "Hom"},
        {"hydrography 0 penalty 2", false, "standard", "0", true, 3, 3, "Hom"},
        {"hydrography 100 penalty 2", false, "standard", "100", true, 3, 3, "Hom"},
        {"hydrography 10 no penalty", false, "standard", "10", true, 3, 4, "Hom"},
        {"hydrography 90 no penalty", false, "standard", "90", true, 3, 4, "Hom"},
        {"hydrography with % reads 0", false, "standard", "50%", true, 3, 3, "Hom"},
        {"outside the zone penalty 6", false, "standard", "50", false, 9, 4, "Hom"},
        {"hostile atmosphere penalty 6", false, "lebensfeindlich", "50", true, 9, 4, "Bio"},
        {"no atmosphere penalty 6", false, "keine", "50", true, 9, 4, "Bio"},
        {"empty atmosphere is not standard", false, "", "50", true, 9, 4, "Bio"},
        {"\"Standard\" is not standard", false, "Standard", "50", true, 9, 4, "Bio"},
    };
    for (const PopulationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is reused by all cases, and the old text shows that the cell is really
        // rewritten. For the two cases of grade 0 it must end up empty, so leaving it alone is not
        // enough.
        sheet.SetCellText("stale", colSettlement, Row);
        source.Add(D20(c.d20));
        EXPECT_EQ(Roll(c.moon, c.atmosphere, c.hydrography, c.inZone), c.grade);
        EXPECT_EQ(Settlement(), c.settlement);
        // Checked inside the loop because the source lives as long as the fixture: an undrawn die
        // is reported with the case that left it.
        EXPECT_TRUE(source.AllUsed());
    }
}

struct OutpostCase {
    const char* name;
    int kindDie;  // zero-based RollD10
    int gradeDie; // zero-based RollD10; the grade roll is this + 1
    const char* settlement;
    int grade;
};

// An outpost takes three dice in this order: population, kind, grade. The kind replaces the "Hom"
// or "Bio" chosen before. In the cases shown, 0 and 1 give "Mil", 2 and 3 "For", 4 and 6 "Han", 7
// and 9 "Min", and the grade follows from the third die together with the kind.
TEST_F(RollPopulationTest, OutpostsRollKindThenGrade) {
    const OutpostCase cases[] = {
        {"kind 0, grade roll 1", 0, 0, "Mil", 1},  {"kind 1, grade roll 10", 1, 9, "Mil", 3},
        {"kind 2, grade roll 9", 2, 8, "For", 1},  {"kind 3, grade roll 10", 3, 9, "For", 2},
        {"kind 4, grade roll 10", 4, 9, "Han", 4}, {"kind 6, grade roll 5", 6, 4, "Han", 2},
        {"kind 7, grade roll 8", 7, 7, "Min", 2},  {"kind 9, grade roll 7", 9, 6, "Min", 1},
    };
    // m from -3 to -1 gives an outpost, even where "Hom" was written first.
    const struct {
        const char* name;
        const char* atmosphere;
        int d20;
    } edges[] = {{"m -3 (Bio first)", "keine", 13},
                 {"m -1 (Bio first)", "keine", 15},
                 {"m -2 (Hom first)", "standard", 8}};
    // -3 and -1 are the two ends of the outpost range. One step further the test above takes over,
    // with m = -4 for an uninhabited world and m = 0 for grade 2. Running each kind on each edge
    // shows that neither m nor the atmosphere influences the outpost's result.
    for (const auto& edge : edges) {
        for (const OutpostCase& c : cases) {
            SCOPED_TRACE(std::string(edge.name) + ", " + c.name);
            // Moon outside the zone, hydrography 0: m = die - 16 for "keine",
            // die - 10 for "standard".
            source.Add({D20(edge.d20), D10(c.kindDie), D10(c.gradeDie)});
            EXPECT_EQ(Roll(true, edge.atmosphere, "0", false), c.grade);
            EXPECT_EQ(Settlement(), c.settlement);
            EXPECT_TRUE(source.AllUsed());
        }
    }
}

// The roll is counted from 1 here, unlike the zero-based die in OutpostCase: a die of 9 arrives as
// roll 10. "Han" is the only kind that reaches grade 4, a limit the seeded test at the end relies
// on.
TEST(OutpostGrade, EveryRollOfEveryKind) {
    struct Case {
        const char* settlement;
        std::array<int, 10> grades; // for rolls 1..10
    };
    const Case cases[] = {
        {"Mil", {1, 1, 1, 1, 1, 1, 1, 2, 2, 3}},
        {"For", {1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
        {"Han", {1, 1, 1, 1, 2, 2, 2, 3, 3, 4}},
        {"Min", {1, 1, 1, 1, 1, 1, 1, 2, 2, 3}},
    };
    for (const Case& c : cases)
        for (int roll = 1; roll <= 10; ++roll)
            EXPECT_EQ(OutpostGrade(c.settlement, roll),
                      c.grades[static_cast<std::size_t>(roll - 1)])
                << c.settlement << " roll " << roll;
}

// The modifier rises by 10 with every second grade from 4 on, and is 0 below. Grade 7 gives (7 / 2
// - 1) x 10 = 20 with the division rounded down.
TEST(StationModifier, ByPopulationGrade) {
    const std::array<int, 11> modifiers = {0, 0, 0, 0, 10, 10, 20, 20, 30, 30, 40};
    for (int grade = 0; grade <= 10; ++grade)
        EXPECT_EQ(StationModifier(grade), modifiers[static_cast<std::size_t>(grade)])
            << "grade " << grade;
}

// --- The whole sequence for one world ------------------------------------------

class RollWorldProfileTest : public ::testing::Test {
protected:
    static constexpr int Row = 1;

    std::string Cell(int column) const { return std::string(sheet.CellText(column, Row)); }

    SystemSheet sheet;
    ScriptedSource source;
    Generator gen{sheet, source};
};

// With standard atmosphere, hydrography 60, orbit 5 in the zone and no moon, there is no penalty,
// so the die of 20 counts in full and gives the highest grade.
TEST_F(RollWorldProfileTest, PopulatedWorldInTheZoneGetsEveryCell) {
    // The size is supplied twice, in the cell and as an argument, and the two must agree. The
    // check on colSize below shows that the profile leaves the cell as the caller wrote it.
    sheet.SetCellInt(5, colSize, Row);
    // The order of the list is the order of the steps. Justice and crime both use a die of twenty
    // and would not be told apart by its kind, so they get opposite faces: swapped steps would
    // give 10 and 1 instead of 1 and 10.
    source.Add({
        D10(5),  // atmosphere: r = 11, standard
        D10(5),  // hydrography: (5 + 5 - 4) x 10 = 60
        D6(3),   // climate on the second boundary (orbit 5): 5
        D20(20), // population: m 20, grade 10, "Hom"
        D20(1),  // justice 1
        D20(20), // crime 10
        D6(2),   // service: 2 + 4 - 4 = 2
        D6(2),   // availability: 2 + 4 + 4 = 10
                 // data grid: grade 10 needs no die
    });
    gen.RollWorldProfile(false, 5, 5, ZoneOf456, Row);
    EXPECT_TRUE(source.AllUsed());
    EXPECT_EQ(Cell(colSize), "5");
    EXPECT_EQ(Cell(colAtmosphere), "standard");
    EXPECT_EQ(Cell(colHydrography), "60"); // the caller appends "%"
    EXPECT_EQ(Cell(colClimate), "5");
    EXPECT_EQ(Cell(colPopulation), "10");
    EXPECT_EQ(Cell(colSettlement), "Hom");
    EXPECT_EQ(Cell(colJustice), "1");
    EXPECT_EQ(Cell(colCrime), "10");
    EXPECT_EQ(Cell(colService), "2");
    EXPECT_EQ(Cell(colAvailability), "10");
    EXPECT_EQ(Cell(colDataGrid), "Ja");
}

// Size 0 settles atmosphere and hydrography without dice, and "keine" rules out a climate. The die
// of 12 is the highest that still leaves this moon uninhabited, since 13 would give m = -3 and an
// outpost.
TEST_F(RollWorldProfileTest, UninhabitedMoonRollsOnlyThePopulation) {
    sheet.SetCellInt(0, colSize, Row);
    source.Add(D20(12)); // m = 12 - 6 - 6 - 2 - 2 = -4: grade 0
    gen.RollWorldProfile(true, 0, 9, ZoneOf456, Row);
    EXPECT_TRUE(source.AllUsed());
    EXPECT_EQ(Cell(colAtmosphere), "keine");
    EXPECT_EQ(Cell(colHydrography), "0");
    // Grade 0 is stored as an empty cell and not as "0". Code reading the sheet can thus recognise
    // an uninhabited world by the empty population cell, as the seeded test does.
    for (int column : {colClimate, colPopulation, colSettlement, colJustice, colCrime, colService,
                       colAvailability, colDataGrid})
        EXPECT_EQ(Cell(column), "") << "column " << column;
}

// Climate depends on a standard atmosphere, the ratings on a population, so this world has the
// second without the first. The two outpost dice come directly after the population die and before
// justice.
TEST_F(RollWorldProfileTest, OutpostOnAHostileWorldHasNoClimateButItsRatings) {
    sheet.SetCellInt(6, colSize, Row);
    source.Add({
        D10(5),  // atmosphere outside the zone: r = 12, hostile; no climate die
        D6(4),   // hydrography outside: 10, no penalty
        D20(11), // population: m = 11 - 6 - 6 = -1, an outpost
        D10(0),  // kind "Mil"
        D10(0),  // grade roll 1: grade 1
        D20(4),  // justice 1
        D20(5),  // crime 2
        D6(1),   // service: 1 + 4 (Mil; the grade adds nothing) = 5
        D6(6),   // availability: 6 + 4 = 10
        D100(61) // data grid of grade 1: above 60, none
    });
    gen.RollWorldProfile(false, 6, 9, ZoneOf456, Row);
    EXPECT_TRUE(source.AllUsed());
    EXPECT_EQ(Cell(colAtmosphere), "lebensfeindlich");
    EXPECT_EQ(Cell(colHydrography), "10");
    EXPECT_EQ(Cell(colClimate), "");
    EXPECT_EQ(Cell(colPopulation), "1");
    EXPECT_EQ(Cell(colSettlement), "Mil");
    EXPECT_EQ(Cell(colJustice), "1");
    EXPECT_EQ(Cell(colCrime), "2");
    EXPECT_EQ(Cell(colService), "5");
    EXPECT_EQ(Cell(colAvailability), "10");
    // The die for the data grid is drawn even though it yields nothing, which is why it has to be
    // in the script. Only the empty cell shows the outcome.
    EXPECT_EQ(Cell(colDataGrid), "");
}

// Whatever the dice, a finished profile is consistent in itself: this holds for
// every seed, sizes 0..10, every orbit and every zone the generator builds.
TEST(RollWorldProfile, ProfilesAreConsistentForEverySeed) {
    // These are the empty zone, one and two orbits at the inner edge, and two full zones of three.
    // They cover boundaries that are all missing, partly missing and all present.
    const OrbitSet zones[] = {OrbitSet{}, OrbitSet{1}, OrbitSet{1, 2}, OrbitSet{4, 5, 6},
                              OrbitSet{12, 13, 14}};
    const std::set<std::string> atmospheres = {"keine", "lebensfeindlich", "standard"};
    const std::set<std::string> outposts = {"Mil", "For", "Han", "Min"};
    SeededSource source;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        // Seeded once per sheet and not per world, so the 55 worlds of a seed share one run of
        // dice. To reproduce a failure, the worlds before it have to be rolled as well.
        source.Seed(seed);
        SystemSheet sheet;
        Generator gen(sheet, source);
        int row = 1;
        for (const OrbitSet& zone : zones) {
            for (int size = 0; size <= 10; ++size) {
                // Runs through orbits 1..20, each used by 15 of the 300 seeds. Seed 19 gives orbit
                // 20 and seed 20 starts again at 1.
                const int orbit = 1 + static_cast<int>(seed % 20);
                // Odd sizes are moons and even ones planets, which brings in the moon penalty
                // without another loop.
                const bool moon = size % 2 == 1;
                sheet.SetCellInt(size, colSize, row);
                gen.RollWorldProfile(moon, size, orbit, zone, row);

                SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(size));
                const std::string atmosphere(sheet.CellText(colAtmosphere, row));
                ASSERT_TRUE(atmospheres.count(atmosphere)) << atmosphere;
                const int hydrography = sheet.CellInt(colHydrography, row);
                // Comparing the text with the number read from it rejects anything but a plain
                // integer. Text such as "60%" would be read as 0 and would pass the range check
                // below unnoticed.
                ASSERT_EQ(sheet.CellText(colHydrography, row), std::to_string(hydrography));
                ASSERT_TRUE(hydrography >= 0 && hydrography <= 100 && hydrography % 10 == 0);
                if (size <= 1) {
                    ASSERT_EQ(hydrography, 0);
                }
                // Outside the zone the highest entry of the table is 20, whatever the size.
                if (!zone.Contains(orbit)) {
                    ASSERT_LE(hydrography, 20);
                }
                // Climate and standard atmosphere go together in both directions: a world with one
                // must have the other, and a world without it must have an empty cell.
                if (atmosphere == "standard") {
                    const int climate = sheet.CellInt(colClimate, row);
                    ASSERT_TRUE(climate >= 1 && climate <= 9) << climate;
                } else {
                    ASSERT_EQ(sheet.CellText(colClimate, row), "");
                }

                const std::string population(sheet.CellText(colPopulation, row));
                const std::string settlement(sheet.CellText(colSettlement, row));
                const int grade = sheet.CellInt(colPopulation, row);
                if (population.empty()) {
                    ASSERT_EQ(settlement, "");
                } else {
                    ASSERT_TRUE(grade >= 1 && grade <= 10) << population;
                    // Outposts are held to the highest grade OutpostGrade can give. A settlement
                    // that is not an outpost must match the atmosphere, so a "Hom" on a hostile
                    // world fails here.
                    if (outposts.count(settlement)) {
                        ASSERT_LE(grade, 4);
                    } else {
                        ASSERT_EQ(settlement, atmosphere == "standard" ? "Hom" : "Bio");
                    }
                }
                // The four ratings stand or fall with the population: all empty without one, all
                // within 1..10 with one, even after the grade and settlement modifiers.
                for (int column : {colJustice, colCrime, colService, colAvailability}) {
                    if (population.empty()) {
                        ASSERT_EQ(sheet.CellText(column, row), "") << "column " << column;
                    } else {
                        const int rating = sheet.CellInt(column, row);
                        ASSERT_TRUE(rating >= 1 && rating <= 10) << "column " << column;
                    }
                }
                const std::string dataGrid(sheet.CellText(colDataGrid, row));
                // A data grid needs a population, and from grade 3 on it is certain. For grades 1
                // and 2 both outcomes are allowed, since a die decides.
                ASSERT_TRUE(dataGrid.empty() || (dataGrid == "Ja" && grade > 0)) << dataGrid;
                if (grade >= 3) {
                    ASSERT_EQ(dataGrid, "Ja");
                }
                // Nothing else in the loops changes row, so this call has to move it on; otherwise
                // the next world would be rolled over the cells of this one.
                sheet.NextRow(row);
            }
        }
    }
}

} // namespace
} // namespace kelvoran

/*
 * Checks how satellites are placed around a parent body: their number, their distance, whether
 * they become moons or rings, and whether a station follows. The tests script the dice, call
 * GenerateSatellites and compare the sheet, the cursor and the counters. The order of the dice is
 * part of what is checked: the D100s for the distance bands of the whole batch come first, then
 * for each satellite a D6 for its kind, the size and profile dice of a moon, and a D100 for its
 * station. The cursor is advanced by the call and names the next free row.
 */
#include "generator/generator.h"
#include "tests/support/generator_scripts.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::BandFirst;
using testing::D10;
using testing::D100;
using testing::D20;
using testing::D6;
using testing::ScriptBareRing;
using testing::ScriptBarrenProfile;
using testing::ScriptedSource;
using testing::ScriptStation;

// Sheet, source and cursor are shared within a test, so a second call continues below the rows of
// the first. GoogleTest builds a new fixture for each test, which resets them.
class SatellitesTest : public ::testing::Test {
protected:
    // Unused dice fail the test here, so a roll that the generator skips is noticed even when the
    // cells come out right.
    void TearDown() override { EXPECT_TRUE(source.AllUsed()) << source.Remaining() << " left"; }

    SystemSheet sheet;
    ScriptedSource source;
    // Members are initialised in order of declaration, so gen must stay below the sheet and the
    // source it is built from.
    Generator gen{sheet, source};
    int cursor = 1;
};

TEST_F(SatellitesTest, CountBelowOneWritesNothingAndDrawsNoDie) {
    // Kinds 1 and 5 are planets of that size, 11 and 13 the smallest and the largest gas giant.
    for (int kind : {1, 5, 11, 13})
        for (int count : {0, -1}) {
            gen.GenerateSatellites(kind, count, 4, OrbitSet{}, cursor);
            EXPECT_EQ(cursor, 1) << "kind " << kind << " count " << count;
            // An untouched sheet counts two rows: row 0 and the empty row 1 at the cursor.
            EXPECT_EQ(sheet.RowCount(), 2);
            EXPECT_EQ(gen.Counters().CompanionCounter, 0);
            EXPECT_EQ(source.Drawn(), 0);
        }
}

TEST_F(SatellitesTest, ParentKindOutsideTheDistanceTableWritesNothing) {
    // The table covers kinds 1 to 13, so 0 and 14 lie just outside it. The kind has to be checked
    // before the first draw, because no die is scripted here.
    for (int kind : {0, -1, 14})
        gen.GenerateSatellites(kind, 3, 4, OrbitSet{}, cursor);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(source.Drawn(), 0);
}

TEST_F(SatellitesTest, GreatGasGiantPlacesTwelveSatellitesInDistinctBandsNearestFirst) {
    // Bands drawn: 13, 0, 7, (7 again), (13 again), 3, 12, 1, 9, 5, 11, 2,
    // (1 again), 8, 10; bands 4 and 6 stay free.
    for (int roll : {100, 1, 52, 58, 94, 30, 87, 16, 66, 44, 86, 17, 9, 65, 73})
        source.Add(D100(roll));
    // The ring dice follow after all 15 band dice, since the distances must be known and sorted
    // before the first row is written. Begleiter-1 is therefore the nearest satellite, not the
    // first one rolled, which landed in band 13 at 18000.
    for (int i = 0; i < 12; ++i)
        ScriptBareRing(source);

    gen.GenerateSatellites(13, 12, 9, OrbitSet{}, cursor);

    // The distances of kind 13 without the free bands 4 and 6. Band 6 would be 1600, the value
    // that roll 45 gives in the distance cases below.
    const std::vector<int> expected = {180,  200,  240,  300,  800,   1800,
                                       2400, 3000, 4500, 6000, 12000, 18000};
    // Stops here on a wrong count, as the loop below relies on twelve written rows.
    ASSERT_EQ(cursor, 13);
    EXPECT_EQ(sheet.RowCount(), 14);
    for (int i = 0; i < 12; ++i) {
        const int row = 1 + i;
        EXPECT_EQ(sheet.CellInt(colCompanion, row), expected[static_cast<std::size_t>(i)])
            << "satellite " << i + 1;
        EXPECT_EQ(sheet.CellText(colName, row), "Begleiter-" + std::to_string(i + 1));
        EXPECT_EQ(sheet.CellText(colType, row), "Ring");
    }
    EXPECT_EQ(gen.Counters().CompanionCounter, 12);
}

struct DistanceCase {
    int parentKind;
    int roll;
    int distance;
};

// GoogleTest finds this overload by the argument's type and prints readable values for a failing
// case. It must stay in the same namespace as the struct.
void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << "kind " << c.parentKind << " roll " << c.roll;
}

class DistanceTableTest : public SatellitesTest,
                          public ::testing::WithParamInterface<DistanceCase> {};

// With a single satellite there is neither a repeated band nor any sorting, so the cell depends on
// the roll and the parent kind alone.
TEST_P(DistanceTableTest, BandSelectsTheDistanceOfTheParentKindsRow) {
    const auto& c = GetParam();
    source.Add(D100(c.roll));
    ScriptBareRing(source);
    gen.GenerateSatellites(c.parentKind, 1, 3, OrbitSet{}, cursor);
    EXPECT_EQ(sheet.CellText(colCompanion, 1), std::to_string(c.distance));
}

// Several rolls lie at the edge of a band. For kind 1, rolls 1 and 8 both give 2, while 9 already
// belongs to the next band and gives 3.
INSTANTIATE_TEST_SUITE_P(Rows, DistanceTableTest,
                         ::testing::Values(DistanceCase{1, 1, 2}, DistanceCase{1, 8, 2},
                                           DistanceCase{1, 9, 3}, DistanceCase{1, 100, 40},
                                           DistanceCase{3, 58, 30}, DistanceCase{7, 59, 105},
                                           DistanceCase{10, 52, 100}, DistanceCase{10, 94, 400},
                                           DistanceCase{11, 31, 100}, DistanceCase{11, 93, 4000},
                                           DistanceCase{12, 38, 400}, DistanceCase{12, 100, 12000},
                                           DistanceCase{13, 45, 1600}, DistanceCase{13, 23, 240}));

TEST_F(SatellitesTest, ThreeSatellitesOfAPlanetAreSortedByDistance) {
    // The values also tell numeric order from text order: sorted as text, "120" would come before
    // "24" and "6".
    for (int roll : {94, 8, 45}) // 120, 6, 24 for a planet of size 3
        source.Add(D100(roll));
    for (int i = 0; i < 3; ++i)
        ScriptBareRing(source);
    gen.GenerateSatellites(3, 3, 2, OrbitSet{}, cursor);
    EXPECT_EQ(sheet.CellText(colCompanion, 1), "6");
    EXPECT_EQ(sheet.CellText(colCompanion, 2), "24");
    EXPECT_EQ(sheet.CellText(colCompanion, 3), "120");
}

struct MoonSizeCase {
    int parentKind;
    // The die is stored with its number of sides because a parent of kind 13 rolls a D6 for the
    // moon's size, the other kinds a D10.
    testing::ScriptedDie sizeDie;
    int size;
};

void PrintTo(const MoonSizeCase& c, std::ostream* os) {
    *os << "kind " << c.parentKind << " die d" << c.sizeDie.sides << "=" << c.sizeDie.draw
        << " size " << c.size;
}

class MoonSizeTest : public SatellitesTest, public ::testing::WithParamInterface<MoonSizeCase> {};

TEST_P(MoonSizeTest, SizeFollowsTheParentKindAndNeverGoesBelowZero) {
    const auto& c = GetParam();
    source.Add({D100(50), D6(4), c.sizeDie}); // band, moon
    // The size goes into the script as well, so the profile dice have to match the clamped size
    // and not the raw result of the roll.
    ScriptBarrenProfile(source, c.size);
    source.Add(D100(1)); // no station
    gen.GenerateSatellites(c.parentKind, 1, 15, OrbitSet{}, cursor);

    EXPECT_EQ(sheet.CellText(colType, 1), "Mond");
    EXPECT_EQ(sheet.CellText(colSize, 1), std::to_string(c.size));
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "");
    EXPECT_EQ(sheet.CellText(colLifeZone, 1), "");
    EXPECT_NE(sheet.CellText(colAtmosphere, 1), "");
    EXPECT_EQ(sheet.CellText(colHydrography, 1), "0%");
    // An unpopulated moon leaves these cells empty; a written "0" would fail.
    for (int col : {colClimate, colPopulation, colSettlement, colJustice, colCrime, colService,
                    colAvailability, colDataGrid})
        EXPECT_EQ(sheet.CellText(col, 1), "") << "column " << col;
    EXPECT_EQ(cursor, 2);
}

// D10 faces are zero-based. For parent kind 5, face 3 gives 5 - 3 - 1 = 1, and face 9 gives -5,
// which is held at 0. For kind 13, face 6 gives 2 x 6 - 2 = 10.
INSTANTIATE_TEST_SUITE_P(
    ByParent, MoonSizeTest,
    ::testing::Values(
        // planet of size s: s - RollD10 - 1
        MoonSizeCase{1, D10(0), 0}, MoonSizeCase{5, D10(0), 4}, MoonSizeCase{5, D10(3), 1},
        MoonSizeCase{5, D10(9), 0}, MoonSizeCase{10, D10(0), 9}, MoonSizeCase{10, D10(9), 0},
        // "kG": RollD10 - 3
        MoonSizeCase{11, D10(2), 0}, MoonSizeCase{11, D10(4), 1}, MoonSizeCase{11, D10(9), 6},
        // "mG": RollD10 - 1
        MoonSizeCase{12, D10(0), 0}, MoonSizeCase{12, D10(9), 8},
        // "gG": one die doubled, minus 2
        MoonSizeCase{13, D6(1), 0}, MoonSizeCase{13, D6(4), 6}, MoonSizeCase{13, D6(6), 10}));

// A moon of size 8 (a planet of size 9 as parent, RollD10 0) in orbit 3 of the
// life zone 1, 2, 3: "standard" atmosphere, hydrography 50, climate on the
// third boundary; the population roll sees the bare 50, so the grade is the
// die minus 2 for the moon alone.
void ScriptPopulatedMoon(ScriptedSource& source, int populationD20) {
    source.Add({D10(0),                          // size 9 - 0 - 1 = 8
                D10(0),                          // atmosphere: 9, "standard"
                D10(1),                          // hydrography (1 + 8 - 4) x 10 = 50
                D6(1),                           // climate, third boundary: 6
                D20(populationD20),              // population
                D20(20), D20(1), D6(2), D6(6)}); // justice, crime, service, availability
}

// The orbit and the set belong together: orbit 3 is the set's third entry, and the climate of 6 in
// the scripted moon depends on that.
constexpr int LifeZoneOrbit = 3;
const OrbitSet InnerLifeZone{1, 2, 3};

TEST_F(SatellitesTest, PopulatedMoonRollsItsWholeProfileThenItsStation) {
    source.Add({D100(50), D6(1)});  // band 6, moon
    ScriptPopulatedMoon(source, 3); // m = 3 - 2 = 1: grade 3, data grid without a die
    source.Add(D100(91));           // station: 91 + 0 > 90
    ScriptStation(source);

    gen.GenerateSatellites(9, 1, LifeZoneOrbit, InnerLifeZone, cursor);

    // Column by column: D20 20 gives justice 10 and D20 1 gives crime 1. Grade 3 takes 2 off both
    // D6 rolls, so service is 2 - 2 = 0, raised to 1, and availability is 6 - 2 = 4. The orbit and
    // life zone cells stay empty although the parent lies in the zone.
    const std::vector<std::string> moon = {"",         "",    "72", "Begleiter-1", "Mond", "8",
                                           "standard", "50%", "6",  "3",           "Hom",  "10",
                                           "1",        "1",   "4",  "Ja"};
    for (int col = 0; col < ColumnCount; ++col)
        EXPECT_EQ(sheet.CellText(col, 1), moon[static_cast<std::size_t>(col)]) << "column " << col;
    EXPECT_EQ(sheet.CellText(colName, 2), "Raumstation-1");
    EXPECT_EQ(sheet.CellText(colType, 2), "RS");
    EXPECT_EQ(cursor, 3);
    // Row 0, the moon, its station and the empty row at the cursor.
    EXPECT_EQ(sheet.RowCount(), 4);
}

struct MoonStationCase {
    bool populated; // grade 8 (modifier 30) or grade 0
    int stationRoll;
    bool station;
};

void PrintTo(const MoonStationCase& c, std::ostream* os) {
    *os << (c.populated ? "grade 8" : "unpopulated") << " roll " << c.stationRoll;
}

class MoonStationTest : public SatellitesTest,
                        public ::testing::WithParamInterface<MoonStationCase> {};

TEST_P(MoonStationTest, StationRollCountsTheMoonsOwnGrade) {
    const auto& c = GetParam();
    source.Add({D100(50), D6(2)});
    if (c.populated) {
        ScriptPopulatedMoon(source, 20); // m = 18: grade 8, data grid without a die
    } else {
        source.Add(D10(9)); // size 9 - 9 - 1 < 0: 0
        ScriptBarrenProfile(source, 0);
    }
    source.Add(D100(c.stationRoll));
    if (c.station)
        ScriptStation(source);
    // The unpopulated case also gets an empty life zone, so its moon differs from the populated
    // one in both size and zone.
    gen.GenerateSatellites(9, 1, LifeZoneOrbit, c.populated ? InnerLifeZone : OrbitSet{}, cursor);

    EXPECT_EQ(sheet.CellText(colPopulation, 1), c.populated ? "8" : "");
    EXPECT_EQ(cursor, c.station ? 3 : 2);
    // Without a station, row 2 is the empty trailing row, so its type reads as empty text.
    EXPECT_EQ(sheet.CellText(colType, 2), c.station ? "RS" : "");
    EXPECT_EQ(gen.Counters().StationCounter, c.station ? 1 : 0);
}

// A station needs roll plus modifier above 90. Grade 8 adds 30, so 60 reaches exactly 90 and
// fails, while 61 gives 91 and passes.
INSTANTIATE_TEST_SUITE_P(Thresholds, MoonStationTest,
                         ::testing::Values(MoonStationCase{false, 90, false},
                                           MoonStationCase{false, 91, true},
                                           MoonStationCase{true, 60, false},
                                           MoonStationCase{true, 61, true}));

struct RingCase {
    int kindFace;
    int stationRoll;
    bool station;
};

void PrintTo(const RingCase& c, std::ostream* os) {
    *os << "kind die " << c.kindFace << " station roll " << c.stationRoll;
}

class RingTest : public SatellitesTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingTest, RingFillsThreeCellsAndMayHaveAStation) {
    const auto& c = GetParam();
    source.Add({D100(100), D6(c.kindFace), D100(c.stationRoll)});
    if (c.station)
        ScriptStation(source, 0); // v = 1: a ring's row has no orbit, so no 2 is added
    // The parent's orbit 6 is in the life zone on purpose: a ring must still leave its profile
    // cells empty.
    gen.GenerateSatellites(12, 1, 6, OrbitSet{6}, cursor);

    for (int col = 0; col < ColumnCount; ++col) {
        const std::string expected = col == colCompanion ? "12000"
                                     : col == colName    ? "Begleiter-1"
                                     : col == colType    ? "Ring"
                                                         : "";
        EXPECT_EQ(sheet.CellText(col, 1), expected) << "column " << col;
    }
    EXPECT_EQ(cursor, c.station ? 3 : 2);
    // Settlement die 0 gives v = 1 and thus "Mil". With the 2 added below a belt it would be v = 3
    // and "For".
    EXPECT_EQ(sheet.CellText(colSettlement, 2), c.station ? "Mil" : "");
}

// A ring's station needs a roll above 40 with no modifier, hence the pair 40 and 41.
INSTANTIATE_TEST_SUITE_P(KindAndStation, RingTest,
                         ::testing::Values(RingCase{5, 40, false}, RingCase{6, 41, true},
                                           RingCase{5, 100, true}));

TEST_F(SatellitesTest, NumberingGoesOnAcrossStationsAndParents) {
    source.Add({D100(1), D100(9)}); // first parent, two rings
    source.Add({D6(6), D100(41)});  // ring with a station
    ScriptStation(source);
    ScriptBareRing(source);
    // Both band dice are drawn before the first ring's kind die. The station is written directly
    // below its own ring, so the second ring moves down to row 3.
    gen.GenerateSatellites(4, 2, 5, OrbitSet{}, cursor);
    source.Add(D100(30)); // second parent, one ring
    ScriptBareRing(source);
    gen.GenerateSatellites(11, 1, 7, OrbitSet{}, cursor);

    // Satellites and stations have separate counters, and neither starts again at the second
    // parent.
    const std::vector<std::string> names = {"Begleiter-1", "Raumstation-1", "Begleiter-2",
                                            "Begleiter-3"};
    ASSERT_EQ(cursor, 5);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(sheet.CellText(colName, row), names[static_cast<std::size_t>(row - 1)]);
    EXPECT_EQ(sheet.CellText(colCompanion, 4), "90");
}

TEST_F(SatellitesTest, CountAboveTheBandsIsHeldToFourteen) {
    // Fifteen satellites could never all find a free band.
    for (int first : BandFirst)
        source.Add(D100(first));
    for (int i = 0; i < 14; ++i)
        ScriptBareRing(source);
    // Each scripted roll opens a different band, so no die is repeated. The fifteenth satellite is
    // dropped, and the last row holds the distance of the highest band.
    gen.GenerateSatellites(13, 15, 9, OrbitSet{}, cursor);
    EXPECT_EQ(cursor, 15);
    EXPECT_EQ(sheet.CellText(colCompanion, 14), "18000");
}

} // namespace
} // namespace kelvoran

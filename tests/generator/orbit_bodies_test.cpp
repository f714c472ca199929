/*
 * Runs the generator's routines for what can fill one orbit (a planet, a gas giant, a belt or
 * nothing) against scripted dice and compares the sheet rows they write. A test queues its dice in
 * the order in which the generator draws them, calls the routine, then reads the rows from 1 on
 * and the cursor, which ends on the next free row. The fixture also demands that no die is left
 * over, so the number of draws is tested along with the cells, and a new roll in the generator
 * needs a new die in these scripts.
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
using testing::Head;
using testing::ScriptBareRing;
using testing::ScriptBarrenProfile;
using testing::ScriptedDie;
using testing::ScriptedSource;
using testing::ScriptStation;

class OrbitBodiesTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(source.AllUsed()) << source.Remaining() << " left"; }

    SystemSheet sheet;
    ScriptedSource source;
    // Has to stay below sheet and source: members are initialised in the order of their
    // declaration, and the generator is built from both.
    Generator gen{sheet, source};
    // Bodies start in row 1; the generator moves the cursor past each row it writes.
    int cursor = 1;
};

struct BodyKindCase {
    int bodyNumber;
    // D100 faces in the order drawn; those before the last are 20 or less and make the generator
    // roll again.
    std::vector<int> kindRolls;
    const char* type; // "" for an empty orbit
};

// GoogleTest finds PrintTo through the argument's namespace and uses it to describe a failing
// case, so it has to stay in the same namespace as the struct.
void PrintTo(const BodyKindCase& c, std::ostream* os) {
    *os << "body " << c.bodyNumber << " rolls";
    for (int r : c.kindRolls)
        *os << " " << r;
}

class BodyKindTest : public OrbitBodiesTest, public ::testing::WithParamInterface<BodyKindCase> {};

// Queues the kind rolls and then the dice which the chosen kind goes on to draw. These are kept to
// the plainest outcome, no station and no satellites, so one row is written and the cursor ends at
// 2. An empty orbit draws nothing more.
TEST_P(BodyKindTest, KindRollSelectsTheBodyAndTheFirstFourAreNeverGasGiants) {
    const auto& c = GetParam();
    for (int roll : c.kindRolls)
        source.Add(D100(roll));
    const std::string type = c.type;
    if (type == "Asteroiden") {
        source.Add(D100(1)); // no station
    } else if (type == "Gasriese") {
        source.Add({D6(1), D100(1), D10(0)}); // "kG", no station, no satellites
    } else if (type == "Planet") {
        // The size does not go below 0: body 1 gets 0 + 1 - 4 and body 2 gets 0 + 1 - 2, and both
        // end at 0. From body 3 on nothing is taken off, which leaves 1 and adds a die for the
        // satellite count.
        const int size = c.bodyNumber <= 2 ? 0 : 1; // RollD10 0, minus 4 or 2 for bodies 1, 2
        source.Add(D10(0));
        ScriptBarrenProfile(source, size);
        source.Add(D100(1));
        if (size > 0)
            source.Add(D6(1)); // satellite count -1
    }
    gen.GenerateOrbitBody(8, c.bodyNumber, OrbitSet{}, cursor);
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "8");
    EXPECT_EQ(sheet.CellText(colType, 1), type);
    EXPECT_EQ(cursor, 2);
}

// The limits of the kind roll: up to 20 a gas giant, 21 to 60 empty, 61 to 70 asteroids, from 71 a
// planet. The first four bodies roll again on 20 or less, so body 1 with 1, 20, 21 takes three
// dice and ends up empty.
INSTANTIATE_TEST_SUITE_P(
    Rolls, BodyKindTest,
    ::testing::Values(BodyKindCase{1, {1, 20, 21}, ""}, BodyKindCase{4, {20, 60}, ""},
                      BodyKindCase{4, {61}, "Asteroiden"}, BodyKindCase{3, {70}, "Asteroiden"},
                      BodyKindCase{2, {5, 71}, "Planet"}, BodyKindCase{4, {100}, "Planet"},
                      BodyKindCase{5, {1}, "Gasriese"}, BodyKindCase{5, {20}, "Gasriese"},
                      BodyKindCase{6, {21}, ""}, BodyKindCase{9, {100}, "Planet"}));

struct PlanetSizeCase {
    int bodyNumber;
    int sizeD10;
    int size;
};

void PrintTo(const PlanetSizeCase& c, std::ostream* os) {
    *os << "body " << c.bodyNumber << " d10 " << c.sizeD10;
}

class PlanetSizeTest : public OrbitBodiesTest,
                       public ::testing::WithParamInterface<PlanetSizeCase> {};

// The expected size steers the script as well as the check: the profile dice are queued for it,
// and it decides whether a count die follows. A wrong size can therefore also show up as dice that
// do not fit.
TEST_P(PlanetSizeTest, InnermostPlanetsAreSmallerAndSizeZeroHasNoSatellites) {
    const auto& c = GetParam();
    source.Add(D10(c.sizeD10));
    ScriptBarrenProfile(source, c.size);
    source.Add(D100(1)); // no station
    if (c.size > 0)
        source.Add(D6(2)); // satellite count 0; a size-0 planet rolls no count at all
    gen.GeneratePlanet(12, OrbitSet{}, c.bodyNumber, cursor);
    EXPECT_EQ(Head(sheet, 1), "12|||Planet-1|Planet|" + std::to_string(c.size));
    EXPECT_EQ(sheet.CellText(colHydrography, 1), "0%");
    EXPECT_EQ(gen.Counters().PlanetCounter, 1);
    EXPECT_EQ(cursor, 2);
}

// The size is the D10 plus 1, less 4 for body 1 and less 2 for body 2, and at least 0. Body 1 with
// a 4 gives 4 + 1 - 4 = 1, body 2 with a 1 gives 1 + 1 - 2 = 0, and body 3 with a 9 gets the full
// 10.
INSTANTIATE_TEST_SUITE_P(ByBodyNumber, PlanetSizeTest,
                         ::testing::Values(PlanetSizeCase{1, 0, 0}, PlanetSizeCase{1, 4, 1},
                                           PlanetSizeCase{1, 9, 6}, PlanetSizeCase{2, 0, 0},
                                           PlanetSizeCase{2, 1, 0}, PlanetSizeCase{2, 2, 1},
                                           PlanetSizeCase{2, 9, 8}, PlanetSizeCase{3, 0, 1},
                                           PlanetSizeCase{3, 9, 10}, PlanetSizeCase{11, 4, 5}));

// A planet of size 5 in orbit 2 of the life zone 1, 2, 3 with a population
// die of 20: "standard", hydrography 50, climate on the second boundary,
// grade 10 because the population roll saw the bare 50.
void ScriptPopulousPlanet(ScriptedSource& source) {
    source.Add({D10(4),                          // size 5
                D10(0),                          // atmosphere 6 in the zone: "standard"
                D10(4),                          // hydrography (4 + 5 - 4) x 10 = 50
                D6(1),                           // climate, second boundary: 3
                D20(20),                         // population 10
                D20(1), D20(20), D6(1), D6(6)}); // justice, crime, service, availability
}

TEST_F(OrbitBodiesTest, PopulatedPlanetRowHoldsItsWholeProfile) {
    ScriptPopulousPlanet(source);
    source.Add({D100(1), D6(2)}); // no station, no satellites
    gen.GeneratePlanet(2, OrbitSet{1, 2, 3}, 3, cursor);
    // Cells in column order. The loop below reads one entry for each column, so a new column needs
    // its entry here too. The last four dice of the script, lowest and highest faces in turn, show
    // as 1, 10, 1, 10.
    const std::vector<std::string> planet = {"2",        "L",   "",   "Planet-1", "Planet", "5",
                                             "standard", "50%", "3",  "10",       "Hom",    "1",
                                             "10",       "1",   "10", "Ja"};
    for (int col = 0; col < ColumnCount; ++col)
        EXPECT_EQ(sheet.CellText(col, 1), planet[static_cast<std::size_t>(col)])
            << "column " << col;
}

struct PlanetStationCase {
    bool populous; // grade 10 (modifier 40) or unpopulated
    int stationRoll;
    bool station;
};

void PrintTo(const PlanetStationCase& c, std::ostream* os) {
    *os << (c.populous ? "grade 10" : "unpopulated") << " roll " << c.stationRoll;
}

class PlanetStationTest : public OrbitBodiesTest,
                          public ::testing::WithParamInterface<PlanetStationCase> {};

// Both planets face the same limit, roll plus modifier above 70: an unpopulated one needs the bare
// 71, while grade 10 gets there with 31 + 40 = 71 and misses it with 30 + 40 = 70. The station's
// dice come before the satellite count, and its row stands directly below the planet.
TEST_P(PlanetStationTest, StationRollCountsThePlanetsGrade) {
    const auto& c = GetParam();
    if (c.populous) {
        ScriptPopulousPlanet(source);
    } else {
        source.Add(D10(0)); // size 1
        ScriptBarrenProfile(source, 1);
    }
    source.Add(D100(c.stationRoll));
    if (c.station)
        ScriptStation(source);
    source.Add(D6(2)); // no satellites
    gen.GeneratePlanet(2, c.populous ? OrbitSet{1, 2, 3} : OrbitSet{}, 3, cursor);
    EXPECT_EQ(sheet.CellText(colPopulation, 1), c.populous ? "10" : "");
    EXPECT_EQ(sheet.CellText(colType, 2), c.station ? "RS" : "");
    EXPECT_EQ(cursor, c.station ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, PlanetStationTest,
                         ::testing::Values(PlanetStationCase{false, 70, false},
                                           PlanetStationCase{false, 71, true},
                                           PlanetStationCase{true, 30, false},
                                           PlanetStationCase{true, 31, true}));

// Satellites are written by distance and not in the order drawn: the rolls 100 and 1 give 160 and
// 8, and the one at 8 comes first and takes the number 1. Both distances are drawn before either
// body, so the moon's dice follow the pair and the ring's come last.
TEST_F(OrbitBodiesTest, PlanetSatellitesFollowItWithItsSizeAsParentKind) {
    source.Add(D10(3)); // size 4
    ScriptBarrenProfile(source, 4);
    source.Add({D100(1), D6(4)});     // no station; 4 - 2 = 2 satellites
    source.Add({D100(100), D100(1)}); // bands 13 and 0: 160 and 8
    source.Add({D6(1), D10(0)});      // nearest: a moon of size 4 - 0 - 1 = 3
    ScriptBarrenProfile(source, 3);
    source.Add(D100(1));
    ScriptBareRing(source);
    gen.GeneratePlanet(9, OrbitSet{}, 5, cursor);

    EXPECT_EQ(Head(sheet, 1), "9|||Planet-1|Planet|4");
    EXPECT_EQ(Head(sheet, 2), "||8|Begleiter-1|Mond|3");
    EXPECT_EQ(Head(sheet, 3), "||160|Begleiter-2|Ring|");
    EXPECT_EQ(cursor, 4);
}

struct GasGiantCase {
    int sizeFace;
    const char* sizeKind;
    // A whole die and not just a number, because the kind decides which die is rolled: a D10 for
    // "kG", a D6 for the other two.
    ScriptedDie countDie;
    int count;
};

void PrintTo(const GasGiantCase& c, std::ostream* os) {
    *os << c.sizeKind << " count " << c.count;
}

class GasGiantTest : public OrbitBodiesTest, public ::testing::WithParamInterface<GasGiantCase> {};

TEST_P(GasGiantTest, SizeKindDecidesTheSatelliteCount) {
    const auto& c = GetParam();
    source.Add({D6(c.sizeFace), D100(60), c.countDie}); // 60: no station
    // The distances are all drawn before the first ring's dice, so these two loops cannot be
    // joined into one.
    for (int i = 0; i < c.count; ++i)
        source.Add(D100(BandFirst[i]));
    for (int i = 0; i < c.count; ++i)
        ScriptBareRing(source);
    gen.GenerateGasGiant(11, OrbitSet{10, 11, 12}, cursor);

    EXPECT_EQ(Head(sheet, 1), std::string("11|L||Gasriese-1|Gasriese|") + c.sizeKind);
    // A gas giant has no profile: these cells stay empty even though orbit 11 lies in the life
    // zone.
    for (int col = colAtmosphere; col < ColumnCount; ++col)
        EXPECT_EQ(sheet.CellText(col, 1), "") << "column " << col;
    EXPECT_EQ(cursor, 2 + c.count);
    for (int i = 0; i < c.count; ++i)
        EXPECT_EQ(sheet.CellText(colType, 2 + i), "Ring");
}

// Faces 1 and 2 give "kG", 3 and 4 "mG", 5 and 6 "gG". The count is the bare D10 for "kG", twice
// the D6 less 2 for "mG" (6 gives 10) and twice the D6 for "gG" (6 gives 12).
INSTANTIATE_TEST_SUITE_P(
    Kinds, GasGiantTest,
    ::testing::Values(GasGiantCase{1, "kG", D10(0), 0}, GasGiantCase{2, "kG", D10(9), 9},
                      GasGiantCase{3, "mG", D6(1), 0}, GasGiantCase{4, "mG", D6(6), 10},
                      GasGiantCase{5, "gG", D6(1), 2}, GasGiantCase{6, "gG", D6(6), 12}));

// The station is drawn and written before the satellites. The distance rolls 100 and 1, which give
// 160 and 8 around a planet, give 12000 and 120 here, again written nearest first. Giant, station
// and two rings fill rows 1 to 4.
TEST_F(OrbitBodiesTest, GasGiantStationStandsAboveItsSatellites) {
    source.Add({D6(3), D100(61)}); // "mG", station
    ScriptStation(source);         // v = 5: "Han"
    source.Add(D6(2));             // 2 x 2 - 2 = 2 satellites
    source.Add({D100(100), D100(1)});
    ScriptBareRing(source);
    ScriptBareRing(source);
    gen.GenerateGasGiant(14, OrbitSet{}, cursor);

    EXPECT_EQ(Head(sheet, 1), "14|||Gasriese-1|Gasriese|mG");
    EXPECT_EQ(Head(sheet, 2), "|||Raumstation-1|RS|");
    EXPECT_EQ(sheet.CellText(colSettlement, 2), "Han");
    EXPECT_EQ(Head(sheet, 3), "||120|Begleiter-1|Ring|");
    EXPECT_EQ(Head(sheet, 4), "||12000|Begleiter-2|Ring|");
    EXPECT_EQ(cursor, 5);
}

// No dice are queued, since an empty orbit draws none. Orbit 4 lies in the life zone and 7 just
// outside it, and the second call writes where the first one left the cursor.
TEST_F(OrbitBodiesTest, EmptyOrbitHoldsOnlyItsNumberAndLifeZoneMark) {
    gen.GenerateEmptyOrbit(4, OrbitSet{4, 5, 6}, cursor);
    gen.GenerateEmptyOrbit(7, OrbitSet{4, 5, 6}, cursor);
    for (int col = 0; col < ColumnCount; ++col) {
        EXPECT_EQ(sheet.CellText(col, 1), col == colOrbit      ? "4"
                                          : col == colLifeZone ? "L"
                                                               : "")
            << "column " << col;
        EXPECT_EQ(sheet.CellText(col, 2), col == colOrbit ? "7" : "") << "column " << col;
    }
    EXPECT_EQ(cursor, 3);
    // An empty orbit uses up no number, so the next named body still gets the number it would have
    // had without it.
    EXPECT_EQ(gen.Counters().GasGiantCounter + gen.Counters().BeltCounter +
                  gen.Counters().PlanetCounter + gen.Counters().CompanionCounter +
                  gen.Counters().StationCounter,
              0);
}

struct BeltCase {
    int stationRoll;
    // Queued only when a station is expected; in the case without one it merely appears in the
    // printed description.
    int settlementD10;
    const char* settlement; // "" when there is no station
};

void PrintTo(const BeltCase& c, std::ostream* os) {
    *os << "roll " << c.stationRoll << " d10 " << c.settlementD10;
}

class BeltTest : public OrbitBodiesTest, public ::testing::WithParamInterface<BeltCase> {};

TEST_P(BeltTest, BeltStationFromThirtyOneSeesTheBeltsOrbit) {
    const auto& c = GetParam();
    source.Add(D100(c.stationRoll));
    const std::string settlement = c.settlement;
    if (!settlement.empty())
        ScriptStation(source, c.settlementD10);
    gen.GenerateAsteroidBelt(3, OrbitSet{3}, cursor);
    EXPECT_EQ(Head(sheet, 1), "3|L||Asteroiden-1|Asteroiden|");
    // Without a station row 2 is blank and matches the empty text, so one comparison serves both
    // outcomes; the cursor then confirms whether a row was written.
    EXPECT_EQ(sheet.CellText(colSettlement, 2), settlement);
    EXPECT_EQ(cursor, settlement.empty() ? 2 : 3);
}

// A belt has its station from 31 on, where a gas giant needs 61 and an unpopulated planet 71. The
// D10 then picks the settlement: 0 gives "For" and 4 gives "Min".
INSTANTIATE_TEST_SUITE_P(Stations, BeltTest,
                         ::testing::Values(BeltCase{30, 0, ""}, BeltCase{31, 0, "For"},
                                           BeltCase{100, 4, "Min"}));

} // namespace
} // namespace kelvoran

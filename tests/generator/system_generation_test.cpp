/*
 * Runs GenerateSystem from start to end, first with scripted dice and then with a seeded source.
 * The scripted tests queue dice in the exact order a run draws them: configuration, central stars,
 * two orbit dice, the search for an orbiting star's orbit, then the orbits from the inside out.
 * They compare the resulting rows as text, and the fixture checks afterwards that no die is left.
 * The seeded tests cannot know the rows in advance, so CheckSystem walks each sheet once, carrying
 * the last orbit, body number, parent and distance from row to row to test rules that span several
 * rows.
 */
#include "generator/generator.h"
#include "generator/star_types.h"
#include "tests/support/generator_scripts.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::D10;
using testing::D100;
using testing::D6;
using testing::Head;
using testing::ScriptedSource;

// Six D10 digits, in rolling order, that make the given StarRoll.
void ScriptStarRoll(ScriptedSource& source, int starRoll) {
    // 208001 leaves 208000 and is scripted as 0, 0, 0, 0, 8, 2. The rolling order is units,
    // hundreds, ten-thousands, tens, thousands, hundred-thousands, so the digits cannot be added
    // from left to right.
    const int v = starRoll - 1;
    source.Add({D10(v % 10), D10(v / 100 % 10), D10(v / 10000 % 10), D10(v / 10 % 10),
                D10(v / 1000 % 10), D10(v / 100000 % 10)});
}

// StarRolls of the types the cases use.
constexpr int RollSL = 1;
// Each constant is the lowest roll of its type. SL and NS take 700 rolls, WZ B and WZ C 14000
// each, so WZ D starts at 28701.
constexpr int RollWZD = 28701;
constexpr int RollWZF = 56701;
constexpr int RollHaB = 70093;
constexpr int RollHaF = 208001;
constexpr int RollHaG = 355201;
constexpr int RollGiF = 990901;
constexpr int RollGiG = 995401;
constexpr int RollSuG = 999981;

// The heads of all data rows; the rows after the stars in these tests are
// cleared and empty orbits, which fill nothing further.
std::vector<std::string> Heads(const SystemSheet& sheet) {
    // A head joins the first six cells with bars: orbit, life zone, distance, name, type, size.
    // "1|L||||" is thus orbit 1 in the life zone with nothing else filled. Row 0 and the trailing
    // row are left out.
    std::vector<std::string> rows;
    for (int row = 1; row < sheet.RowCount() - 1; ++row)
        rows.push_back(Head(sheet, row));
    return rows;
}

// Counts the points at which a window would show the finished rows, and the
// rows finished by then.
class RepaintCounter final : public GenerationProgress {
public:
    void RowsFinished(int rowCount) override {
        ++repaints;
        rowCounts.push_back(rowCount);
    }
    // Counts from the construction of the fixture and is not reset between runs; the tests that
    // compare it make a single run each.
    int repaints = 0;
    std::vector<int> rowCounts;
};

class SystemGenerationTest : public ::testing::Test {
protected:
    // Dice left over mean that a run drew fewer than the rules ask for, so every test on this
    // fixture checks its dice count without a line of its own.
    void TearDown() override { EXPECT_TRUE(source.AllUsed()) << source.Remaining() << " left"; }

    // Every used orbit an empty one: bodies 1 to 4 redraw a gas giant's roll,
    // so one die of 21 serves every body.
    void ScriptEmptyOrbits(int count) {
        for (int i = 0; i < count; ++i)
            source.Add(D100(21));
    }

    RepaintCounter repaints;
    SystemSheet sheet;
    ScriptedSource source;
    // Declared last because its initializer binds the three members above, which are therefore
    // built before it and destroyed after it.
    Generator gen{sheet, source, &repaints};
};

// A run starts from an empty sheet and counters at 0, whatever the sheet held.
TEST_F(SystemGenerationTest, ARunReplacesTheOldSystemAndItsCounters) {
    sheet.SetRowCount(40);
    // With 40 rows, the data rows are 1 to 38 and row 39 is the trailing one.
    for (int row = 1; row < 39; ++row)
        sheet.SetCellText("alt", colDataGrid, row);
    sheet.SetCellText("alt", colName, 39); // typed into the trailing row
    gen.Counters().StarCounter = 7;
    gen.Counters().StationCounter = 3;
    source.Add(D10(0));
    ScriptStarRoll(source, RollSL);
    // The two orbit dice are rolled even for SL, which gets no orbits; leaving them out of the
    // script would break the dice order.
    source.Add({D6(1), D6(1)});
    gen.GenerateSystem(42);
    EXPECT_EQ(source.seeds, std::vector<std::uint64_t>{42});
    EXPECT_EQ(Heads(sheet), std::vector<std::string>{"Z|||Sonne-1|Sonne|SL"});
    // Goes one row further than Heads, so text surviving in the trailing row would be noticed too.
    for (int row = 1; row < sheet.RowCount(); ++row)
        EXPECT_EQ(sheet.CellText(colDataGrid, row), "") << "row " << row;
    // The old value of 7 must be gone before the first star is numbered, or the star would be
    // Sonne-8.
    EXPECT_EQ(gen.Counters().StarCounter, 1);
    EXPECT_EQ(gen.Counters().StationCounter, 0);
}

TEST_F(SystemGenerationTest, WithoutASeedTheClockSeedsEveryRun) {
    for (int run = 0; run < 2; ++run) {
        source.Add(D10(0));
        ScriptStarRoll(source, RollSL);
        source.Add({D6(1), D6(1)});
        gen.GenerateSystem();
    }
    // Stops the test before the indexing below if a run did not seed the source exactly once.
    ASSERT_EQ(source.seeds.size(), 2U);
    // The two runs follow each other directly, so their seeds have to differ even when hardly any
    // time has passed.
    EXPECT_NE(source.seeds[0], source.seeds[1]);
}

// The rows list the stars first and then one row per used orbit. The test derives the number of
// orbit dice from this, so a missing row also leaves the script a die short.
struct LayoutCase {
    const char* name;
    int configurationD10; // 0..3 sole star, 4..5 close pair
    std::vector<int> starRolls;
    int orbitD6a, orbitD6b;
    std::vector<std::string> rows;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already has.
class LayoutTest : public SystemGenerationTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, StarsDecideOrbitsAndLifeZone) {
    const auto& c = GetParam();
    source.Add(D10(c.configurationD10));
    for (int roll : c.starRolls)
        ScriptStarRoll(source, roll);
    source.Add({D6(c.orbitD6a), D6(c.orbitD6b)});
    // Rows that are not stars are empty orbits here, and each needs one die.
    ScriptEmptyOrbits(static_cast<int>(c.rows.size() - c.starRolls.size()));
    gen.GenerateSystem(7);

    EXPECT_EQ(Heads(sheet), c.rows);
    EXPECT_EQ(repaints.repaints, 1) << "only after naming the stars without an orbiting star";
}

// Writes six cells per row: orbit 10 inside the zone gives "10|L||||" and orbit 6 outside it
// "6|||||". If first is above last the result is empty.
std::vector<std::string> EmptyOrbitRows(int first, int last, std::set<int> lifeZone) {
    std::vector<std::string> rows;
    for (int o = first; o <= last; ++o)
        rows.push_back(std::to_string(o) + (lifeZone.count(o) ? "|L" : "|") + "||||");
    return rows;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Used orbits run from one past the primary's inner limit up to the orbit count. In these cases
// the count is the sum of the two dice, plus 4 for a Gi primary and 8 for Su G. Gi F with limit 5
// and two sixes gets 6 to 16, and Su G with limit 8 gets 9 to 20. Gi G with two ones has count 6
// and limit 6, so no orbit is left. SL has none even with two sixes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(
        // The pair takes the whole zone of the star that reaches higher: Ha B's
        // 10..12, not Gi F's 8..10 nor a union. Gi F is primary: orbits 6..16.
        LayoutCase{"HaB_GiF",
                   4,
                   {RollHaB, RollGiF},
                   6,
                   6,
                   Concat({"Z|||Sonne-1|Sonne|Ha B", "Z|||Sonne-2|Sonne|Gi F"},
                          EmptyOrbitRows(6, 16, {10, 11, 12}))},
        LayoutCase{"GiF_HaB",
                   5,
                   {RollGiF, RollHaB},
                   6,
                   6,
                   Concat({"Z|||Sonne-1|Sonne|Gi F", "Z|||Sonne-2|Sonne|Ha B"},
                          EmptyOrbitRows(6, 16, {10, 11, 12}))},
        LayoutCase{
            "PairWithoutZones",
            4,
            {RollWZD, RollWZF},
            1,
            2,
            Concat({"Z|||Sonne-1|Sonne|WZ D", "Z|||Sonne-2|Sonne|WZ F"}, EmptyOrbitRows(1, 3, {}))},
        LayoutCase{"SuG_TwoSixes",
                   0,
                   {RollSuG},
                   6,
                   6,
                   Concat({"Z|||Sonne-1|Sonne|Su G"}, EmptyOrbitRows(9, 20, {11, 12, 13}))},
        LayoutCase{"SL_NoOrbits", 3, {RollSL}, 6, 6, {"Z|||Sonne-1|Sonne|SL"}},
        LayoutCase{"GiG_CountAtLimit", 0, {RollGiG}, 1, 1, {"Z|||Sonne-1|Sonne|Gi G"}}));

// The planet's size tells which body number it got. A first body is at most size 6, so an 8 shows
// that the empty orbit before it was counted.
TEST_F(SystemGenerationTest, EmptyOrbitCountsAsTheFirstBody) {
    source.Add(D10(0));
    ScriptStarRoll(source, RollHaG);                              // zone: orbit 1
    source.Add({D6(1), D6(1)});                                   // orbits 1 and 2
    source.Add(D100(21));                                         // body 1: empty orbit
    source.Add({D100(71), D10(9)});                               // body 2: planet of size 10 - 2
    source.Add({D10(0), D6(1), testing::D20(1), D100(1), D6(2)}); // barren, no station, none
    gen.GenerateSystem(1);
    EXPECT_EQ(Heads(sheet), (std::vector<std::string>{"Z|||Sonne-1|Sonne|Ha G", "1|L||||",
                                                      "2|||Planet-1|Planet|8"}));
}

// A pass holds one D100 for each used orbit, and a roll of 20 or less marks that orbit. bodyDice
// needs one list for each expected row that is neither a star nor a cleared orbit.
struct OrbitingStarCase {
    const char* name;
    int configurationD10; // 6..7 one central star, 8..9 a close pair
    std::vector<int> centralRolls;
    int orbitD6a, orbitD6b;
    std::vector<std::vector<int>> passes;   // the D100s of each CompanionOrbit pass
    std::vector<std::vector<int>> bodyDice; // the kind rolls of each orbit body, in order
    std::vector<std::string> rows;
    // One call after the central stars, then one for each body and for the orbiting star. Cleared
    // orbits add none: HaF_Example has two of them and still gives 1 + 4 + 1 = 6.
    int repaints;
};

void PrintTo(const OrbitingStarCase& c, std::ostream* os) {
    *os << c.name;
}

class OrbitingStarRunTest : public SystemGenerationTest,
                            public ::testing::WithParamInterface<OrbitingStarCase> {};

TEST_P(OrbitingStarRunTest, OrbitingStarTakesItsOrbitWithClearedOrbitsBeside) {
    const auto& c = GetParam();
    source.Add(D10(c.configurationD10));
    for (int roll : c.centralRolls)
        ScriptStarRoll(source, roll);
    source.Add({D6(c.orbitD6a), D6(c.orbitD6b)});
    // A pass is rolled to its end even after a hit, because a higher orbit may still win. A pass
    // without a hit is followed by a complete new one.
    for (const auto& pass : c.passes)
        for (int roll : pass)
            source.Add(D100(roll));
    // Bodies before the orbiting star, the star itself (Ha G, accepted by
    // every primary), bodies after it: the dice go in row order.
    std::size_t bodyDie = 0;
    // Reads the expected rows to work out which dice the run will ask for, so rows and dice of a
    // case cannot drift apart unnoticed.
    for (const std::string& row : c.rows) {
        // Central stars were scripted above, and cleared orbits draw no dice.
        if (row.rfind("Z|", 0) == 0 || row.find("|-|") != std::string::npos)
            continue;
        // The central stars are already skipped, so this can only be the orbiting star, which
        // takes six digits.
        if (row.find("|Sonne|") != std::string::npos) {
            ScriptStarRoll(source, RollHaG);
        } else {
            for (int roll : c.bodyDice[bodyDie++])
                source.Add(D100(roll));
            if (row.find("Gasriese") != std::string::npos)
                source.Add({D6(1), D100(1), D10(0)}); // "kG", nothing around it
        }
    }
    // Lists left over would mean that the case describes more bodies than its rows show.
    ASSERT_EQ(bodyDie, c.bodyDice.size());

    gen.GenerateSystem(3);
    EXPECT_EQ(Heads(sheet), c.rows);
    EXPECT_EQ(repaints.repaints, c.repaints);
}

// Neither the orbiting star nor a cleared orbit counts as a body. In Lowest the star has orbit 1
// and orbit 2 is cleared, so bodies 1 to 5 lie in orbits 3 to 7 and the last may be a gas giant.
// In GiG_OnlyTheStarsOrbit no row appears for orbit 6, since it lies within the primary's limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrbitingStarRunTest,
    ::testing::Values(
        // Configuration 2, "Ha F", OrbitCount 7, CompanionOrbit 5. The first
        // pass draws nothing and is repeated; in the second the highest orbit
        // drawn wins. Orbit 7 is body 4, so its roll of 20 is drawn again.
        OrbitingStarCase{"HaF_Example",
                         6,
                         {RollHaF},
                         3,
                         4,
                         {{21, 50, 99, 100, 21, 60, 70}, {50, 1, 50, 50, 20, 50, 21}},
                         {{21}, {21}, {21}, {20, 21}},
                         {"Z|||Sonne-1|Sonne|Ha F", "1|L||||", "2|L||||", "3|L||||", "4|-||||",
                          "5|||Sonne-2|Sonne|Ha G", "6|-||||", "7|||||"},
                         1 + 4 + 1},
        // In the lowest used orbit: nothing cleared below it; the fifth body
        // (orbit 7) may be a gas giant.
        OrbitingStarCase{"Lowest",
                         7,
                         {RollHaF},
                         3,
                         4,
                         {{20, 21, 21, 21, 21, 21, 21}},
                         {{21}, {21}, {21}, {21}, {20}},
                         {"Z|||Sonne-1|Sonne|Ha F", "1|||Sonne-2|Sonne|Ha G", "2|-||||", "3|L||||",
                          "4|||||", "5|||||", "6|||||", "7|||Gasriese-1|Gasriese|kG"},
                         1 + 1 + 5},
        // In orbit OrbitCount: nothing cleared above it.
        OrbitingStarCase{"Highest",
                         8,
                         {RollHaF, RollHaG},
                         3,
                         4,
                         {{21, 21, 21, 21, 21, 21, 20}},
                         {{21}, {21}, {21}, {21}, {20}},
                         {"Z|||Sonne-1|Sonne|Ha F", "Z|||Sonne-2|Sonne|Ha G", "1|L||||", "2|L||||",
                          "3|L||||", "4|||||", "5|||Gasriese-1|Gasriese|kG", "6|-||||",
                          "7|||Sonne-3|Sonne|Ha G"},
                         1 + 5 + 1},
        // "Gi G" with OrbitCount 6: the one orbit past its limit is the star's.
        OrbitingStarCase{
            "GiG_OnlyTheStarsOrbit",
            9,
            {RollGiG, RollHaB},
            1,
            1,
            {{50}, {20}},
            {},
            {"Z|||Sonne-1|Sonne|Gi G", "Z|||Sonne-2|Sonne|Ha B", "7|||Sonne-3|Sonne|Ha G"},
            2}));

// --- Whole systems from the production source --------------------------------

// The row kinds of a generated sheet: which of the first six columns each
// fills, and whether it carries a world profile or a station's cells.
enum class Kind {
    CentralStar,
    OrbitingStar,
    Cleared,
    Empty,
    GasGiant,
    Belt,
    Planet,
    Moon,
    Ring,
    Station,
    // CheckSystem reports this kind as a fault, which leaves ten kinds for a correct sheet.
    Unknown
};

// The type cell decides first. Only stars need the orbit cell and only rows without a type need
// the life zone cell, where "-" marks a cleared orbit. A completely blank row comes out as Empty
// and then fails the orbit number check in CheckSystem.
Kind KindOf(const SystemSheet& sheet, int row) {
    const std::string orbit(sheet.CellText(colOrbit, row));
    const std::string type(sheet.CellText(colType, row));
    if (type == "Sonne")
        return orbit == "Z" ? Kind::CentralStar : Kind::OrbitingStar;
    if (type == "Gasriese")
        return Kind::GasGiant;
    if (type == "Asteroiden")
        return Kind::Belt;
    if (type == "Planet")
        return Kind::Planet;
    if (type == "Mond")
        return Kind::Moon;
    if (type == "Ring")
        return Kind::Ring;
    if (type == "RS")
        return Kind::Station;
    if (type.empty())
        return sheet.CellText(colLifeZone, row) == "-" ? Kind::Cleared : Kind::Empty;
    return Kind::Unknown;
}

bool IsDecimal(std::string_view text, int lo, int hi) {
    // The empty test has to be explicit because all_of is true for an empty range. The limit of
    // five characters keeps std::stoi from overflowing, and the digit test rules out signs and
    // spaces.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // "0" is accepted but "07" is not, as the generator is expected to write plain numbers.
    if (text.size() > 1 && text[0] == '0')
        return false;
    const int value = std::stoi(std::string(text));
    return value >= lo && value <= hi;
}

// The distance rows as the game prints them, by parent kind 1..13.
constexpr std::array<std::array<int, 14>, 13> Distances = {{
    {2, 3, 4, 5, 6, 7, 8, 10, 15, 20, 25, 30, 35, 40},
    {4, 6, 8, 10, 12, 14, 16, 20, 30, 40, 50, 60, 70, 80},
    {6, 9, 12, 15, 18, 21, 24, 30, 45, 60, 75, 90, 105, 120},
    {8, 12, 16, 20, 24, 28, 32, 40, 60, 80, 100, 120, 140, 160},
    {10, 15, 20, 25, 30, 35, 40, 50, 75, 100, 125, 150, 175, 200},
    {12, 18, 24, 30, 36, 42, 48, 60, 90, 120, 150, 180, 210, 240},
    {14, 21, 28, 35, 42, 49, 56, 70, 105, 140, 175, 210, 245, 280},
    {16, 24, 32, 40, 48, 56, 64, 80, 120, 160, 200, 240, 280, 320},
    {18, 27, 36, 45, 54, 63, 72, 90, 135, 180, 225, 270, 315, 360},
    {20, 30, 40, 50, 60, 70, 80, 100, 150, 200, 250, 300, 350, 400},
    {60, 70, 80, 90, 100, 200, 400, 600, 800, 1000, 1500, 2000, 4000, 6000},
    {120, 140, 160, 180, 200, 400, 800, 1200, 1600, 2000, 3000, 4000, 8000, 12000},
    {180, 200, 240, 300, 400, 800, 1600, 1800, 2400, 3000, 4500, 6000, 12000, 18000},
}};

// The way back from WriteStarTypeName: "Ha F" gives 12, and text that matches no type gives -1.
int StarCode(std::string_view name) {
    for (int code = 0; code < StarTypeCount; ++code)
        if (StarTypeNames[static_cast<std::size_t>(code)] == name)
            return code;
    return -1;
}

// Returns 0 for an empty set, which is below every orbit, so a star without a life zone loses
// against one that has a zone.
int HighestOrbit(OrbitSet set) {
    for (int o = 20; o >= 1; --o)
        if (set.Contains(o))
            return o;
    return 0;
}

// Checks one generated sheet against the row kinds and the rules that bind
// rows together; returns the first fault found, or "" when there is none.
std::string CheckSystem(const SystemSheet& sheet, const NameCounters& counters,
                        std::set<Kind>& seen) {
    const auto fault = [&](int row, const std::string& what) {
        return "row " + std::to_string(row) + ": " + what;
    };
    // Tests the row in both directions: the listed columns must hold something and all other
    // columns must be empty.
    const auto onlyFilled = [&](int row, std::initializer_list<int> filled) {
        for (int col = 0; col < ColumnCount; ++col) {
            const bool wanted = std::find(filled.begin(), filled.end(), col) != filled.end();
            if (sheet.CellText(col, row).empty() == wanted)
                return false;
        }
        return true;
    };

    // The sheet ends with one empty row, so the last data row is RowCount - 2.
    const int last = sheet.RowCount() - 2;
    for (int col = 0; col < ColumnCount; ++col)
        if (!sheet.CellText(col, last + 1).empty())
            return fault(last + 1, "trailing row not empty");

    // The life zone from the central stars: a close pair takes the zone of
    // the star that reaches higher, the second star's on a tie.
    std::vector<int> centralCodes;
    // Stops at the first row of another kind. A central star further down is not collected here
    // but reported by the switch below.
    for (int row = 1; row <= last && KindOf(sheet, row) == Kind::CentralStar; ++row)
        centralCodes.push_back(StarCode(sheet.CellText(colSize, row)));
    if (centralCodes.empty() || centralCodes.size() > 2)
        return "one or two central stars expected";
    OrbitSet lifeZone = LifeZoneTable[static_cast<std::size_t>(centralCodes[0])];
    if (centralCodes.size() == 2) {
        const OrbitSet second = LifeZoneTable[static_cast<std::size_t>(centralCodes[1])];
        // Ha B reaches orbit 12 and Gi F orbit 10, so Ha B's zone is kept when it comes first and
        // taken over when it comes second. The >= gives a tie to the second star.
        if (HighestOrbit(second) >= HighestOrbit(lifeZone))
            lifeZone = second;
    }

    // Keyed by name prefix including the dash; a prefix not met yet starts at 0, so its first name
    // must carry 1.
    std::map<std::string, int> lastNumber;
    int lastOrbit = 0;
    // Counts empty orbits, belts, planets and gas giants, but not the orbiting star or cleared
    // orbits. The limits for planet sizes and gas giants depend on it.
    int bodyNumber = 0;
    int orbitingStars = 0;
    // 0 means that no satellite may follow, 1 to 10 is a planet's size, and 11 to 13 are the gas
    // giants kG, mG and gG. Less 1, it is the index into Distances.
    int parentKind = 0; // of the satellites that may follow
    int lastDistance = 0;
    Kind previous = Kind::CentralStar;
    for (int row = 1; row <= last; ++row) {
        const Kind kind = KindOf(sheet, row);
        seen.insert(kind);
        const std::string orbitText(sheet.CellText(colOrbit, row));
        const std::string name(sheet.CellText(colName, row));
        const std::string size(sheet.CellText(colSize, row));

        // Names of each kind count 1, 2, 3 in row order.
        if (!name.empty()) {
            const auto dash = name.find('-');
            if (dash == std::string::npos)
                return fault(row, "name without number: " + name);
            const std::string prefix = name.substr(0, dash + 1);
            // Compared as text, so a number with a leading zero fails as well.
            if (name.substr(dash + 1) != std::to_string(lastNumber[prefix] + 1))
                return fault(row, "name out of order: " + name);
            ++lastNumber[prefix];
        }

        // These kinds carry an orbit number. Moons, rings and stations belong to a body above
        // them, and central stars have "Z" instead.
        const bool orbitRow = kind == Kind::OrbitingStar || kind == Kind::Cleared ||
                              kind == Kind::Empty || kind == Kind::GasGiant || kind == Kind::Belt ||
                              kind == Kind::Planet;
        if (orbitRow) {
            if (!IsDecimal(orbitText, 1, 20))
                return fault(row, "orbit number expected, found \"" + orbitText + "\"");
            const int orbit = std::stoi(orbitText);
            // Two rows may not share an orbit.
            if (orbit <= lastOrbit)
                return fault(row, "orbit numbers do not rise");
            lastOrbit = orbit;
            // The orbiting star has no life zone mark and a cleared orbit has "-", so neither is
            // compared with the zone.
            if (kind != Kind::OrbitingStar && kind != Kind::Cleared) {
                ++bodyNumber;
                const std::string mark = lifeZone.Contains(orbit) ? "L" : "";
                if (sheet.CellText(colLifeZone, row) != mark)
                    return fault(row, "life zone mark should be \"" + mark + "\"");
            }
            // Must come before the switch, where a planet or gas giant sets its own value. Behind
            // a belt, an empty orbit or a star it stays 0.
            parentKind = 0;
        }

        switch (kind) {
        case Kind::CentralStar:
            // Central stars are allowed only at the top; previous starts as CentralStar so that
            // row 1 passes.
            if (previous != Kind::CentralStar)
                return fault(row, "central star after other rows");
            [[fallthrough]];
        case Kind::OrbitingStar:
            if (StarCode(size) < 0 || !onlyFilled(row, {colOrbit, colName, colType, colSize}) ||
                name.rfind("Sonne-", 0) != 0)
                return fault(row, "malformed star row");
            orbitingStars += kind == Kind::OrbitingStar;
            break;
        case Kind::Cleared:
            if (!onlyFilled(row, {colOrbit, colLifeZone}))
                return fault(row, "malformed cleared orbit");
            break;
        case Kind::Empty:
            if (!onlyFilled(row, {colOrbit}) && !onlyFilled(row, {colOrbit, colLifeZone}))
                return fault(row, "malformed empty orbit");
            break;
        case Kind::GasGiant: {
            // bodyNumber already includes this row, so 5 is the first body that may be a gas
            // giant.
            if (bodyNumber <= 4)
                return fault(row, "gas giant among the first four bodies");
            std::initializer_list<int> withL = {colOrbit, colLifeZone, colName, colType, colSize};
            if (!onlyFilled(row, {colOrbit, colName, colType, colSize}) && !onlyFilled(row, withL))
                return fault(row, "malformed gas giant row");
            parentKind = size == "kG" ? 11 : size == "mG" ? 12 : size == "gG" ? 13 : -1;
            if (parentKind < 0 || name.rfind("Gasriese-", 0) != 0)
                return fault(row, "malformed gas giant row");
            break;
        }
        case Kind::Belt:
            if ((!onlyFilled(row, {colOrbit, colName, colType}) &&
                 !onlyFilled(row, {colOrbit, colLifeZone, colName, colType})) ||
                name.rfind("Asteroiden-", 0) != 0)
                return fault(row, "malformed belt row");
            break;
        case Kind::Planet:
        case Kind::Moon: {
            const bool planet = kind == Kind::Planet;
            // Moons share the prefix "Begleiter-" with rings, so one number series runs through
            // both.
            if (planet ? name.rfind("Planet-", 0) != 0 : name.rfind("Begleiter-", 0) != 0)
                return fault(row, "malformed name");
            if (!IsDecimal(size, 0, 10))
                return fault(row, "size expected");
            const int s = std::stoi(size);
            if (planet) {
                // The first body reaches size 6 and the second 8, and both may be 0; from the
                // third on the range is 1 to 10.
                const int maxSize = bodyNumber == 1 ? 6 : bodyNumber == 2 ? 8 : 10;
                const int minSize = bodyNumber <= 2 ? 0 : 1;
                if (s < minSize || s > maxSize)
                    return fault(row, "planet size out of range for its body number");
                if (!sheet.CellText(colCompanion, row).empty())
                    return fault(row, "planet with a distance");
                parentKind = s; // 0: no satellites may follow
            } else {
                if (!orbitText.empty() || !sheet.CellText(colLifeZone, row).empty())
                    return fault(row, "moon with orbit cells");
                // A moon must be smaller than its planet, so a planet of size 1 can only have
                // moons of size 0. Around kG the size ends at 6 and around mG at 8, while gG
                // allows even sizes only, up to the 10 checked above.
                const bool fits = parentKind <= 10   ? s < parentKind
                                  : parentKind == 11 ? s <= 6
                                  : parentKind == 12 ? s <= 8
                                                     : s % 2 == 0;
                if (!fits)
                    return fault(row, "moon size does not fit its parent");
            }
            const std::string atmosphere(sheet.CellText(colAtmosphere, row));
            if (atmosphere != "keine" && atmosphere != "lebensfeindlich" &&
                atmosphere != "standard")
                return fault(row, "atmosphere");
            const std::string hydro(sheet.CellText(colHydrography, row));
            // The empty test must come first, since back() needs at least one character. "0%" and
            // "100%" are the ends of the range.
            if (hydro.empty() || hydro.back() != '%' ||
                !IsDecimal(hydro.substr(0, hydro.size() - 1), 0, 100))
                return fault(row, "hydrography " + hydro);
            // The comparison works both ways: a standard atmosphere needs a climate from 1 to 9,
            // and another atmosphere must not have one.
            if ((atmosphere == "standard") != IsDecimal(sheet.CellText(colClimate, row), 1, 9))
                return fault(row, "climate only for a standard atmosphere");
            const std::string population(sheet.CellText(colPopulation, row));
            const bool populated = !population.empty();
            if (populated && !IsDecimal(population, 1, 10))
                return fault(row, "population grade");
            // Faulty if both are filled in differently: a population without a settlement, or a
            // settlement without a population.
            if (populated == sheet.CellText(colSettlement, row).empty())
                return fault(row, "settlement exactly with a population");
            // With a population all four ratings lie between 1 and 10; without one all four cells
            // stay empty.
            for (int col : {colJustice, colCrime, colService, colAvailability})
                if (populated ? !IsDecimal(sheet.CellText(col, row), 1, 10)
                              : !sheet.CellText(col, row).empty())
                    return fault(row, "ratings exactly with a population");
            const std::string grid(sheet.CellText(colDataGrid, row));
            // The cell may be empty on a populated world, but "Ja" requires a population.
            if (grid != "" && (grid != "Ja" || !populated))
                return fault(row, "data grid");
            break;
        }
        case Kind::Ring:
            // A ring has only a distance, a name and a type; it carries no size and no world
            // profile.
            if (!onlyFilled(row, {colCompanion, colName, colType}) ||
                name.rfind("Begleiter-", 0) != 0)
                return fault(row, "malformed ring row");
            break;
        case Kind::Station:
            // A station belongs to the row directly above it, which must be a gas giant, belt,
            // planet, moon or ring. Two stations in a row are therefore refused.
            if (previous == Kind::CentralStar || previous == Kind::OrbitingStar ||
                previous == Kind::Cleared || previous == Kind::Empty || previous == Kind::Station)
                return fault(row, "station without a body above it");
            // Unlike a world, a station always has people, grade 1 to 4, and always a data grid.
            if (!onlyFilled(row, {colName, colType, colPopulation, colSettlement, colJustice,
                                  colCrime, colService, colAvailability, colDataGrid}) ||
                sheet.CellText(colDataGrid, row) != "Ja" ||
                !IsDecimal(sheet.CellText(colPopulation, row), 1, 4) ||
                name.rfind("Raumstation-", 0) != 0)
                return fault(row, "malformed station row");
            break;
        case Kind::Unknown:
            return fault(row, "unknown row kind");
        }

        if (kind == Kind::Moon || kind == Kind::Ring) {
            // Refuses moons and rings behind a belt, an empty orbit, a star or a planet of size 0.
            if (parentKind < 1)
                return fault(row, "satellite without a planet or gas giant above it");
            const int distance = sheet.CellInt(colCompanion, row);
            // A planet of size 8 uses index 7, the row starting 16, 24, 32; mG, parent kind 12,
            // uses index 11.
            const auto& allowed = Distances[static_cast<std::size_t>(parentKind - 1)];
            if (std::find(allowed.begin(), allowed.end(), distance) == allowed.end())
                return fault(row, "distance not of the parent's row");
            // Distances rise strictly, so two satellites of one body cannot share a distance.
            if (distance <= lastDistance)
                return fault(row, "distances do not rise");
            lastDistance = distance;
        } else if (kind != Kind::Station) {
            // A new body starts its satellites afresh, and 0 is below every distance. Stations are
            // left out of the reset because one may stand between two moons of the same body,
            // whose distances must still rise.
            lastDistance = 0;
        }
        previous = kind;
    }
    if (orbitingStars > 1)
        return "more than one orbiting star";
    // A prefix that never occurred yields 0 here, which is also what its counter must show.
    if (counters.StarCounter != lastNumber["Sonne-"] ||
        counters.GasGiantCounter != lastNumber["Gasriese-"] ||
        counters.BeltCounter != lastNumber["Asteroiden-"] ||
        counters.PlanetCounter != lastNumber["Planet-"] ||
        counters.CompanionCounter != lastNumber["Begleiter-"] ||
        counters.StationCounter != lastNumber["Raumstation-"])
        return "counters differ from the last numbers used";
    return "";
}

std::vector<std::string> Snapshot(const SystemSheet& sheet) {
    std::vector<std::string> cells;
    // Takes in row 0 and the trailing row. The strings are copies, so a later run on the same
    // sheet does not change them, and a different number of rows shows up as a different length.
    for (int row = 0; row < sheet.RowCount(); ++row)
        for (int col = 0; col < ColumnCount; ++col)
            cells.emplace_back(sheet.CellText(col, row));
    return cells;
}

TEST(WholeSystem, EveryRowOfThousandsOfSystemsIsOfItsKind) {
    SystemSheet sheet;
    SeededSource source;
    // One generator serves all seeds, so anything left over from the previous system would show up
    // as a fault in the next.
    Generator gen(sheet, source);
    std::set<Kind> seen;
    for (std::uint64_t seed = 0; seed < 4000; ++seed) {
        gen.GenerateSystem(seed);
        const std::string fault = CheckSystem(sheet, gen.Counters(), seen);
        // Stops at the first faulty seed, which can then be replayed by itself.
        ASSERT_EQ(fault, "") << "seed " << seed;
    }
    // The seeds above are fixed, so this only shows that they reach every kind.
    EXPECT_EQ(seen.size(), 10U);
}

TEST(WholeSystem, SameSeedGivesTheSameSheet) {
    SystemSheet sheet;
    SeededSource source;
    Generator gen(sheet, source);
    for (std::uint64_t seed : {0ULL, 1ULL, 17ULL, 4242ULL, 0xFFFFFFFFFFFFULL}) {
        gen.GenerateSystem(seed);
        const auto first = Snapshot(sheet);
        // Changes the sheet, the counters and the state of the source, so the repeat matches only
        // if the seed alone decides the result.
        gen.GenerateSystem(seed + 1); // something else in between
        gen.GenerateSystem(seed);
        EXPECT_EQ(Snapshot(sheet), first) << "seed " << seed;
    }
}

} // namespace
} // namespace kelvoran

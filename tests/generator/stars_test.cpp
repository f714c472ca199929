/*
 * Checks how six ten-sided digits become a star row. The digits add up to a StarRoll from 1 to
 * 1000000, the roll selects a type code from 0 to 23, and GenerateStar writes that code into the
 * sheet. The tests script the dice in rolling order, let a Generator fill a sheet and read the
 * cells back. The size cell holds the number until WriteStarTypeName replaces it, which matters
 * because PrimaryStarType compares these codes. Roles differ in the types they refuse, and a
 * refused type costs another six digits.
 */
#include "generator/generator.h"
#include "generator/star_types.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelvoran {
namespace {

using testing::D10;
using testing::ScriptedSource;

// Six D10 digits, in rolling order, that make the given StarRoll:
// StarRoll = 1 + d1 + 100 d2 + 10000 d3 + 10 d4 + 1000 d5 + 100000 d6.
void ScriptStarRoll(ScriptedSource& source, int starRoll) {
    // Taking off 1 first lets the digits run from 000000 to 999999, so 1000000 becomes six nines.
    // StarRoll 14701 leaves 14700 and is scripted as 0, 7, 1, 0, 4, 0.
    const int v = starRoll - 1;
    const int units = v % 10, tens = v / 10 % 10, hundreds = v / 100 % 10,
              thousands = v / 1000 % 10, tenThousands = v / 10000 % 10,
              hundredThousands = v / 100000 % 10;
    source.Add({D10(units), D10(hundreds), D10(tenThousands), D10(tens), D10(thousands),
                D10(hundredThousands)});
}

struct StarRollCase {
    int starRoll;
    const char* name;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside
// StarRollCase; without it a failing case would show the parameter as raw bytes.
void PrintTo(const StarRollCase& c, std::ostream* os) {
    *os << c.starRoll << " " << c.name;
}

class StarTableTest : public ::testing::TestWithParam<StarRollCase> {};

TEST_P(StarTableTest, RollGivesType) {
    SystemSheet sheet;
    ScriptedSource source;
    ScriptStarRoll(source, GetParam().starRoll);
    Generator gen(sheet, source);
    int cursor = 1;
    // The sole role takes SL and NS too, which the lowest rolls of the table need. A role that
    // refuses them would ask for more digits than are scripted.
    gen.GenerateStar(RoleSoleStar, cursor);
    gen.WriteStarTypeName(1);
    EXPECT_EQ(sheet.CellText(colSize, 1), GetParam().name) << "StarRoll " << GetParam().starRoll;
    EXPECT_TRUE(source.AllUsed());
}

// Pairs such as 35 and 36, or 990000 and 990001, stand on both sides of a border between two
// types, so moving that border by one roll fails a case.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, StarTableTest,
    ::testing::Values(
        StarRollCase{1, "SL"}, StarRollCase{35, "SL"}, StarRollCase{36, "NS"},
        StarRollCase{700, "NS"}, StarRollCase{701, "WZ B"}, StarRollCase{14700, "WZ B"},
        StarRollCase{14701, "WZ C"}, StarRollCase{70000, "WZ F"}, StarRollCase{70001, "Ha A"},
        StarRollCase{70092, "Ha A"}, StarRollCase{70093, "Ha B"}, StarRollCase{355200, "Ha F"},
        StarRollCase{355201, "Ha G"}, StarRollCase{990000, "Ha G"}, StarRollCase{990001, "Gi D"},
        StarRollCase{995400, "Gi F"}, StarRollCase{999900, "Gi G"}, StarRollCase{999901, "Su B"},
        StarRollCase{999980, "Su F"}, StarRollCase{999981, "Su G"}, StarRollCase{1000000, "Su G"}));

TEST(StarTable, EveryRollBelongsToTheCodeOfItsRange) {
    // The per-million column of the table: the odds of every code.
    const std::array<int, StarTypeCount> perMillion = {
        35,     665,    14000, 14000, 14000, 14000, 13300, 92, 9108, 18400, 36800, 73600,
        147200, 634800, 400,   500,   4500,  4500,  10,    10, 20,   20,    20,    20};
    std::array<int, StarTypeCount> counted{};
    // Counting shows how many rolls a code gets, while the Boundaries cases show where the ranges
    // lie. SL must come up 35 times and NS 665 times, which together end at roll 700.
    for (int roll = 1; roll <= 1000000; ++roll)
        ++counted[static_cast<std::size_t>(StarTypeOfRoll(roll))];
    EXPECT_EQ(counted, perMillion);
}

TEST(GenerateStar, DigitsAreWeightedInRollingOrder) {
    struct Case {
        std::array<int, 6> digits;
        int code;
    };
    // d1 units, d2 hundreds, d3 ten-thousands, d4 tens, d5 thousands, d6 hundred-thousands
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},  // 1: SL
        {{9, 9, 9, 9, 9, 9}, 23}, // 1000000: Su G
        {{0, 0, 0, 3, 0, 0}, 0},  // 31: SL
        {{5, 0, 0, 3, 0, 0}, 1},  // 36: NS
        {{0, 7, 0, 0, 0, 0}, 2},  // 701: WZ B
        {{0, 0, 7, 0, 0, 0}, 7},  // 70001: Ha A
        {{0, 0, 9, 0, 0, 9}, 14}, // 990001: Gi D
        {{0, 0, 0, 0, 9, 0}, 2},  // 9001: WZ B
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SystemSheet sheet;
        ScriptedSource source;
        // The digits go in as listed, so this checks the weights that ScriptStarRoll relies on. A
        // 9 as fifth digit means 1 + 9000 = 9001, code 2; weighted as ten-thousands it would give
        // 90001, code 9.
        for (int d : cases[i].digits)
            source.Add(D10(d));
        Generator gen(sheet, source);
        int cursor = 1;
        gen.GenerateStar(RoleSoleStar, cursor);
        const int expected = cases[i].code;
        EXPECT_EQ(sheet.CellInt(colSize, 1), expected) << "case " << i;
    }
}

TEST(GenerateStar, FirstStarRowOfAFreshSheet) {
    SystemSheet sheet;
    ScriptedSource source;
    ScriptStarRoll(source, 500000); // Ha G, code 13
    Generator gen(sheet, source);
    int cursor = 1;
    gen.GenerateStar(RoleCentralStar, cursor);
    EXPECT_EQ(cursor, 2);
    // Row 0 above the data, the star in row 1 and one trailing row.
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "Z");
    EXPECT_EQ(sheet.CellText(colName, 1), "Sonne-1");
    EXPECT_EQ(sheet.CellText(colType, 1), "Sonne");
    EXPECT_EQ(sheet.CellText(colSize, 1), "13");
    for (int c :
         {colLifeZone, colCompanion, colAtmosphere, colHydrography, colClimate, colPopulation,
          colSettlement, colJustice, colCrime, colService, colAvailability, colDataGrid})
        EXPECT_EQ(sheet.CellText(c, 1), "") << "column " << c;
    EXPECT_EQ(gen.Counters().StarCounter, 1);
}

TEST(GenerateStar, CentralStarRejectsSLAndNSAndRollsAgain) {
    SystemSheet sheet;
    ScriptedSource source;
    // A refused roll uses up all six of its digits, so three rolls need 18 dice, and AllUsed shows
    // that none was skipped.
    ScriptStarRoll(source, 1);      // SL: rejected
    ScriptStarRoll(source, 700);    // NS: rejected
    ScriptStarRoll(source, 208001); // Ha F: accepted
    Generator gen(sheet, source);
    int cursor = 1;
    gen.GenerateStar(RoleCentralStar, cursor);
    EXPECT_EQ(sheet.CellInt(colSize, 1), 12);
    EXPECT_EQ(sheet.CellText(colName, 1), "Sonne-1"); // rejected rolls number nothing
    EXPECT_TRUE(source.AllUsed());
}

TEST(GenerateStar, SoleStarAcceptsEveryCode) {
    SystemSheet sheet;
    ScriptedSource source;
    // 36 is the lowest NS roll, a type that RoleCentralStar would refuse.
    ScriptStarRoll(source, 36);
    Generator gen(sheet, source);
    int cursor = 1;
    gen.GenerateStar(RoleSoleStar, cursor);
    EXPECT_EQ(sheet.CellInt(colSize, 1), 1);
}

// The primary is a type code, the candidate a StarRoll. A candidate is accepted when its type's
// inner orbit limit is not above the primary's.
struct OrbitingCase {
    int primary;
    int candidateRoll;
    bool accepted;
};

void PrintTo(const OrbitingCase& c, std::ostream* os) {
    *os << "primary " << c.primary << " roll " << c.candidateRoll;
}

class OrbitingStarTest : public ::testing::TestWithParam<OrbitingCase> {};

TEST_P(OrbitingStarTest, NeverExceedsThePrimaryInnerOrbitLimit) {
    const auto& p = GetParam();
    SystemSheet sheet;
    ScriptedSource source;
    ScriptStarRoll(source, p.candidateRoll);
    // A refused candidate makes GenerateStar roll again, so only these cases get a second set of
    // digits. If the candidate were accepted by mistake, that set would be left over and AllUsed
    // would fail.
    if (!p.accepted)
        ScriptStarRoll(source, 500000); // Ha G, limit 0, always accepted
    Generator gen(sheet, source);
    int cursor = 1;
    gen.GenerateStar(RoleOrbitingStar, cursor, p.primary);
    EXPECT_EQ(sheet.CellInt(colSize, 1),
              p.accepted ? StarTypeOfRoll(p.candidateRoll) : StarTypeOfRoll(500000));
    // GenerateStar writes this word as a placeholder; in the rows of a whole system an orbit
    // number stands here.
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "Orbit");
    EXPECT_TRUE(source.AllUsed());
}

// The limits decide, not the codes: Su B (code 18) may circle Gi E (code 15) because both limits
// are 2, while Gi F (code 16) with limit 5 may not. Equal limits pass.
INSTANTIATE_TEST_SUITE_P(
    Limits, OrbitingStarTest,
    ::testing::Values(OrbitingCase{13, 1, true},         // SL (limit 0) around Ha G (0)
                      OrbitingCase{13, 990001, true},    // Gi D (0) around Ha G (0)
                      OrbitingCase{13, 990401, false},   // Gi E (2) around Ha G (0)
                      OrbitingCase{15, 990401, true},    // Gi E (2) around Gi E (2)
                      OrbitingCase{15, 999901, true},    // Su B (2) around Gi E (2)
                      OrbitingCase{15, 999911, false},   // Su C (3) around Gi E (2)
                      OrbitingCase{15, 990901, false},   // Gi F (5) around Gi E (2)
                      OrbitingCase{23, 999981, true},    // Su G (8) around Su G (8)
                      OrbitingCase{17, 999981, false})); // Su G (8) around Gi G (6)

TEST(GenerateStar, RolesHoldForEverySeed) {
    SeededSource source;
    SystemSheet sheet;
    Generator gen(sheet, source);
    std::set<int> orbitingAroundGiE;
    for (std::uint64_t seed = 0; seed < 20000; ++seed) {
        source.Seed(seed);
        // GenerateSystem starts from an empty sheet and zero counters; here GenerateStar is called
        // directly, so the loop sets up both for each seed.
        sheet.Clear();
        gen.Counters() = {};
        int cursor = 1;
        gen.GenerateStar(RoleCentralStar, cursor);
        // The first call has moved the cursor on, so this star lands in row 2. The primary passed
        // is 15, Gi E with limit 2, whatever the central star turned out to be.
        gen.GenerateStar(RoleOrbitingStar, cursor, 15);
        // Codes 0 and 1 are SL and NS, which a central star may not be.
        ASSERT_GE(sheet.CellInt(colSize, 1), 2);
        const int orbiting = sheet.CellInt(colSize, 2);
        ASSERT_LE(InnerOrbitLimit[static_cast<std::size_t>(orbiting)], 2);
        orbitingAroundGiE.insert(orbiting);
    }
    // Above 15 only Su B, code 18, keeps within limit 2. It has 10 rolls in a million, so the
    // check allows it without requiring that a seed draws it.
    for (int code : orbitingAroundGiE)
        EXPECT_TRUE(code <= 15 || code == 18) << code;
}

TEST(PrimaryStarType, TheLargerCodeOfACloseWins) {
    struct Case {
        const char* row2Orbit;
        const char* code2;
        int expected;
    };
    // Row 2 counts only when its orbit cell is "Z". The pair 12 and 3 also shows that codes
    // compare as numbers, since as text "3" would come after "12".
    const Case cases[] = {
        {"Z", "17", 17}, {"", "17", 12}, {"Z", "3", 12}, {"Z", "12", 12}, {"1", "17", 12}};
    for (const auto& c : cases) {
        SystemSheet sheet;
        ScriptedSource source;
        Generator gen(sheet, source);
        // The rows must exist before their cells are set.
        sheet.SetRowCount(4);
        sheet.SetCellText("Z", colOrbit, 1);
        sheet.SetCellText("12", colSize, 1);
        sheet.SetCellText(c.row2Orbit, colOrbit, 2);
        sheet.SetCellText(c.code2, colSize, 2);
        EXPECT_EQ(gen.PrimaryStarType(), c.expected)
            << "row 2: \"" << c.row2Orbit << "\" " << c.code2;
    }
}

TEST(WriteStarTypeName, ReplacesTheCodeByTheName) {
    SystemSheet sheet;
    ScriptedSource source;
    Generator gen(sheet, source);
    for (int code = 0; code < StarTypeCount; ++code) {
        // Each pass leaves a name in the cell, so the next code has to be written before the next
        // call.
        sheet.SetCellInt(code, colSize, 1);
        gen.WriteStarTypeName(1);
        EXPECT_EQ(sheet.CellText(colSize, 1), StarTypeNames[static_cast<std::size_t>(code)]);
    }
    // The loop takes its expected names from StarTypeNames; this case pins one entry to a literal
    // and starts from a code stored as text.
    sheet.SetCellText("13", colSize, 1);
    gen.WriteStarTypeName(1);
    EXPECT_EQ(sheet.CellText(colSize, 1), "Ha G");
}

struct ConfigurationCase {
    int roll;
    int configuration;
};

// Configuration 0 gets four of the ten faces and the others two each.
TEST(RollStarConfiguration, MapsTheDieToFourConfigurations) {
    const ConfigurationCase cases[] = {{0, 0}, {3, 0}, {4, 1}, {5, 1},
                                       {6, 2}, {7, 2}, {8, 3}, {9, 3}};
    for (const auto& c : cases) {
        SystemSheet sheet;
        ScriptedSource source{D10(c.roll)};
        Generator gen(sheet, source);
        EXPECT_EQ(gen.RollStarConfiguration(), c.configuration) << "die " << c.roll;
        EXPECT_TRUE(source.AllUsed());
    }
}

} // namespace
} // namespace kelvoran

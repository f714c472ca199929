/*
 * Checks the rules that rate a settled world or station: justice, crime, service, availability and
 * the data grid. Justice and crime depend on a die alone. Service and availability also read
 * settlement, population and crime from the row, so those cells must be filled before the call.
 * The rules return their result, and the tests put it nowhere on the sheet. Each case scripts the
 * exact dice, so an extra or a missing draw fails as well.
 */
#include "generator/generator.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace kelvoran {
namespace {

using testing::D100;
using testing::D20;
using testing::D6;
using testing::ScriptedSource;

constexpr int Row = 1;

TEST(RollJusticeAndCrime, EveryFaceOfTheD20) {
    // Indexed by face - 1, so low grades are the common ones: faces 1 to 4 give grade 1, while
    // grades 7 to 10 have one face each.
    const std::array<int, 20> grades = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3,
                                        4, 4, 5, 5, 6, 6, 7, 8, 9, 10};
    for (int face = 1; face <= 20; ++face) {
        SystemSheet sheet;
        // Crime gets the opposite face, whose grade always differs from that of justice. A rule
        // that reused the other's die would therefore fail.
        ScriptedSource source{D20(face), D20(21 - face)};
        Generator gen(sheet, source);
        EXPECT_EQ(gen.RollJustice(), grades[static_cast<std::size_t>(face - 1)])
            << "justice, D20 " << face;
        EXPECT_EQ(gen.RollCrime(), grades[static_cast<std::size_t>(20 - face)])
            << "crime, D20 " << 21 - face;
        EXPECT_TRUE(source.AllUsed());
    }
}

struct RatingCase {
    const char* name;
    const char* settlement;
    // The cells are kept as text so that cases can hold an empty or an out-of-range grade.
    const char* population;
    const char* crime;
    int d6;
    int service;
    int availability;
};

void PrintTo(const RatingCase& c, std::ostream* os) {
    *os << c.name;
}

class ServiceAndAvailabilityTest : public ::testing::TestWithParam<RatingCase> {
protected:
    // Each rule on a fresh row and source, so each must draw its one D6.
    int Roll(bool service) {
        const RatingCase& c = GetParam();
        SystemSheet sheet;
        ScriptedSource source{D6(c.d6)};
        Generator gen(sheet, source);
        sheet.SetCellText(c.settlement, colSettlement, Row);
        sheet.SetCellText(c.population, colPopulation, Row);
        sheet.SetCellText(c.crime, colCrime, Row);
        const int result = service ? gen.RollService(Row) : gen.RollAvailability(Row);
        EXPECT_TRUE(source.AllUsed());
        // The three input cells are left out as they were filled above. Every other cell must stay
        // empty, since storing the rating is up to the caller.
        for (int column = 0; column < ColumnCount; ++column) {
            const bool read =
                column == colSettlement || column == colPopulation || column == colCrime;
            if (!read) {
                EXPECT_EQ(sheet.CellText(column, Row), "") << "wrote column " << column;
            }
        }
        return result;
    }
};

TEST_P(ServiceAndAvailabilityTest, ModifiedAndClamped) {
    EXPECT_EQ(Roll(true), GetParam().service) << "service";
    EXPECT_EQ(Roll(false), GetParam().availability) << "availability";
}

// For these four types the modifier depends on the type alone. "Han" with die 6 gives 6 + 6 = 12,
// held at 10. Types are compared exactly, so "hom" gets neither a type modifier nor the one for
// its grade.
INSTANTIATE_TEST_SUITE_P(
    SettlementModifier, ServiceAndAvailabilityTest,
    ::testing::Values(
        // Outposts and stations: only the settlement type counts, never the grade.
        RatingCase{"Mil +4, grade 1 ignored", "Mil", "1", "1", 1, 5, 5},
        RatingCase{"For +3, grade 1 ignored", "For", "1", "1", 1, 4, 4},
        RatingCase{"Han +6, grade 4 ignored", "Han", "4", "6", 1, 7, 7},
        RatingCase{"Han +6 clamped at 10", "Han", "2", "6", 6, 10, 10},
        RatingCase{"Min +4, grade 3 ignored", "Min", "3", "1", 1, 5, 5},
        RatingCase{"Mil with grade 10 still only +4", "Mil", "10", "1", 2, 6, 6},
        // Anything else adds nothing, and no population modifier either.
        RatingCase{"empty settlement, grade 10", "", "10", "1", 3, 3, 3},
        RatingCase{"lower-case hom is not Hom", "hom", "1", "1", 3, 3, 3},
        RatingCase{"MIL is not Mil", "MIL", "1", "1", 3, 3, 3}));

// "Hom" and "Bio" use the grade: 1 to 4 give -4 to -1, 5 and 6 nothing, 7 to 10 give +1 to +4.
// Grade 1 with die 1 is 1 - 4 = -3, raised to 1. An empty grade or 11 lies outside the table and
// adds nothing.
INSTANTIATE_TEST_SUITE_P(
    PopulationModifier, ServiceAndAvailabilityTest,
    ::testing::Values(RatingCase{"Hom grade 1 -4", "Hom", "1", "1", 5, 1, 1},
                      RatingCase{"Hom grade 2 -3", "Hom", "2", "1", 5, 2, 2},
                      RatingCase{"Hom grade 3 -2", "Hom", "3", "1", 5, 3, 3},
                      RatingCase{"Hom grade 4 -1", "Hom", "4", "1", 5, 4, 4},
                      RatingCase{"Hom grade 5 0, die 1", "Hom", "5", "6", 1, 1, 1},
                      RatingCase{"Hom grade 5 0, die 6", "Hom", "5", "6", 6, 6, 6},
                      RatingCase{"Bio grade 6 0", "Bio", "6", "6", 6, 6, 6},
                      RatingCase{"Bio grade 7 +1", "Bio", "7", "1", 5, 6, 6},
                      RatingCase{"Bio grade 8 +2", "Bio", "8", "1", 5, 7, 7},
                      RatingCase{"Bio grade 9 +3", "Bio", "9", "1", 5, 8, 8},
                      RatingCase{"Bio grade 10 +4", "Bio", "10", "1", 5, 9, 9},
                      RatingCase{"Bio grade 10 clamped", "Bio", "10", "1", 6, 10, 10},
                      RatingCase{"Hom grade 1 clamped at 1", "Hom", "1", "1", 1, 1, 1},
                      RatingCase{"Hom empty grade adds nothing", "Hom", "", "1", 3, 3, 3},
                      RatingCase{"Hom grade 11 adds nothing", "Hom", "11", "1", 3, 3, 3}));

// Crime from 7 to 10 takes 1 to 4 off service and adds the same to availability. The clamp must
// come last: for "Hom" grade 2, crime 10 and die 1, the sum is 1 - 3 = -2, so availability is -2 +
// 4 = 2. Clamping to 1 before adding crime would give 5.
INSTANTIATE_TEST_SUITE_P(
    CrimeModifier, ServiceAndAvailabilityTest,
    ::testing::Values(RatingCase{"crime 6 adds nothing", "Mil", "1", "6", 3, 7, 7},
                      RatingCase{"crime 7: -1 / +1", "Mil", "1", "7", 3, 6, 8},
                      RatingCase{"crime 8: -2 / +2", "Mil", "1", "8", 3, 5, 9},
                      RatingCase{"crime 9: -3 / +3", "Mil", "1", "9", 3, 4, 10},
                      RatingCase{"crime 10: -4 / +4", "For", "1", "10", 1, 1, 8},
                      RatingCase{"empty crime adds nothing", "Mil", "1", "", 3, 7, 7},
                      RatingCase{"crime 11 adds nothing", "Mil", "1", "11", 3, 7, 7},
                      // Both modifiers of a populated world, then the clamp.
                      RatingCase{"Hom grade 2, crime 10, die 6", "Hom", "2", "10", 6, 1, 7},
                      RatingCase{"Hom grade 2, crime 10, die 1", "Hom", "2", "10", 1, 1, 2},
                      RatingCase{"Hom grade 10, crime 10, die 1", "Hom", "10", "10", 1, 1, 9},
                      RatingCase{"Hom grade 10, crime 10, die 6", "Hom", "10", "10", 6, 6, 10},
                      RatingCase{"Bio grade 1, crime 7, die 6", "Bio", "1", "7", 6, 1, 3}));

struct DataGridCase {
    const char* population;
    // An empty value is a rule of its own: the grade decides without a roll, which differs from a
    // roll that happens to succeed.
    std::optional<int> d100; // no die at all when empty
    const char* dataGrid;
};

TEST(RollDataGrid, LimitsByPopulationGrade) {
    // Grade 1 has a data grid up to 60 and grade 2 up to 80, both inclusive; grades 3 and 10 have
    // one without a die. Empty text, 0 and -1 give none and draw nothing. Nor does "2%", so the
    // number in front must not be read as grade 2.
    const DataGridCase cases[] = {
        {"1", 1, "Ja"},  {"1", 60, "Ja"}, {"1", 61, ""},  {"1", 100, ""},  {"2", 1, "Ja"},
        {"2", 80, "Ja"}, {"2", 81, ""},   {"2", 100, ""}, {"3", {}, "Ja"}, {"10", {}, "Ja"},
        {"", {}, ""},    {"0", {}, ""},   {"-1", {}, ""}, {"2%", {}, ""},
    };
    for (const DataGridCase& c : cases) {
        SystemSheet sheet;
        ScriptedSource source;
        if (c.d100)
            source.Add(D100(*c.d100));
        Generator gen(sheet, source);
        sheet.SetCellText(c.population, colPopulation, Row);
        EXPECT_EQ(gen.RollDataGrid(Row), c.dataGrid)
            << "grade \"" << c.population << "\", D100 " << c.d100.value_or(0);
        EXPECT_TRUE(source.AllUsed()) << "grade \"" << c.population << "\"";
        // The number of draws is checked directly, which also covers the cases without a scripted
        // die.
        EXPECT_EQ(source.Drawn(), c.d100 ? 1 : 0) << "grade \"" << c.population << "\"";
    }
}

} // namespace
} // namespace kelvoran

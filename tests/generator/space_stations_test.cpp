#include "generator/generator.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvoran {
namespace {

using testing::D10;
using testing::D20;
using testing::D6;
using testing::ScriptedSource;

// The dice of one station, in rolling order: settlement roll and population
// roll (zero-based RollD10 faces), then justice, crime, service, availability.
void ScriptStation(ScriptedSource& source, int settlementDie, int populationDie, int justice = 1,
                   int crime = 1, int service = 1, int availability = 1) {
    source.Add({D10(settlementDie), D10(populationDie), D20(justice), D20(crime), D6(service),
                D6(availability)});
}

// A sheet with one body row written and NextRow called, as every caller of
// GenerateStation leaves it.
class GenerateStationTest : public ::testing::Test {
protected:
    void WriteBody(const char* orbit, const char* name, const char* type) {
        sheet.SetCellText(orbit, colOrbit, cursor);
        sheet.SetCellText(name, colName, cursor);
        sheet.SetCellText(type, colType, cursor);
        sheet.NextRow(cursor);
    }
    std::string Cell(int column, int row) const { return std::string(sheet.CellText(column, row)); }

    SystemSheet sheet;
    ScriptedSource source;
    Generator gen{sheet, source};
    int cursor = 1;
};

struct SettlementCase {
    const char* name;
    bool inBeltOrRing;
    const char* orbitAbove; // colOrbit of the body's row
    int die;                // zero-based; v = die + 1 (+ 2 below a belt)
    const char* settlement;
};

TEST_F(GenerateStationTest, SettlementByBodyAndRoll) {
    const SettlementCase cases[] = {
        // Below a belt (its row holds the orbit): v 3..12, never "Mil".
        {"belt, v 3", true, "5", 0, "For"},
        {"belt, v 4", true, "5", 1, "Han"},
        {"belt, v 6", true, "5", 3, "Han"},
        {"belt, v 7", true, "5", 4, "Min"},
        {"belt, v 12", true, "5", 9, "Min"},
        {"belt, any text adds 2 unparsed", true, "x", 0, "For"},
        // Below a ring (no orbit in its row): v 1..10 on the same column.
        {"ring, v 1", true, "", 0, "Mil"},
        {"ring, v 2", true, "", 1, "For"},
        {"ring, v 3", true, "", 2, "For"},
        {"ring, v 4", true, "", 3, "Han"},
        {"ring, v 6", true, "", 5, "Han"},
        {"ring, v 7", true, "", 6, "Min"},
        {"ring, v 10", true, "", 9, "Min"},
        // Any other body: the row above is not read.
        {"planet, v 1", false, "7", 0, "Mil"},
        {"planet, v 2", false, "7", 1, "Mil"},
        {"planet, v 3", false, "7", 2, "For"},
        {"planet, v 4", false, "7", 3, "For"},
        {"planet, v 5", false, "7", 4, "Han"},
        {"planet, v 8 (an outpost's 7 would be Min)", false, "7", 7, "Han"},
        {"planet, v 9", false, "7", 8, "Min"},
        {"moon, v 10", false, "", 9, "Min"},
    };
    for (const SettlementCase& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.Clear();
        gen.Counters() = {};
        cursor = 1;
        WriteBody(c.orbitAbove, "Body-1", "Body");
        ScriptStation(source, c.die, 0);
        gen.GenerateStation(c.inBeltOrRing, cursor);
        EXPECT_EQ(Cell(colSettlement, 2), c.settlement);
        EXPECT_EQ(Cell(colPopulation, 2), "1");
        EXPECT_TRUE(source.AllUsed());
    }
}

struct GradeCase {
    int settlementDie; // planet's column: 0 Mil, 2 For, 4 Han, 8 Min
    int populationDie; // zero-based; w = die + 1
    const char* settlement;
    const char* grade;
};

TEST_F(GenerateStationTest, PopulationGradeByTheChosenSettlement) {
    const GradeCase cases[] = {
        {0, 6, "Mil", "1"}, {0, 7, "Mil", "2"}, {0, 8, "Mil", "2"}, {0, 9, "Mil", "3"},
        {2, 8, "For", "1"}, {2, 9, "For", "2"}, {4, 3, "Han", "1"}, {4, 4, "Han", "2"},
        {4, 6, "Han", "2"}, {4, 7, "Han", "3"}, {4, 8, "Han", "3"}, {4, 9, "Han", "4"},
        {8, 6, "Min", "1"}, {8, 7, "Min", "2"}, {8, 9, "Min", "3"},
    };
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(std::string(c.settlement) + ", w " + std::to_string(c.populationDie + 1));
        sheet.Clear();
        gen.Counters() = {};
        cursor = 1;
        WriteBody("3", "Planet-1", "Planet");
        ScriptStation(source, c.settlementDie, c.populationDie);
        gen.GenerateStation(false, cursor);
        EXPECT_EQ(Cell(colSettlement, 2), c.settlement);
        EXPECT_EQ(Cell(colPopulation, 2), c.grade);
        EXPECT_TRUE(source.AllUsed());
    }
}

TEST_F(GenerateStationTest, WritesTheWholeRowAndAdvances) {
    WriteBody("3", "Gasriese-1", "Gasriese");
    sheet.SetCellText("L", colLifeZone, 1);
    sheet.SetCellText("kG", colSize, 1);
    // Han (v 5), grade 2 (w 5), justice 7, crime 10; service 2 + 6 - 4 = 4,
    // availability 2 + 6 + 4 clamped to 10; a grade of 2 adds nothing.
    ScriptStation(source, 4, 4, 17, 20, 2, 2);
    gen.GenerateStation(false, cursor);
    EXPECT_TRUE(source.AllUsed());

    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(gen.Counters().StationCounter, 1);
    const std::string expected[ColumnCount] = {
        "", "", "", "Raumstation-1", "RS", "", "", "", "", "2", "Han", "7", "10", "4", "10", "Ja"};
    for (int column = 0; column < ColumnCount; ++column)
        EXPECT_EQ(Cell(column, 2), expected[column]) << "column " << column;
    // The body's row is left as it was, the new trailing row is empty.
    EXPECT_EQ(Cell(colName, 1), "Gasriese-1");
    EXPECT_EQ(Cell(colSettlement, 1), "");
    for (int column = 0; column < ColumnCount; ++column)
        EXPECT_EQ(Cell(column, 3), "") << "column " << column;
}

TEST_F(GenerateStationTest, AlwaysRatingsAndDataGridWithoutADataGridDie) {
    // A "For" station of grade 1 below a ring: a world of grade 1 would roll
    // a D100 for its data grid, a station never does.
    WriteBody("", "Begleiter-1", "Ring");
    ScriptStation(source, 2, 0, 1, 6, 1, 6);
    gen.GenerateStation(true, cursor);
    EXPECT_TRUE(source.AllUsed());
    EXPECT_EQ(Cell(colSettlement, 2), "For");
    EXPECT_EQ(Cell(colPopulation, 2), "1");
    EXPECT_EQ(Cell(colJustice, 2), "1");
    EXPECT_EQ(Cell(colCrime, 2), "2");
    EXPECT_EQ(Cell(colService, 2), "4");      // 1 + 3, the grade adds nothing
    EXPECT_EQ(Cell(colAvailability, 2), "9"); // 6 + 3
    EXPECT_EQ(Cell(colDataGrid, 2), "Ja");
}

TEST_F(GenerateStationTest, StationsAreNumberedInRowOrderAcrossBodies) {
    WriteBody("4", "Gasriese-1", "Gasriese");
    ScriptStation(source, 0, 0);
    gen.GenerateStation(false, cursor);
    WriteBody("", "Begleiter-1", "Mond");
    ScriptStation(source, 9, 0);
    gen.GenerateStation(false, cursor);
    EXPECT_TRUE(source.AllUsed());

    EXPECT_EQ(cursor, 5);
    EXPECT_EQ(Cell(colName, 1), "Gasriese-1");
    EXPECT_EQ(Cell(colName, 2), "Raumstation-1");
    EXPECT_EQ(Cell(colName, 3), "Begleiter-1");
    EXPECT_EQ(Cell(colName, 4), "Raumstation-2");
    EXPECT_EQ(gen.Counters().StationCounter, 2);
}

TEST_F(GenerateStationTest, CounterContinuesFromTheSheet) {
    gen.Counters().StationCounter = 4;
    WriteBody("2", "Asteroiden-1", "Asteroiden");
    ScriptStation(source, 0, 0);
    gen.GenerateStation(true, cursor);
    EXPECT_EQ(Cell(colName, 2), "Raumstation-5");
    EXPECT_EQ(gen.Counters().StationCounter, 5);
}

} // namespace
} // namespace kelvoran

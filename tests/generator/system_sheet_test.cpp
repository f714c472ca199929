#include "generator/orbit_set.h"
#include "generator/system_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvoran {
namespace {

TEST(SystemSheet, NewSheetHasHeaderAndOneEmptyRow) {
    SystemSheet sheet;
    EXPECT_EQ(sheet.RowCount(), 2);
    const std::vector<std::string> expected = {"Bahn",
                                               "Lebenszone",
                                               "Begleiter",
                                               "Name",
                                               "Typ",
                                               "Gr\xF6\xDF"
                                               "e",
                                               "Atmosph\xE4re",
                                               "Hydrografik",
                                               "Klimatyp",
                                               "Bev\xF6lkerungsgrad",
                                               "Siedlungstyp",
                                               "Justizgrad",
                                               "Kriminalit\xE4t",
                                               "Service",
                                               "Verf\xFCgbarkeit",
                                               "Datenraster"};
    for (int c = 0; c < ColumnCount; ++c) {
        EXPECT_EQ(sheet.CellText(c, 0), expected[static_cast<std::size_t>(c)]);
        EXPECT_EQ(sheet.CellText(c, 1), "");
    }
    EXPECT_EQ(sheet.StarCounter + sheet.GasGiantCounter + sheet.BeltCounter + sheet.PlanetCounter +
                  sheet.CompanionCounter + sheet.StationCounter,
              0);
    EXPECT_FALSE(sheet.Modified);
    EXPECT_TRUE(sheet.FileName.empty());
}

struct CellIntCase {
    const char* text;
    int expected;
};

void PrintTo(const CellIntCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class CellIntTest : public ::testing::TestWithParam<CellIntCase> {};

TEST_P(CellIntTest, ReadsWholeDecimalIntegersOnly) {
    SystemSheet sheet;
    sheet.SetCellText(GetParam().text, colSize, 1);
    EXPECT_EQ(sheet.CellInt(colSize, 1), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CellIntTest,
    ::testing::Values(CellIntCase{"", 0}, CellIntCase{"kG", 0}, CellIntCase{"Ha G", 0},
                      CellIntCase{"40%", 0}, CellIntCase{"0%", 0}, CellIntCase{"12", 12},
                      CellIntCase{"-3", -3}, CellIntCase{"+7", 7}, CellIntCase{"007", 7},
                      CellIntCase{"5 ", 0}, CellIntCase{" 5", 0}, CellIntCase{"-", 0},
                      CellIntCase{"+-5", 0}, CellIntCase{"1e3", 0}, CellIntCase{"32767", 32767},
                      CellIntCase{"-32768", -32768}, CellIntCase{"32768", 0},
                      CellIntCase{"-32769", 0}, CellIntCase{"99999999999", 0}));

TEST(SystemSheet, SetCellIntWritesPlainDecimal) {
    SystemSheet sheet;
    sheet.SetCellInt(-3, colOrbit, 1);
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "-3");
    EXPECT_EQ(sheet.CellInt(colOrbit, 1), -3);
    sheet.SetCellInt(0, colOrbit, 1);
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "0");
}

TEST(SystemSheet, CellsOutsideTheSheetReadEmptyAndIgnoreWrites) {
    SystemSheet sheet;
    sheet.SetCellText("x", colOrbit, 2);
    sheet.SetCellText("x", ColumnCount, 1);
    sheet.SetCellText("x", -1, 1);
    EXPECT_EQ(sheet.CellText(colOrbit, 2), "");
    EXPECT_EQ(sheet.CellText(-1, 0), "");
    EXPECT_EQ(sheet.RowCount(), 2);
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(sheet.CellText(c, 1), "");
}

TEST(SystemSheet, CellsHoldAtMost255Characters) {
    SystemSheet sheet;
    sheet.SetCellText(std::string(300, 'a'), colName, 1);
    EXPECT_EQ(sheet.CellText(colName, 1), std::string(255, 'a'));
}

TEST(NumberedName, IncrementsTheCounterFirst) {
    int counter = 0;
    EXPECT_EQ(NumberedName("Planet-", counter), "Planet-1");
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(NumberedName("Planet-", counter), "Planet-2");
    counter = 41;
    EXPECT_EQ(NumberedName("Raumstation-", counter), "Raumstation-42");
}

TEST(SystemSheet, NextRowAdvancesCursorAndAddsAnEmptyRow) {
    SystemSheet sheet;
    int cursor = 1;
    sheet.SetCellText("Z", colOrbit, 1);
    sheet.NextRow(cursor);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(sheet.RowCount(), 3);
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(sheet.CellText(c, 2), "");
}

TEST(SystemSheet, NextRowCountsRowsNotTheCursor) {
    SystemSheet sheet;
    int cursor = 10; // the row count is incremented, never derived from it
    sheet.NextRow(cursor);
    EXPECT_EQ(cursor, 11);
    EXPECT_EQ(sheet.RowCount(), 3);
}

// Fills rows 1..n with text and sets every counter, to see what discarding keeps.
void FillSheet(SystemSheet& sheet, int n) {
    int cursor = 1;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            sheet.SetCellText("v", c, cursor);
        sheet.NextRow(cursor);
    }
    sheet.SetCellText("typed", colName, cursor); // into the trailing empty row
    sheet.StarCounter = 1;
    sheet.GasGiantCounter = 2;
    sheet.BeltCounter = 3;
    sheet.PlanetCounter = 4;
    sheet.CompanionCounter = 5;
    sheet.StationCounter = 6;
}

TEST(DiscardSystem, WithoutDataRowsAsksNothingAndClearsTheEmptyRow) {
    SystemSheet sheet;
    int asked = 0;
    sheet.ConfirmDiscard = [&] {
        ++asked;
        return false;
    };
    sheet.SetCellText("typed", colName, 1);
    EXPECT_TRUE(sheet.DiscardSystem());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(sheet.CellText(colName, 1), "");
    EXPECT_EQ(sheet.RowCount(), 2);
}

TEST(DiscardSystem, CancelKeepsEverything) {
    SystemSheet sheet;
    FillSheet(sheet, 3);
    sheet.Modified = true;
    int asked = 0;
    sheet.ConfirmDiscard = [&] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(sheet.DiscardSystem());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sheet.RowCount(), 5);
    EXPECT_EQ(sheet.CellText(colDataGrid, 3), "v");
    EXPECT_EQ(sheet.CellText(colName, 4), "typed");
    EXPECT_EQ(sheet.StarCounter, 1);
    EXPECT_EQ(sheet.StationCounter, 6);
    EXPECT_TRUE(sheet.Modified);
}

TEST(DiscardSystem, OkEmptiesRowsAndCountersButKeepsHeaderAndModified) {
    for (bool modified : {false, true}) {
        SystemSheet sheet;
        FillSheet(sheet, 3);
        sheet.Modified = modified;
        sheet.ConfirmDiscard = [] { return true; };
        EXPECT_TRUE(sheet.DiscardSystem());
        EXPECT_EQ(sheet.RowCount(), 2);
        EXPECT_EQ(sheet.CellText(colOrbit, 0), "Bahn");
        EXPECT_EQ(sheet.Modified, modified);
        EXPECT_EQ(sheet.StarCounter + sheet.GasGiantCounter + sheet.BeltCounter +
                      sheet.PlanetCounter + sheet.CompanionCounter + sheet.StationCounter,
                  0);
        // Rows that come back later show nothing of the discarded system.
        int cursor = 1;
        for (int i = 0; i < 4; ++i)
            sheet.NextRow(cursor);
        for (int r = 1; r < sheet.RowCount(); ++r)
            for (int c = 0; c < ColumnCount; ++c)
                ASSERT_EQ(sheet.CellText(c, r), "") << "cell " << c << ", " << r;
    }
}

TEST(DiscardSystem, WithoutAConfirmationItProceeds) {
    SystemSheet sheet;
    FillSheet(sheet, 2);
    EXPECT_TRUE(sheet.DiscardSystem());
    EXPECT_EQ(sheet.RowCount(), 2);
}

TEST(SystemSheet, HoldsAHundredThousandRows) {
    SystemSheet sheet;
    int cursor = 1;
    for (int i = 1; i <= 100000; ++i) {
        sheet.SetCellInt(i % 20 + 1, colOrbit, cursor);
        sheet.NextRow(cursor);
    }
    EXPECT_EQ(sheet.RowCount(), 100002);
    EXPECT_EQ(cursor, 100001);
    EXPECT_EQ(sheet.CellInt(colOrbit, 100000), 100000 % 20 + 1);
}

// Records what a view would be told.
class RecordingObserver : public SheetObserver {
public:
    void RowCountAboutToChange(int oldCount, int newCount) override {
        events.push_back("about " + std::to_string(oldCount) + ">" + std::to_string(newCount));
    }
    void RowCountChanged(int oldCount, int newCount) override {
        events.push_back("rows " + std::to_string(oldCount) + ">" + std::to_string(newCount));
    }
    void CellChanged(int column, int row) override {
        events.push_back("cell " + std::to_string(column) + "," + std::to_string(row));
    }
    void RepaintRequested() override { events.push_back("repaint"); }
    std::vector<std::string> events;
};

TEST(SystemSheet, TellsItsObserverEveryChange) {
    SystemSheet sheet;
    sheet.RequestRepaint(); // nobody listens: nothing happens
    RecordingObserver observer;
    sheet.SetObserver(&observer);
    int cursor = 1;
    sheet.SetCellText("Z", colOrbit, cursor);
    sheet.NextRow(cursor);
    sheet.RequestRepaint();
    sheet.DiscardSystem();
    const std::vector<std::string> expected = {"cell 0,1", "about 2>3", "rows 2>3", "repaint",
                                               "cell 0,1", "about 3>2", "rows 3>2"};
    EXPECT_EQ(observer.events, expected);
}

TEST(OrbitSet, Operations) {
    OrbitSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.Include(3);
    set.IncludeRange(10, 12);
    set.IncludeRange(7, 6); // hi below lo: nothing
    set.Include(24);        // outside 0..23: ignored
    for (int o = 0; o <= 23; ++o)
        EXPECT_EQ(set.Contains(o), o == 3 || (o >= 10 && o <= 12)) << o;
    EXPECT_FALSE(set.Contains(24));
    EXPECT_FALSE(set.Contains(-1));

    OrbitSet copy = set; // value semantics: the copy is its own
    copy.Include(0);
    EXPECT_FALSE(set.Contains(0));
    EXPECT_TRUE(copy.Contains(0));
    EXPECT_EQ((OrbitSet{3, 10, 11, 12}), set);
}

} // namespace
} // namespace kelvoran

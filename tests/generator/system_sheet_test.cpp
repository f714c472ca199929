/*
 * Fixes the rules of SystemSheet, its number parsing, NumberedName and OrbitSet, and then puts the
 * sheet through long random runs. The small tests state the rules one at a time: row 0 is the
 * header, an empty row trails, cells outside the sheet read empty and ignore writes, and only a
 * text that is a number as a whole reads as one. ReferenceSheet keeps the sheet's rules on plain
 * strings. The random tests make each change to both tables in the same step, since SameRow and
 * SameCells then expect them to be equal.
 */
#include "generator/dice.h"
#include "generator/orbit_set.h"
#include "generator/system_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {
namespace {

TEST(SystemSheet, NewSheetHasHeaderAndOneEmptyRow) {
    SystemSheet sheet;
    EXPECT_EQ(sheet.RowCount(), 2);
    // The umlauts are single Latin-1 bytes, not UTF-8. One text is written in two pieces because a
    // hex escape takes in every hex digit that follows, and the "e" after \xDF would become part
    // of it; the letters after the other escapes are no hex digits.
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
}

// The last field defaults to true, so a case with two values stands for a written number. "0" and
// "" both expect 0 and differ only there.
struct CellIntCase {
    const char* text;
    int expected;
    // Whether the text is a number at all, rather than reading 0 for want of one.
    bool number = true;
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

// The reading tells a written number from a text that only reads as 0; the
// numbers it finds are those CellInt reads.
TEST_P(CellIntTest, CellNumberFindsTheSameNumbersOrNone) {
    const CellIntCase& c = GetParam();
    const std::optional<std::int16_t> number = CellNumber(c.text);
    EXPECT_EQ(number.has_value(), c.number) << '"' << c.text << '"';
    // Where CellNumber finds nothing, the parsers must give 0. "32768" has no number and reads 0;
    // it is neither wrapped nor clamped.
    EXPECT_EQ(number.value_or(0), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(ParseCellInt(c.text), c.expected) << '"' << c.text << '"';
}

// Numbers are those of a signed 16-bit integer: -32768 and 32767 are read, one step beyond either
// is none. One leading sign and leading zeros are accepted, while a blank, a percent sign or a
// second sign spoils the whole text. The cases are named by index, as "40%" could not be a test
// name; PrintTo supplies the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, CellIntTest,
    ::testing::Values(CellIntCase{"", 0, false}, CellIntCase{"kG", 0, false},
                      CellIntCase{"Ha G", 0, false}, CellIntCase{"40%", 0, false},
                      CellIntCase{"0%", 0, false}, CellIntCase{"0", 0}, CellIntCase{"-0", 0},
                      CellIntCase{"+0", 0}, CellIntCase{"12", 12}, CellIntCase{"-3", -3},
                      CellIntCase{"+7", 7}, CellIntCase{"007", 7}, CellIntCase{"5 ", 0, false},
                      CellIntCase{" 5", 0, false}, CellIntCase{"-", 0, false},
                      CellIntCase{"+", 0, false}, CellIntCase{"+-5", 0, false},
                      CellIntCase{"++5", 0, false}, CellIntCase{"1e3", 0, false},
                      CellIntCase{"0x1F", 0, false}, CellIntCase{"32767", 32767},
                      CellIntCase{"-32768", -32768}, CellIntCase{"32768", 0, false},
                      CellIntCase{"-32769", 0, false}, CellIntCase{"99999999999", 0, false}));

TEST(SystemSheet, SetCellIntWritesPlainDecimal) {
    SystemSheet sheet;
    sheet.SetCellInt(-3, colOrbit, 1);
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "-3");
    EXPECT_EQ(sheet.CellInt(colOrbit, 1), -3);
    // Zero is written as a digit, not as an empty cell, and replaces the longer "-3" completely.
    sheet.SetCellInt(0, colOrbit, 1);
    EXPECT_EQ(sheet.CellText(colOrbit, 1), "0");
}

TEST(SystemSheet, CellsOutsideTheSheetReadEmptyAndIgnoreWrites) {
    SystemSheet sheet;
    // A new sheet has rows 0 and 1, so row 2 is the first outside; ColumnCount and -1 lie just
    // past either end of row 1.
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

// The counter holds the last number given out, so 0 means none yet and 41 leads to 42.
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

// Fills rows 1..n with text, and types into the trailing empty row.
void FillSheet(SystemSheet& sheet, int n) {
    // Each pass fills the trailing row and adds a new one, so the cursor ends at n + 1 and the
    // sheet has n + 2 rows: 40 gives 42. With n = 0 only the typed name is written, in row 1.
    int cursor = 1;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            sheet.SetCellText("v", c, cursor);
        sheet.NextRow(cursor);
    }
    sheet.SetCellText("typed", colName, cursor);
}

TEST(SystemSheet, ClearKeepsTheHeaderAndEmptiesEveryOtherRow) {
    for (int rows : {0, 3, 40}) {
        SCOPED_TRACE(rows);
        SystemSheet sheet;
        FillSheet(sheet, rows);
        sheet.Clear();
        EXPECT_EQ(sheet.RowCount(), 2);
        EXPECT_EQ(sheet.CellText(colOrbit, 0), "Bahn");
        EXPECT_EQ(sheet.CellText(colName, 1), "");
        // Rows that come back later show nothing of the cleared system.
        int cursor = 1;
        // 45 calls bring the sheet to 47 rows, more than the 42 of the largest one filled, so
        // every row that held text comes back and is looked at.
        for (int i = 0; i < 45; ++i)
            sheet.NextRow(cursor);
        for (int r = 1; r < sheet.RowCount(); ++r)
            for (int c = 0; c < ColumnCount; ++c)
                ASSERT_EQ(sheet.CellText(c, r), "") << "cell " << c << ", " << r;
    }
}

TEST(SystemSheet, HoldsAHundredThousandRows) {
    SystemSheet sheet;
    int cursor = 1;
    // The cursor equals i at the start of each pass, so row i holds i % 20 + 1 and row 100000 must
    // read 1.
    for (int i = 1; i <= 100000; ++i) {
        sheet.SetCellInt(i % 20 + 1, colOrbit, cursor);
        sheet.NextRow(cursor);
    }
    EXPECT_EQ(sheet.RowCount(), 100002);
    EXPECT_EQ(cursor, 100001);
    EXPECT_EQ(sheet.CellInt(colOrbit, 100000), 100000 % 20 + 1);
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
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    // Equality also shows that the reversed range and the ignored 24 left no trace.
    EXPECT_EQ((OrbitSet{3, 10, 11, 12}), set);
}

} // namespace
} // namespace kelvoran

namespace kelvoran {
namespace {

// The sheet keeps each row's cells in one run of bytes; whatever order cells
// are written in, it must read back exactly what a plain table of strings
// holds. A long random run of every write the program makes, checked against
// such a table after each step, reaches the writes at a row's end and in its
// middle, rows dropped and grown again, and the int cells.
class ReferenceSheet {
public:
    ReferenceSheet() : rows_(2) {
        for (int c = 0; c < ColumnCount; ++c)
            rows_[0][static_cast<std::size_t>(c)] =
                std::string(HeaderTexts[static_cast<std::size_t>(c)]);
    }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // A count below 2, negative ones included, still leaves the header and one row. The limit
    // comes before the cast, which would turn a negative count into a huge one.
    void SetRowCount(int count) { rows_.resize(static_cast<std::size_t>(std::max(count, 2))); }
    // Shrinks to the header first, since going straight to two rows would keep the old texts of
    // row 1.
    void Clear() {
        rows_.resize(1);
        rows_.resize(2);
    }
    void Set(std::string_view text, int column, int row) {
        if (column >= 0 && column < ColumnCount && row >= 0 && row < RowCount())
            rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                std::string(text.substr(0, MaxCellLength));
    }
    // Unlike Set this checks nothing, so callers must ask for existing cells only.
    const std::string& Get(int column, int row) const {
        return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }

private:
    std::vector<std::array<std::string, ColumnCount>> rows_;
};

::testing::AssertionResult SameRow(const SystemSheet& sheet, const ReferenceSheet& reference,
                                   int r) {
    // Reads the row by CellText, RowTexts and CellInt and holds each against the plain strings.
    // RowTexts fills an entry for every column and returns the count up to the last cell with
    // text: text in column 3 alone gives 4.
    std::array<std::string_view, ColumnCount> row;
    const int used = sheet.RowTexts(r, row);
    int wantUsed = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        const std::string& want = reference.Get(c, r);
        if (!want.empty())
            wantUsed = c + 1;
        if (sheet.CellText(c, r) != want || row[static_cast<std::size_t>(c)] != want)
            return ::testing::AssertionFailure()
                   << "cell " << c << ", " << r << ": \"" << sheet.CellText(c, r)
                   << "\" instead of \"" << want << '"';
        // Parsing the reference text afresh catches a cell whose number no longer fits its text.
        if (sheet.CellInt(c, r) != ParseCellInt(want))
            return ::testing::AssertionFailure() << "CellInt of cell " << c << ", " << r;
    }
    if (used != wantUsed)
        return ::testing::AssertionFailure() << "row " << r << " has " << used << " cells";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameCells(const SystemSheet& sheet, const ReferenceSheet& reference) {
    // Has to come first, because SameRow goes by row number and Get does not check it.
    if (sheet.RowCount() != reference.RowCount())
        return ::testing::AssertionFailure()
               << "rows " << sheet.RowCount() << " instead of " << reference.RowCount();
    for (int r = 0; r < sheet.RowCount(); ++r)
        if (auto same = SameRow(sheet, reference, r); !same)
            return same;
    return ::testing::AssertionSuccess();
}

TEST(SystemSheetLayout, RandomWritesReadBackAsAPlainTable) {
    SeededSource dice(2026);
    const auto draw = [&](std::uint32_t n) { return static_cast<int>(dice.Draw(n)); };
    SystemSheet sheet;
    ReferenceSheet reference;
    for (int step = 0; step < 60000; ++step) {
        const int rows = sheet.RowCount();
        const int column = draw(ColumnCount);
        // Row 0 can be drawn as well, so the header is rewritten like any other row. A row equal
        // to the count lies outside, and both tables must ignore the write.
        const int row = draw(static_cast<std::uint32_t>(rows + 1)); // now and then just outside
        std::string text;
        const int lengths[] = {0, 1, 3, 9, 40, 255, 300};
        text.assign(static_cast<std::size_t>(lengths[draw(7)]), static_cast<char>('a' + draw(26)));
        // Half of the steps write a text or a number. In cases 7 to 9 the drawn row only decides
        // which row is compared afterwards.
        switch (draw(10)) {
        case 0:
        case 1:
        case 2:
            sheet.SetCellText(text, column, row);
            reference.Set(text, column, row);
            break;
        case 3:
        case 4: {
            // A third of the numbers run from -35000 to 34999, past both ends of the 16-bit range,
            // where the cell keeps its digits but CellInt reads 0. The others are 0 to 39.
            const int value = draw(3) == 0 ? draw(70000) - 35000 : draw(40);
            sheet.SetCellInt(value, column, row);
            reference.Set(std::to_string(value), column, row);
            break;
        }
        case 5: { // a cell copied from another cell of the same sheet
            const int fromColumn = draw(ColumnCount);
            const int fromRow = draw(static_cast<std::uint32_t>(rows));
            // Copied before the write, so that the reference gets the text as it was. The sheet is
            // handed its own cell's text directly and must cope with that while it changes.
            const std::string copied(sheet.CellText(fromColumn, fromRow));
            sheet.SetCellText(sheet.CellText(fromColumn, fromRow), column, row);
            reference.Set(copied, column, row);
            break;
        }
        case 6: {
            std::vector<std::string> texts(static_cast<std::size_t>(draw(ColumnCount + 1)));
            for (std::string& t : texts)
                t.assign(static_cast<std::size_t>(lengths[draw(6)]), 'r');
            const std::vector<std::string_view> views(texts.begin(), texts.end());
            sheet.SetRowTexts(views, row);
            // SetRowTexts replaces the whole row, so columns past the given texts become empty in
            // the reference too.
            for (int c = 0; c < ColumnCount; ++c)
                reference.Set(static_cast<std::size_t>(c) < texts.size()
                                  ? std::string_view(texts[static_cast<std::size_t>(c)])
                                  : std::string_view(),
                              c, row);
            break;
        }
        case 7: {
            int cursor = rows - 1;
            sheet.NextRow(cursor);
            reference.SetRowCount(rows + 1);
            break;
        }
        case 8: {
            // One count in four is 0 to 299, the others lie between 20 rows fewer and 19 more.
            // From 2 rows that can be -18, which both tables must turn into 2.
            const int count = draw(4) == 0 ? draw(300) : rows + draw(40) - 20;
            sheet.SetRowCount(count);
            reference.SetRowCount(count);
            break;
        }
        case 9:
            if (draw(50) == 0) {
                sheet.Clear();
                reference.Clear();
            }
            break;
        }
        // The row written, every step; the whole sheet now and then, since a
        // write could also have damaged another row.
        if (row < sheet.RowCount()) {
            // Nothing is left to compare if the write fell just outside or this step dropped the
            // row, hence the test against the present row count.
            ASSERT_TRUE(SameRow(sheet, reference, row)) << "after step " << step;
        }
        if (step % 256 == 0) {
            ASSERT_TRUE(SameCells(sheet, reference)) << "after step " << step;
        }
        // Now and then the walk goes on in a copy: its rows hold their texts
        // without the room the written rows keep to grow in.
        if (step % 1024 == 512) {
            // Step 512 and its successors are multiples of 256, so the whole sheet was compared
            // just before; a difference found below comes from the copy.
            sheet = SystemSheet(sheet);
            ASSERT_TRUE(SameCells(sheet, reference)) << "copy after step " << step;
        }
    }
    ASSERT_TRUE(SameCells(sheet, reference));
}

// Rows of full cells, 4 KB each, rewritten again and again: each must keep
// its other cells and its neighbours whole.
TEST(SystemSheetLayout, FullRowsRewrittenAgainAndAgain) {
    SystemSheet sheet;
    ReferenceSheet reference;
    sheet.SetRowCount(40);
    reference.SetRowCount(40);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            // Columns are filled with A to P, so a text that slid into a neighbour shows by its
            // letter. 16 cells of 255 characters make 4080 a row, the header row included.
            const std::string full(MaxCellLength, static_cast<char>('A' + c));
            sheet.SetCellText(full, c, r);
            reference.Set(full, c, r);
        }
    ASSERT_TRUE(SameCells(sheet, reference));
    SeededSource dice(7);
    for (int step = 0; step < 3000; ++step) {
        const int row = static_cast<int>(dice.Draw(40));
        const int column = static_cast<int>(dice.Draw(ColumnCount));
        // Lengths from 0 to 255 make cells shrink and grow again between full neighbours.
        const std::string text(dice.Draw(256), static_cast<char>('a' + step % 26));
        sheet.SetCellText(text, column, row);
        reference.Set(text, column, row);
        ASSERT_TRUE(SameCells(sheet, reference)) << "after step " << step;
    }
}

TEST(SystemSheetLayout, CopiesAndMovesAreSheetsOfTheirOwn) {
    SystemSheet sheet;
    FillSheet(sheet, 40);
    sheet.SetCellInt(12, colSize, 7);
    SystemSheet copy(sheet);
    sheet.SetCellText("neu", colName, 7);
    EXPECT_EQ(copy.CellText(colName, 7), "v");
    EXPECT_EQ(copy.CellInt(colSize, 7), 12);
    EXPECT_EQ(copy.RowCount(), 42);

    SystemSheet moved(std::move(sheet));
    EXPECT_EQ(moved.CellText(colName, 7), "neu");
    // What was moved from is an empty sheet, usable again.
    EXPECT_EQ(sheet.RowCount(), 2); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(sheet.CellText(colName, 0), "Name");
    sheet.SetCellText("x", colName, 1);
    EXPECT_EQ(sheet.CellText(colName, 1), "x");

    // Assigns over a sheet that already holds 42 rows, whose "v" has to give way.
    copy = moved;
    EXPECT_EQ(copy.CellText(colName, 7), "neu");
}

} // namespace
} // namespace kelvoran

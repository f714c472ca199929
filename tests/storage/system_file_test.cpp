/*
 * Checks the text format of system files in both directions. Table cases either read given bytes
 * into a sheet and compare its rows, or write a sheet and compare the file's bytes; the round
 * trips write and read back in memory. Each table case is a struct holding input and expected
 * result, run by one parameterized test body. The large inputs check row numbers beyond 16 bits
 * and the lifetime of cell text after edits and copies.
 */
#include "storage/system_file.h"
#include "storage_test_support.h"

#include "generator/dice.h"
#include "generator/generator.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace kelvoran {
namespace {

using namespace std::string_literals;
using testing::AddRows;
using testing::DataRows;
using testing::HeaderLine;
using testing::Rows;

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// ---------------------------------------------------------------------------
// Reading

// What a read should give: a sheet, or the rejection of the file.
enum class ReadResult { Accepted, InvalidFormat };

// The bytes are a std::string because they may contain a zero byte; such a literal needs the s
// suffix, or it would end there. For InvalidFormat the rows are not looked at.
struct ReadCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters and
    // digits.
    const char* name;
    std::string bytes;
    ReadResult result;
    Rows rows; // data rows, trailing empty cells left out
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it, failures would show the struct as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadSystemFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSystemFileTest, FillsRowsFromLineOne) {
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    testing::WriteBytes(path, c.bytes);

    if (c.result == ReadResult::InvalidFormat) {
        // Returning normally is the failure here. An exception of another type is not caught and
        // fails the test through GoogleTest.
        try {
            ReadSystemFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const FileError& error) {
            EXPECT_EQ(error.FailureKind(), FileError::Kind::InvalidFormat);
            EXPECT_EQ(error.Message(), QStringLiteral("Dateiformat ung\u00fcltig!"));
        }
        return;
    }
    const SystemSheet sheet = ReadSystemFile(path);
    // The header cells must be the fixed texts whatever the file's first line holds after "Bahn;",
    // as in AnythingAfterBahn.
    for (int col = 0; col < ColumnCount; ++col)
        EXPECT_EQ(sheet.CellText(col, 0), HeaderTexts[static_cast<std::size_t>(col)]);
    EXPECT_EQ(DataRows(sheet), c.rows);
    // The two extra rows are the header and the empty last row, so HeaderOnly gives 2. DataRows
    // does not return that last row, hence the separate check below.
    EXPECT_EQ(sheet.RowCount(), static_cast<int>(c.rows.size()) + 2);
    EXPECT_TRUE(testing::LastRowEmpty(sheet));
}

// First cell of LongLineCut, whose line has 10 + 1 + 289 = 300 characters. The 255 kept end inside
// the y text, which no separator closes, so only X10 remains. Line254KeepsItsLastField has 100 + 1
// + 153 = 254, leaving room for the appended separator; one more b takes that room. In
// Line255EndsInSeparators the cut keeps 4 of the 10 separators, enough to close the b cell.
const std::string X10 = Repeat('x', 10);

// A row has 16 cells, so TwentyFields loses 16 to 19, and in SixteenSeparatorsThenText the first x
// falls into a 17th cell and is dropped, while 15 separators put it in the last column. CR, LF and
// CR LF each end one line, but LF CR ends two: in MixedLineEnds, "1\r\r\n" gives row 1 and an
// empty row, and "2\n\r" gives row 2 and another empty row. Ctrl-Z ends the input even inside a
// line, and the text before it still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSystemFileTest,
    ::testing::Values(
        ReadCase{"HeaderOnly", HeaderLine + "\r\n", ReadResult::Accepted, {}},
        ReadCase{"BareBahnWithoutLineEnd", "Bahn;", ReadResult::Accepted, {}},
        ReadCase{"AnythingAfterBahn",
                 "Bahn;irgendwas \x80\r\nZ;;;Sonne-1\r\n",
                 ReadResult::Accepted,
                 {{"Z", "", "", "Sonne-1"}}},
        ReadCase{"LowerCaseHeader", "bahn;lebenszone\r\n1\r\n", ReadResult::InvalidFormat, {}},
        ReadCase{"HeaderWithoutSemicolon", "Bahn\r\n1\r\n", ReadResult::InvalidFormat, {}},
        ReadCase{"FourCharacters", "Bahn", ReadResult::InvalidFormat, {}},
        ReadCase{"EmptyFile", "", ReadResult::InvalidFormat, {}},
        ReadCase{"OnlyCtrlZ",
                 "\x1A"
                 "Bahn;\r\n",
                 ReadResult::InvalidFormat,
                 {}},
        ReadCase{"SemicolonSplitsCells",
                 "Bahn;\r\n1;Planet-1;Gas;Riese\r\n",
                 ReadResult::Accepted,
                 {{"1", "Planet-1", "Gas", "Riese"}}},
        ReadCase{"TwentyFields",
                 "Bahn;\r\n0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19\r\n",
                 ReadResult::Accepted,
                 {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                   "15"}}},
        ReadCase{"EmptyLineTakesARow", "Bahn;\r\n\r\n3\r\n", ReadResult::Accepted, {{}, {"3"}}},
        // An empty row is written as its separators: they take a row, and
        // leave it empty.
        ReadCase{"SeparatorsOnlyTakeAnEmptyRow",
                 "Bahn;\r\n;;;;;;;;;;;;;;;\r\n;\r\n" + Repeat(';', 40) + "\r\n4\r\n",
                 ReadResult::Accepted,
                 {{}, {}, {}, {"4"}}},
        ReadCase{"TrailingSeparatorsCloseEmptyCells",
                 "Bahn;\r\n1;;Planet-1" + Repeat(';', 30) + "\r\n;;x;\r\n",
                 ReadResult::Accepted,
                 {{"1", "", "Planet-1"}, {"", "", "x"}}},
        ReadCase{"SixteenSeparatorsThenText",
                 "Bahn;\r\n" + Repeat(';', 16) + "x\r\n" + Repeat(';', 15) + "x\r\n",
                 ReadResult::Accepted,
                 {{}, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "x"}}},
        ReadCase{"LastLineWithoutLineEnd",
                 "Bahn;\r\n1\r\n2;L",
                 ReadResult::Accepted,
                 {{"1"}, {"2", "L"}}},
        ReadCase{"CtrlZEndsTheFile",
                 "Bahn;\r\n1\r\n2;L\x1A"
                 "3\r\n4\r\n",
                 ReadResult::Accepted,
                 {{"1"}, {"2", "L"}}},
        ReadCase{"CtrlZAfterLineEnd", "Bahn;\r\n1\r\n\x1A", ReadResult::Accepted, {{"1"}}},
        ReadCase{
            "LfOnlyLines", "Bahn;Lebenszone\n1;L\n2\n", ReadResult::Accepted, {{"1", "L"}, {"2"}}},
        ReadCase{"CrOnlyLines", "Bahn;\r1;L\r2", ReadResult::Accepted, {{"1", "L"}, {"2"}}},
        ReadCase{"MixedLineEnds",
                 "Bahn;\n1\r\r\n2\n\r3\r\n",
                 ReadResult::Accepted,
                 {{"1"}, {}, {"2"}, {}, {"3"}}},
        ReadCase{"UndefinedAndOtherBytes",
                 "Bahn;\r\n\x81;\x8D;\x8F;\x90;\x9D;\x80\xFF;\x00\x7F\r\n"s,
                 ReadResult::Accepted,
                 {{"\x81", "\x8D", "\x8F", "\x90", "\x9D", "\x80\xFF", "\x00\x7F"s}}},
        // Of a long line only 255 characters count; the rest is skipped up to
        // the line end. Here the appended ";" no longer fits, so the text
        // after the last ";" is lost.
        ReadCase{"LongLineCut",
                 "Bahn;\r\n" + X10 + ";" + Repeat('y', 289) + "\r\nnext\r\n",
                 ReadResult::Accepted,
                 {{X10}, {"next"}}},
        ReadCase{"Line254KeepsItsLastField",
                 "Bahn;\r\n" + Repeat('a', 100) + ";" + Repeat('b', 153) + "\r\n",
                 ReadResult::Accepted,
                 {{Repeat('a', 100), Repeat('b', 153)}}},
        ReadCase{"Line255LosesItsLastField",
                 "Bahn;\r\n" + Repeat('a', 100) + ";" + Repeat('b', 154) + "\r\n",
                 ReadResult::Accepted,
                 {{Repeat('a', 100)}}},
        // Cut to 255 characters that end in separators: the text before them
        // was a whole cell.
        ReadCase{"Line255EndsInSeparators",
                 "Bahn;\r\n" + Repeat('a', 100) + ";" + Repeat('b', 150) + Repeat(';', 10) +
                     "c\r\n",
                 ReadResult::Accepted,
                 {{Repeat('a', 100), Repeat('b', 150)}}},
        ReadCase{"LongHeaderLine",
                 "Bahn;" + Repeat('h', 1000) + "\r\n1\r\n",
                 ReadResult::Accepted,
                 {{"1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSystemFile, RowsGoOnPastSixteenBits) {
    // More than 65,535, so a 16-bit row number would wrap: row 100,000 would become 34,464 and
    // hold "34463" instead of "99999".
    const int lines = 100'000;
    std::string bytes = "Bahn;\r\n";
    for (int i = 0; i < lines; ++i)
        bytes += std::to_string(i) + ";L\r\n";
    QBuffer buffer;
    // Must come before open, as QBuffer::setData does nothing on an open buffer.
    buffer.setData(QByteArray::fromStdString(bytes));
    buffer.open(QIODevice::ReadOnly);
    const SystemSheet sheet = ReadSystemText(buffer);
    EXPECT_EQ(sheet.RowCount(), lines + 2);
    EXPECT_EQ(sheet.CellText(colOrbit, lines), std::to_string(lines - 1));
    EXPECT_EQ(sheet.CellText(colLifeZone, 70'000), "L");
}

// A large file's rows are cut from one block; edits that grow rows move them
// out of it, and copies own what they hold. Every cell must survive all that.
TEST(ReadSystemFile, LargeFileRowsSurviveEditsAndCopies) {
    const int lines = 60'000;
    std::string bytes = "Bahn;\r\n";
    for (int i = 0; i < lines; ++i)
        bytes += std::to_string(i) + ";L;;Planet-" + std::to_string(i) + ";Planet;" +
                 std::to_string(i % 11) + ";standard;40%\r\n";
    // The limit is 2,097,152 bytes. A line takes about 45, so 60,000 lines give some 2.7 million;
    // shorter or fewer lines could fall below it.
    ASSERT_GT(bytes.size(), 2u << 20) << "large enough for a block of its own";
    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(bytes));
    buffer.open(QIODevice::ReadOnly);
    SystemSheet sheet = ReadSystemText(buffer);
    ASSERT_EQ(sheet.RowCount(), lines + 2);

    // Works out a cell from its row, which is one more than the line's number i. Row 15 has i =
    // 14: renamed to "Neuer-Name-14", size "3" and data grid "Ja".
    const auto expected = [](int row, int column) -> std::string {
        const int i = row - 1;
        switch (column) {
        case colOrbit:
            return std::to_string(i);
        case colLifeZone:
            return "L";
        case colName:
            return (i % 7 == 0 ? "Neuer-Name-" : "Planet-") + std::to_string(i);
        case colType:
            return "Planet";
        case colSize:
            return std::to_string(i % 11);
        case colAtmosphere:
            return "standard";
        case colHydrography:
            return "40%";
        case colDataGrid:
            return i % 7 == 0 ? "Ja" : "";
        default:
            return "";
        }
    };
    // Rows 1, 8, 15 and so on are those with i % 7 == 0 in expected; the two must change together.
    // The new name is four characters longer than the old one, and "Ja" fills a cell that was
    // empty.
    for (int row = 1; row <= lines; row += 7) {
        sheet.SetCellText("Neuer-Name-" + std::to_string(row - 1), colName, row);
        sheet.SetCellText("Ja", colDataGrid, row);
    }
    // Taken after the edits, so it covers changed and unchanged rows alike.
    const SystemSheet copy = sheet;
    sheet = SystemSheet(); // the original and its block go
    for (int row = 1; row <= lines; ++row)
        for (int c = 0; c < ColumnCount; ++c)
            ASSERT_EQ(copy.CellText(c, row), expected(row, c)) << "cell " << c << ", " << row;
}

// ---------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char* name;
    Rows rows;
    // Includes the line ends; empty when there are no data rows.
    std::string dataLines; // what follows the header line
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteSystemFileTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteSystemFileTest, WritesHeaderAndDataRows) {
    const WriteCase& c = GetParam();
    SystemSheet sheet;
    AddRows(sheet, c.rows);
    // Text typed into the trailing empty row is not part of the system.
    sheet.SetCellText("getippt", colName, sheet.RowCount() - 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    WriteSystemFile(sheet, path);
    EXPECT_EQ(testing::ReadBytes(path), HeaderLine + "\r\n" + c.dataLines);
    // The folder was empty before, so saving must leave the target file and nothing else behind.
    EXPECT_EQ(testing::Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

// In CellsCutInTheMiddle the cut to 255 keeps 200 a, a separator and 54 b. The final character is
// then removed though it is no separator, leaving 53 b; "c" is lost. Cells are not quoted: the
// semicolon in "Gas;Riese" is written as it is, and would split the cell when read.
const std::string A240 = Repeat('a', 240);

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteSystemFileTest,
    ::testing::Values(
        WriteCase{"NoDataRows", {}, ""},
        WriteCase{"RunsOfSemicolons",
                  {{"Z", "", "", "Sonne-1", "Sonne", "G2 V"}, {}},
                  "Z;;;Sonne-1;Sonne;G2 V;;;;;;;;;;\r\n;;;;;;;;;;;;;;;\r\n"},
        WriteCase{
            "SemicolonInCellUnchanged", {{"1", "Gas;Riese"}}, "1;Gas;Riese;;;;;;;;;;;;;;\r\n"},
        WriteCase{"BytesAsTheyAre",
                  {{"\x80\x81\x8D\x8F\x90\x9D\xFF", "\x00"s}},
                  "\x80\x81\x8D\x8F\x90\x9D\xFF;\x00;;;;;;;;;;;;;;\r\n"s},
        // Full text "a"*240 + 16 ";" is 256 characters: cut to 255, minus one.
        WriteCase{"LongRowCutTo254", {{A240}}, A240 + Repeat(';', 14) + "\r\n"},
        // Exactly 255: the whole text minus its final ";".
        WriteCase{"Row255", {{Repeat('a', 239)}}, Repeat('a', 239) + Repeat(';', 15) + "\r\n"},
        WriteCase{"CellsCutInTheMiddle",
                  {{Repeat('a', 200), Repeat('b', 100), "c"}},
                  Repeat('a', 200) + ";" + Repeat('b', 53) + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the writer writes reads back as the same sheet.
void ExpectSameCells(const SystemSheet& a, const SystemSheet& b) {
    // Comes first so that the loops stay within both sheets. They include the header and the last
    // row, which DataRows leaves out.
    ASSERT_EQ(a.RowCount(), b.RowCount());
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < ColumnCount; ++c)
            ASSERT_EQ(a.CellText(c, r), b.CellText(c, r)) << "cell " << c << ", row " << r;
}

SystemSheet RoundTrip(const SystemSheet& sheet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteSystemText(sheet, buffer);
    // Closing and reopening keeps the bytes and puts the position back at the start, where the
    // reader has to begin.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    return ReadSystemText(buffer);
}

TEST(SystemFileRoundTrip, EveryByteButTheSeparatorsSurvives) {
    SystemSheet sheet;
    int cursor = 1;
    for (unsigned b = 0; b < 256; ++b) {
        // These bytes have a meaning in the file: cell separator, line ends and Ctrl-Z as end of
        // file. Inside a cell they would not read back.
        if (b == ';' || b == '\r' || b == '\n' || b == 26)
            continue;
        const std::string cell(3, static_cast<char>(b));
        sheet.SetCellText(cell, static_cast<int>(b % ColumnCount), cursor);
        // Puts four bytes in a row, bytes 4 to 7 in columns 4 to 7 of row 2. The semicolon is 59,
        // where a row would end, but it is skipped above; 60 to 63 therefore join 56 to 58, in
        // columns still free.
        if (b % 4 == 3)
            sheet.NextRow(cursor);
    }
    // Byte 255 has already closed its row, so this adds a wholly empty data row, which must
    // survive as well.
    sheet.NextRow(cursor);
    ExpectSameCells(sheet, RoundTrip(sheet));
}

TEST(SystemFileRoundTrip, GeneratedSystemsReadBackWhole) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SystemSheet sheet;
        SeededSource source;
        // Equality needs generated rows that fit in 254 characters, hold no separator inside a
        // cell and leave the last row empty, since the writer drops that row. A mismatch ends only
        // ExpectSameCells, so the remaining seeds still run.
        Generator(sheet, source).GenerateSystem(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectSameCells(sheet, RoundTrip(sheet));
    }
}

} // namespace
} // namespace kelvoran

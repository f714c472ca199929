// The sheet as CSV and as Markdown: read back by a CSV reader into the same
// cells, and a table of the right shape.
#include "storage/table_export.h"
#include "storage/windows1252.h"
#include "storage_test_support.h"

#include "generator/dice.h"
#include "generator/generator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::AddRows;
using Records = std::vector<std::vector<std::string>>;

// An RFC 4180 reader: fields split by ";", records by CR LF, quoted fields
// may hold either, and "" stands for a quote inside them.
Records ReadCsv(std::string_view text) {
    Records records(1);
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"' && field.empty() && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == ';') {
            records.back().push_back(field);
            field.clear();
            fieldStarted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.back().push_back(field);
            field.clear();
            fieldStarted = false;
            records.emplace_back();
            ++i;
        } else {
            field.push_back(c);
        }
    }
    if (records.back().empty() && field.empty())
        records.pop_back();
    return records;
}

// The sheet's rows as UTF-8, as the exports should carry them.
Records Utf8Rows(const SystemSheet& sheet) {
    Records rows;
    for (int r = 0; r <= sheet.RowCount() - 2; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < ColumnCount; ++c)
            row.push_back(DecodeWindows1252(sheet.CellText(c, r)).toUtf8().toStdString());
        rows.push_back(row);
    }
    return rows;
}

TEST(SystemCsv, ReadsBackIntoTheSameCells) {
    SystemSheet sheet;
    AddRows(sheet, {{"Z", "", "", "Sonne-1", "Sonne", "G2 V"},
                    {"1", "L", "",
                     "Gr\xF6\xDF"
                     "e;mit \"Anf\xFChrung\"",
                     "a\r\nb", "\x80\x9D\xFF", " vorn", "hinten "},
                    {}});
    const std::string csv = SystemCsv(sheet);
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const Records records = ReadCsv(std::string_view(csv).substr(3));
    EXPECT_EQ(records, Utf8Rows(sheet));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0][colSize], "Gr\xC3\xB6\xC3\x9F"
                                   "e");
    EXPECT_EQ(records[2][colName], "Gr\xC3\xB6\xC3\x9F"
                                   "e;mit \"Anf\xC3\xBChrung\"");
    // Fields that need no quotes get none: what a spreadsheet shows as is.
    EXPECT_NE(csv.find("\r\nZ;;;Sonne-1;Sonne;G2 V;;;;;;;;;;\r\n"), std::string::npos);
}

TEST(SystemCsv, RolledSystemsReadBack) {
    for (std::uint64_t seed : {1ULL, 42ULL, 4242ULL}) {
        SystemSheet sheet;
        SeededSource source;
        Generator(sheet, source).GenerateSystem(seed);
        const std::string csv = SystemCsv(sheet);
        EXPECT_EQ(ReadCsv(std::string_view(csv).substr(3)), Utf8Rows(sheet)) << seed;
    }
}

// The first field of a one-row sheet's CSV data record, as written.
std::string CsvFieldOf(std::string_view cell) {
    SystemSheet sheet;
    AddRows(sheet, {{std::string(cell)}});
    const std::string csv = SystemCsv(sheet);
    // After the header, the record: the field, 15 empty ones, CR LF.
    const std::size_t start = csv.find("\r\n") + 2;
    const std::size_t end = csv.size() - (ColumnCount - 1) - 2;
    EXPECT_EQ(csv.substr(end), std::string(ColumnCount - 1, ';') + "\r\n");
    return csv.substr(start, end - start);
}

// What a spreadsheet would run gets a quote before it; the sheet's own
// values, "-" and numbers, stay as they are.
TEST(SystemCsv, AFieldThatWouldBeAFormulaIsKeptText) {
    struct Case {
        std::string_view cell;
        std::string_view field;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"=1+2", "'=1+2"},
             {"+A1", "'+A1"},
             {"-A1", "'-A1"},
             {"@SUMME(A1)", "'@SUMME(A1)"},
             {"\tSonne", "'\tSonne"},
             {"\r\nSonne", "\"'\r\nSonne\""},
             {"=HYPERLINK(\"x\";1)", "\"'=HYPERLINK(\"\"x\"\";1)\""},
             {"-", "-"},
             {"-3", "-3"},
             {"+2", "+2"},
             {"-2,5", "-2,5"},
             {"-1.000", "-1.000"},
             {"+", "'+"},
             {"--3", "'--3"},
             {"-3-", "'-3-"},
             {"-,5", "'-,5"},
             {"Sonne=1", "Sonne=1"},
             {" =1", " =1"},
         })
        EXPECT_EQ(CsvFieldOf(c.cell), c.field) << c.cell;
}

// The cells of a Markdown table line, "\|" and "\\" taken back.
std::vector<std::string> MarkdownCells(std::string_view line) {
    std::vector<std::string> cells;
    if (line.empty() || line.front() != '|')
        return cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            cell.push_back(line[++i]);
        } else if (line[i] == '|') {
            // Cells are padded by one blank on each side.
            cells.push_back(cell.size() >= 2 ? cell.substr(1, cell.size() - 2) : std::string());
            cell.clear();
        } else {
            cell.push_back(line[i]);
        }
    }
    return cells;
}

TEST(SystemMarkdown, HeadingAndATableOfSixteenColumns) {
    SystemSheet sheet;
    AddRows(sheet, {{"1", "L", "", "Pipe|und\\Strich", "Zeile\r\nzwei"}, {"Z"}});
    const std::string markdown = SystemMarkdown(sheet, QStringLiteral("ALPHA.KVX\n"));
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, end; (end = markdown.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(std::string_view(markdown).substr(start, end - start));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "# ALPHA.KVX");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(MarkdownCells(lines[2]), Utf8Rows(sheet)[0]);
    EXPECT_EQ(MarkdownCells(lines[3]), std::vector<std::string>(ColumnCount, "---"));
    std::vector<std::string> first = Utf8Rows(sheet)[1];
    first[colType] = "Zeile<br>zwei";
    EXPECT_EQ(MarkdownCells(lines[4]), first);
    EXPECT_EQ(MarkdownCells(lines[5]).size(), static_cast<std::size_t>(ColumnCount));
}

// Markdown renders the HTML in it: a text's "<", ">" and "&" come out as
// entities, in the cells and in the heading, and only the line break is
// markup of the export's own.
TEST(SystemMarkdown, TextsAreNeverHtml) {
    struct Case {
        std::string_view cell;
        std::string_view written;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
             {"A & B", "A &amp; B"},
             {"&amp;", "&amp;amp;"},
             {"<b>|</b>", "&lt;b&gt;\\|&lt;/b&gt;"},
             {"a<\r\n>b", "a&lt;<br>&gt;b"},
             {"Sonne-1", "Sonne-1"},
         }) {
        SystemSheet sheet;
        AddRows(sheet, {{std::string(c.cell)}});
        const std::string markdown = SystemMarkdown(sheet, QStringLiteral("T"));
        EXPECT_NE(markdown.find("\n| " + std::string(c.written) + " |"), std::string::npos)
            << c.cell << "\n"
            << markdown;
    }
    SystemSheet sheet;
    AddRows(sheet, {{"Z"}});
    const std::string titled = SystemMarkdown(sheet, QStringLiteral("<i>A & B</i>.KVX"));
    EXPECT_EQ(titled.substr(0, titled.find('\n')), "# &lt;i&gt;A &amp; B&lt;/i&gt;.KVX");
}

} // namespace
} // namespace kelvoran

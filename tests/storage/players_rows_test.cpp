// What the players may see of a system: the rows, columns and notes the game
// master did not keep to themselves, and nothing that hangs under a hidden
// body.
#include "storage/players_view.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

// A gas giant with a station and two satellites, the second with a station
// of its own, and a planet with a moon.
SystemSheet Fixture() {
    // The trailing numbers are sheet rows, counted from 1 because row 0 is the header. The tests
    // below name rows by them, so inserting or reordering a line here shifts their expectations.
    return SheetOf({"Z;;;Sonne-1;Sonne;Ha G",                     // 1
                    "5;;;Gasriese-1;Gasriese;gG",                 // 2
                    ";;;Raumstation-1;RS;;;;;2;Mil;3;4;5;6;Ja",   // 3
                    ";;180;Begleiter-1;Mond;4;keine;0%",          // 4
                    ";;240;Begleiter-2;Mond;2;keine;0%",          // 5
                    ";;;Raumstation-2;RS;;;;;1;For;1;1;1;1;Ja",   // 6
                    "6;;;Planet-1;Planet;7;standard;40%;5;6;Hom", // 7
                    ";;14;Begleiter-3;Mond;2;keine;0%"});         // 8
}

std::vector<std::string> Names(const SystemSheet& sheet) {
    std::vector<std::string> names;
    // Skips the header at row 0 and the trailing row at the end: a sheet of 5 rows yields the
    // names of rows 1 to 3.
    for (int row = 1; row < sheet.RowCount() - 1; ++row)
        names.emplace_back(sheet.CellText(colName, row));
    return names;
}

// Marks each row hidden with an empty note, so only the row's own flag is at work.
SystemNotes HiddenRows(std::initializer_list<int> rows) {
    SystemNotes notes;
    for (const int row : rows)
        notes.SetRow(row, RowNotes{Note{}, true});
    return notes;
}

struct HiddenCase {
    const char* what;
    std::vector<int> hidden;
    std::vector<int> shown;
};

TEST(PlayersRowsTest, AHiddenBodyTakesWhatTheSheetPlacesUnderIt) {
    const SystemSheet sheet = Fixture();
    // Hiding row 2 drops 3 to 6: station 3, satellites 4 and 5, and station 6 under satellite 5.
    // Row 7 starts the next orbit and stays. Hiding the star in row 1 takes nothing else along,
    // while planet 7 takes its moon 8.
    const std::vector<HiddenCase> cases{
        {"nothing hidden", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"gas giant: its station, satellites and their stations", {2}, {1, 7, 8}},
        {"a satellite: its station", {5}, {1, 2, 3, 4, 7, 8}},
        {"a station alone", {3}, {1, 2, 4, 5, 6, 7, 8}},
        {"the planet's moon alone", {8}, {1, 2, 3, 4, 5, 6, 7}},
        {"planet and star", {1, 7}, {2, 3, 4, 5, 6}},
    };
    for (const HiddenCase& c : cases) {
        SystemNotes notes;
        // HiddenRows takes an initializer_list, which a vector does not convert to, so the marks
        // are set one by one, on fresh notes for each case.
        for (const int row : c.hidden)
            notes.SetRow(row, RowNotes{Note{}, true});
        EXPECT_EQ(PlayersRows(sheet, notes), c.shown) << c.what;
    }
}

TEST(PlayersSheetTest, KeepsTheShownRowsInOrderAndEmptiesHiddenColumns) {
    const SystemSheet sheet = [] {
        SystemSheet s = Fixture();
        s.WriteHeaderTexts();
        return s;
    }();
    SystemNotes notes = HiddenRows({2});
    notes.SetColumnHidden(colPopulation, true);
    const SystemSheet players = PlayersSheet(sheet, notes);
    EXPECT_EQ(Names(players), (std::vector<std::string>{"Sonne-1", "Planet-1", "Begleiter-3"}));
    EXPECT_EQ(players.RowCount(), 5); // header, three rows, the trailing one
    EXPECT_EQ(players.CellText(colPopulation, 0), sheet.CellText(colPopulation, 0))
        << "the header keeps its texts: a system file any reader takes";
    // Row 2 is now Planet-1, row 7 of the source, as rows 2 to 6 went with the gas giant. Its
    // climate shows that only the hidden column was emptied.
    EXPECT_EQ(players.CellText(colPopulation, 2), "");
    EXPECT_EQ(players.CellText(colClimate, 2), "5");
    EXPECT_EQ(players.CellText(colName, 0), sheet.CellText(colName, 0));
    EXPECT_EQ(players.CellText(colName, 4), "");
}

TEST(PlayersNotesTest, LeavesOutEverySecret) {
    const SystemSheet sheet = Fixture();
    SystemNotes notes;
    notes.SetMarks(SystemMarks{Note{"Systemgeheimnis", true}, false, 0});
    notes.SetRow(1, RowNotes{Note{"Sonne offen", false}, false});
    // Public notes still go when their row is hidden (2) or hangs under a hidden one (4); row 7
    // stays but its note is secret.
    notes.SetRow(2, RowNotes{Note{"Gasriese offen, aber Zeile verborgen", false}, true});
    notes.SetRow(4, RowNotes{Note{"Mond unter verborgenem Riesen", false}, false});
    notes.SetRow(7, RowNotes{Note{"Planet geheim", true}, false});
    notes.SetRow(8, RowNotes{Note{"Mond offen", false}, false});
    notes.AddUnplaced(UnplacedNote{"ohne Zeile", "Zeile 9"});

    // Numbered as the players' sheet (rows 1, 7, 8 become 1, 2, 3), without
    // the moon under the hidden gas giant.
    const SystemNotes numbered = PlayersNotes(sheet, notes);
    // Planet-1 is still row 2 of the players' sheet, but without a public note it has no entry, so
    // the entries are rows 1 and 3.
    ASSERT_EQ(numbered.Rows().size(), 2U);
    EXPECT_EQ(numbered.Row(1).note.text, "Sonne offen");
    EXPECT_EQ(numbered.Row(3).note.text, "Mond offen");
    EXPECT_FALSE(numbered.Row(3).hidden);

    EXPECT_TRUE(numbered.SystemNote().IsDefault());
    EXPECT_TRUE(numbered.Unplaced().empty());

    notes.SetMarks(SystemMarks{Note{"Systemnotiz offen", false}, false, 1});
    EXPECT_EQ(PlayersNotes(sheet, notes).SystemNote().text, "Systemnotiz offen");
    // The mark for hidden columns is not passed on: 1 goes in, 0 comes out.
    EXPECT_EQ(PlayersNotes(sheet, notes).Marks().hiddenColumns, 0);
}

} // namespace
} // namespace kelvoran

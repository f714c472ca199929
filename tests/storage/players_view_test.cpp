// What the players may see: hidden rows go with what hangs on them, hidden
// columns are blank, and only public notes come along, on the rows they
// belong to in the players' sheet.
#include "generator/system_reading.h"
#include "storage/players_view.h"
#include "tests/support/secret_sector.h"
#include "tests/support/secret_system.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kelvoran {
namespace {

using testing::MakeSecretSystem;
using testing::SheetOf;

std::vector<std::string> Names(const SystemSheet& sheet) {
    std::vector<std::string> names;
    for (int row = 1; row < sheet.RowCount() - 1; ++row)
        names.emplace_back(sheet.CellText(colName, row));
    return names;
}

// The rows with notes as row and text, a hidden note's text with a "*", a
// hidden row's with a "!".
std::vector<std::pair<int, std::string>> NoteTexts(const SystemNotes& notes) {
    std::vector<std::pair<int, std::string>> texts;
    for (const SystemNotes::Entry& entry : notes.Rows())
        texts.emplace_back(entry.row, entry.notes.note.text + (entry.notes.note.hidden ? "*" : "") +
                                          (entry.notes.hidden ? "!" : ""));
    return texts;
}

std::string RowLine(const SystemSheet& sheet, int row) {
    std::string line;
    for (int c = 0; c < ColumnCount; ++c)
        line += std::string(sheet.CellText(c, row)) + (c + 1 < ColumnCount ? ";" : "");
    return line;
}

TEST(PlayersView, LeavesOutEverySecretOfTheFixture) {
    const auto [sheet, notes] = MakeSecretSystem();
    const PlayersSystem players = ForPlayers(sheet, notes);

    EXPECT_EQ(Names(players.sheet),
              (std::vector<std::string>{"Sonne-Offen", "Planet-Offen", "Station-Offen",
                                        "Mond-Offen", "Gasriese-Offen"}));
    EXPECT_EQ(players.sourceRows, (std::vector<int>{1, 3, 4, 7, 12}));
    // The hidden column is blank, its header is not, and the rest of each
    // row is as it was.
    EXPECT_EQ(RowLine(players.sheet, 2), "1;L;;Planet-Offen;Planet;5;atembar;40%;;5;;4;5;6;7;Ja");
    EXPECT_EQ(RowLine(players.sheet, 3), ";;;Station-Offen;RS;;;;;2;;9;10;8;10;Ja");
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(players.sheet.CellText(c, 0), HeaderTexts[static_cast<std::size_t>(c)]) << c;

    // What stays hangs on the body it hung on.
    const SystemReading reading = ReadSystem(players.sheet);
    ASSERT_EQ(reading.orbits.size(), 2U);
    const Body& planet = reading.orbits[0].body;
    ASSERT_EQ(planet.stations.size(), 1U);
    EXPECT_EQ(planet.stations[0].Name(), "Station-Offen");
    ASSERT_EQ(planet.satellites.size(), 1U);
    EXPECT_EQ(planet.satellites[0].Name(), "Mond-Offen");
    EXPECT_TRUE(planet.satellites[0].stations.empty());
    EXPECT_TRUE(reading.orbits[1].body.satellites.empty());
    EXPECT_TRUE(reading.otherRows.empty());

    // Public notes on their new rows, and nothing else.
    EXPECT_EQ(NoteTexts(players.notes),
              (std::vector<std::pair<int, std::string>>{
                  {1, "OFFEN-NOTIZ-SONNE"}, {4, "OFFEN-NOTIZ-MOND"}, {5, "OFFEN-NOTIZ-GASRIESE"}}));
    EXPECT_TRUE(players.notes.Marks().IsDefault());
    EXPECT_TRUE(players.notes.Unplaced().empty());

    // The parts on their own are the same.
    EXPECT_EQ(RowLine(PlayersSheet(sheet, notes), 4), RowLine(players.sheet, 4));
    EXPECT_EQ(PlayersSheet(sheet, notes).RowCount(), players.sheet.RowCount());
    EXPECT_EQ(PlayersNotes(sheet, notes), players.notes);
    EXPECT_EQ(PlayersRows(sheet, notes), players.sourceRows);
}

TEST(PlayersView, AHiddenRowTakesAlongWhatTheSheetPlacesUnderIt) {
    // Planet-A (row 1) with station S-A, moon M-1 with station S-1, moon M-2;
    // an orbiting star with a station; a row of no place between a planet
    // and its moon.
    const SystemSheet sheet = SheetOf({
        "1;;;Planet-A;Planet;5", // 1
        ";;;S-A;RS",             // 2
        ";;4;M-1;Mond;1",        // 3
        ";;;S-1;RS",             // 4
        ";;8;M-2;Mond;0",        // 5
        "2;;;Stern;Sonne;WZ D",  // 6
        ";;;S-Stern;RS",         // 7
        "3;;;Planet-B;Planet;4", // 8
        "?;;;Fremd;Unbekannt",   // 9
        ";;4;M-B;Mond;0",        // 10
    });
    struct Case {
        const char* what;
        std::vector<int> hidden;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"an orbit body: its station, moons and their stations",
         {1},
         {"Stern", "S-Stern", "Planet-B", "Fremd", "M-B"}},
        {"a moon: its station, not the next moon",
         {3},
         {"Planet-A", "S-A", "M-2", "Stern", "S-Stern", "Planet-B", "Fremd", "M-B"}},
        {"a station: itself",
         {2},
         {"Planet-A", "M-1", "S-1", "M-2", "Stern", "S-Stern", "Planet-B", "Fremd", "M-B"}},
        {"an orbiting star: its station",
         {6},
         {"Planet-A", "S-A", "M-1", "S-1", "M-2", "Planet-B", "Fremd", "M-B"}},
        {"a planet: its moon past a row of no place, which is none of its",
         {8},
         {"Planet-A", "S-A", "M-1", "S-1", "M-2", "Stern", "S-Stern", "Fremd"}},
        {"a row of no place: itself",
         {9},
         {"Planet-A", "S-A", "M-1", "S-1", "M-2", "Stern", "S-Stern", "Planet-B", "M-B"}},
        {"rows past the sheet change nothing",
         {11, 40},
         {"Planet-A", "S-A", "M-1", "S-1", "M-2", "Stern", "S-Stern", "Planet-B", "Fremd", "M-B"}},
    };
    for (const Case& c : cases) {
        SystemNotes notes;
        for (int row : c.hidden)
            notes.SetRow(row, RowNotes{Note{"öffentlich", false}, true});
        const PlayersSystem players = ForPlayers(sheet, notes);
        EXPECT_EQ(Names(players.sheet), c.left) << c.what;
        // Nothing that stays hangs elsewhere than before.
        const SystemReading before = ReadSystem(sheet);
        const SystemReading after = ReadSystem(players.sheet);
        for (std::size_t i = 0; i < after.orbits.size(); ++i) {
            const Body& body = after.orbits[i].body;
            const int source = players.sourceRows[static_cast<std::size_t>(body.row) - 1];
            for (const Orbit& orbit : before.orbits)
                if (orbit.body.row == source)
                    for (const Body& moon : body.satellites) {
                        const int moonSource =
                            players.sourceRows[static_cast<std::size_t>(moon.row) - 1];
                        EXPECT_TRUE(std::any_of(orbit.body.satellites.begin(),
                                                orbit.body.satellites.end(),
                                                [&](const Body& m) { return m.row == moonSource; }))
                            << c.what << ": " << moon.Name();
                    }
        }
        // The notes of hidden rows go, public notes or not.
        EXPECT_TRUE(players.notes.Rows().empty()) << c.what;
    }
}

TEST(PlayersView, AHiddenSystemLeavesTheHeaderRowAlone) {
    auto [sheet, notes] = MakeSecretSystem();
    SystemMarks marks = notes.Marks();
    marks.hidden = true;
    marks.note = Note{"öffentlich, aber das System ist verborgen", false};
    notes.SetMarks(marks);
    const PlayersSystem players = ForPlayers(sheet, notes);
    EXPECT_EQ(players.sheet.RowCount(), 2);
    // The header row as the sheet holds it, columns hidden or not.
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(players.sheet.CellText(c, 0), sheet.CellText(c, 0)) << c;
    EXPECT_TRUE(players.notes.Empty());
    EXPECT_TRUE(players.sourceRows.empty());
}

TEST(PlayersView, WithoutMarksTheSheetStaysAndOnlyPublicNotesCome) {
    const SystemSheet sheet =
        SheetOf({"Z;;;Sonne-1;Sonne;Ha G", "1;L;;Planet-1;Planet;5;;;;5;Bio"});
    SystemNotes notes;
    notes.SetRow(1, RowNotes{Note{"die Spielleitung allein", true}, false});
    notes.SetRow(2, RowNotes{Note{"# Für alle\n\n*Markdown* bleibt, wie es ist", false}, false});
    SystemMarks marks;
    marks.note = Note{"Das System für alle", false};
    notes.SetMarks(marks);
    const PlayersSystem players = ForPlayers(sheet, notes);
    ASSERT_EQ(players.sheet.RowCount(), sheet.RowCount());
    for (int row = 0; row < sheet.RowCount(); ++row)
        EXPECT_EQ(RowLine(players.sheet, row), RowLine(sheet, row)) << row;
    EXPECT_EQ(NoteTexts(players.notes), (std::vector<std::pair<int, std::string>>{
                                            {2, "# Für alle\n\n*Markdown* bleibt, wie es ist"}}));
    EXPECT_EQ(players.notes.SystemNote(), (Note{"Das System für alle", false}));
}

// A sector for the players: the hidden system is not there (its hex blank,
// the route to it gone, nothing of its notes left, though one was marked
// public), every other system is its players' sheet with its public notes,
// and no seed is left, the sector's or a system's.
TEST(PlayersSector, HiddenSystemsAreBlankHexesAndNoSeedIsLeft) {
    const auto [sector, notes] = testing::MakeSecretSector();
    const PlayersSector players = ForPlayers(sector, notes);

    EXPECT_EQ(players.sector.name, sector.name);
    EXPECT_EQ(players.sector.width, sector.width);
    EXPECT_EQ(players.sector.height, sector.height);
    EXPECT_EQ(players.sector.density, sector.density);
    EXPECT_EQ(players.sector.routeKinds.size(), sector.routeKinds.size());
    EXPECT_FALSE(players.sector.seed.has_value());
    std::vector<std::string> hexes;
    for (const SectorSystem& system : players.sector.systems) {
        hexes.push_back(HexNumber(system.hex));
        EXPECT_FALSE(system.seed.has_value()) << HexNumber(system.hex);
    }
    EXPECT_EQ(hexes, (std::vector<std::string>{"0101", "0203"}));
    EXPECT_EQ(players.sector.SystemAt({3, 2}), nullptr);
    ASSERT_EQ(players.sector.routes.size(), 1U);
    EXPECT_EQ(players.sector.routes[0].from, (HexCoord{1, 1}));
    EXPECT_EQ(players.sector.routes[0].to, (HexCoord{2, 3}));
    EXPECT_TRUE(players.notes.Of({3, 2}).Empty());
    EXPECT_FALSE(players.notes.systems.contains({3, 2}));

    // The secret system as the players see it alone.
    const auto [alphaSheet, alphaNotes] = MakeSecretSystem();
    const PlayersSystem alpha = ForPlayers(alphaSheet, alphaNotes);
    const SectorSystem* shown = players.sector.SystemAt({1, 1});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, "Alpha");
    EXPECT_EQ(Names(shown->sheet), Names(alpha.sheet));
    EXPECT_EQ(RowLine(shown->sheet, 2), RowLine(alpha.sheet, 2));
    EXPECT_EQ(players.notes.Of({1, 1}), alpha.notes);
    EXPECT_EQ(NoteTexts(players.notes.Of({1, 1})),
              (std::vector<std::pair<int, std::string>>{
                  {1, "OFFEN-NOTIZ-SONNE"}, {4, "OFFEN-NOTIZ-MOND"}, {5, "OFFEN-NOTIZ-GASRIESE"}}));
    EXPECT_EQ(players.notes.Of({2, 3}).SystemNote(), (Note{"OFFEN-SYSTEMNOTIZ-BETA", false}));
}

// The sector's own note comes along only where it is public; a sector
// without notes for the players is the sector without its seeds.
TEST(PlayersSector, SectorNoteOnlyWherePublic) {
    const struct {
        Note note;
        Note expected;
    } cases[] = {
        {Note{"nur f\u00fcr die Spielleitung", true}, Note{}},
        {Note{"# F\u00fcr alle\n\nDie *Grenzmark*", false},
         Note{"# F\u00fcr alle\n\nDie *Grenzmark*", false}},
        {Note{}, Note{}},
    };
    const Sector sector = RollSector("Offen", 4, 4, 60, 42);
    ASSERT_FALSE(sector.systems.empty());
    for (const auto& c : cases) {
        SectorNotes notes;
        notes.note = c.note;
        const PlayersSector players = ForPlayers(sector, notes);
        EXPECT_EQ(players.notes.note, c.expected) << c.note.text;
        EXPECT_TRUE(players.notes.systems.empty()) << c.note.text;
        ASSERT_EQ(players.sector.systems.size(), sector.systems.size());
        for (std::size_t k = 0; k < sector.systems.size(); ++k) {
            EXPECT_EQ(players.sector.systems[k].hex, sector.systems[k].hex);
            EXPECT_EQ(players.sector.systems[k].name, sector.systems[k].name);
            for (int row = 0; row < sector.systems[k].sheet.RowCount(); ++row)
                EXPECT_EQ(RowLine(players.sector.systems[k].sheet, row),
                          RowLine(sector.systems[k].sheet, row));
        }
        EXPECT_EQ(players.sector.routes.size(), sector.routes.size());
    }
}

} // namespace
} // namespace kelvoran

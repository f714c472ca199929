#pragma once

// A system full of the game master's secrets, each a text of its own that
// a players' handout must never hold, beside the public texts it must.

#include "generator/system_sheet.h"
#include "storage/system_notes.h"
#include "tests/support/sheet_fixture.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::testing {

struct SecretSystem {
    SystemSheet sheet;
    SystemNotes notes;
};

// Rows, the first data row 1:
//  1 public central star        2 hidden central star
//  3 public planet (its settlement in the hidden column), with
//  4   its public station        5   a hidden moon
//  6   the hidden moon's station (not marked: it goes with its moon)
//  7   a public moon
//  8 a hidden planet, with       9   its station, 10 its moon, 11 the moon's station
// 12 a public gas giant         13 a hidden row of no place
inline SecretSystem MakeSecretSystem() {
    SecretSystem system;
    system.sheet = SheetOf({
        "Z;;;Sonne-Offen;Sonne;Ha G",
        "Z;;;GEHEIM-SONNE-2;Sonne;WZ D",
        "1;L;;Planet-Offen;Planet;5;atembar;40%;;5;GEHEIM-SPALTE-3;4;5;6;7;Ja",
        ";;;Station-Offen;RS;;;;;2;Han;9;10;8;10;Ja",
        ";;4;GEHEIM-MOND-5;Mond;1;keine;0%",
        ";;;GEHEIM-STATION-6;RS;;;;;1;Mil;7;7;5;10;Ja",
        ";;8;Mond-Offen;Mond;0;keine;0%",
        "2;;;GEHEIM-PLANET-8;Planet;3;lebensfeindlich;10%;;3;Bio;1;2;3;5;Ja",
        ";;;GEHEIM-STATION-9;RS;;;;;1;Min;3;8;7;10;Ja",
        ";;6;GEHEIM-MOND-10;Mond;0;keine;0%",
        ";;;GEHEIM-STATION-11;RS;;;;;1;For;6;4;7;8;Ja",
        "3;;;Gasriese-Offen;Gasriese;gG",
        "x;;;GEHEIM-ZEILE-13;Unbekannt",
    });
    SystemNotes& notes = system.notes;
    const auto row = [&notes](int at, const char* text, bool noteHidden, bool rowHidden) {
        notes.SetRow(at, RowNotes{Note{text, noteHidden}, rowHidden});
    };
    row(1, "OFFEN-NOTIZ-SONNE", false, false);
    row(2, "GEHEIM-NOTIZ-SONNE-2", false, true); // public, but on a hidden row
    row(3, "GEHEIM-NOTIZ-PLANET-3", true, false);
    row(5, "", true, true);
    row(6, "GEHEIM-NOTIZ-STATION-6", false, false); // taken along with its moon
    row(7, "OFFEN-NOTIZ-MOND", false, false);
    row(8, "GEHEIM-NOTIZ-PLANET-8", true, true);
    row(10, "GEHEIM-NOTIZ-MOND-10", false, false); // taken along with its planet
    row(12, "OFFEN-NOTIZ-GASRIESE", false, false);
    row(13, "", true, true);
    SystemMarks marks;
    marks.note = Note{"GEHEIM-SYSTEMNOTIZ", true};
    marks.hiddenColumns = 1U << colSettlement;
    notes.SetMarks(marks);
    notes.AddUnplaced(UnplacedNote{"GEHEIM-OHNE-ZEILE", "GEHEIM-HERKUNFT"});
    return system;
}

// Every secret holds this, and nothing public does.
inline constexpr std::string_view SecretMark = "GEHEIM";

// The secrets one by one, for saying which one got through.
inline std::vector<std::string> Secrets() {
    return {"GEHEIM-SONNE-2",        "GEHEIM-SPALTE-3",       "GEHEIM-MOND-5",
            "GEHEIM-STATION-6",      "GEHEIM-PLANET-8",       "GEHEIM-STATION-9",
            "GEHEIM-MOND-10",        "GEHEIM-STATION-11",     "GEHEIM-ZEILE-13",
            "GEHEIM-NOTIZ-SONNE-2",  "GEHEIM-NOTIZ-PLANET-3", "GEHEIM-NOTIZ-STATION-6",
            "GEHEIM-NOTIZ-PLANET-8", "GEHEIM-NOTIZ-MOND-10",  "GEHEIM-SYSTEMNOTIZ",
            "GEHEIM-OHNE-ZEILE",     "GEHEIM-HERKUNFT"};
}

// The names every players' form shows (the table and the map alike).
inline std::vector<std::string> PublicNames() {
    return {"Sonne-Offen", "Planet-Offen", "Station-Offen", "Mond-Offen", "Gasriese-Offen"};
}

// The public notes, which the forms that carry notes hold.
inline std::vector<std::string> PublicNotes() {
    return {"OFFEN-NOTIZ-SONNE", "OFFEN-NOTIZ-MOND", "OFFEN-NOTIZ-GASRIESE"};
}

} // namespace kelvoran::testing

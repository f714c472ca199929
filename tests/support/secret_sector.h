#pragma once

// A sector full of the game master's secrets beside public texts: a hidden
// system whose name, rows and notes are secrets (one of its notes marked
// public: a hidden system takes it along), the secret system of
// secret_system.h with its hidden rows, column and notes, a public system
// with a public note, a route to the hidden system, a hidden sector note,
// and seeds for the sector and every system, which rolled again would give
// back every hidden row.

#include "generator/sector.h"
#include "storage/sector_notes.h"
#include "tests/support/secret_system.h"
#include "tests/support/sheet_fixture.h"

#include <string>
#include <vector>

namespace kelvoran::testing {

struct SecretSector {
    Sector sector;
    SectorNotes notes;
};

// 4 × 4: "Alpha" (the secret system) in 0101, "Beta" in 0203, the hidden
// system in 0302; routes 0101–0203 and 0101–0302.
inline SecretSector MakeSecretSector() {
    SecretSector s;
    s.sector.name = "Grenzmark-Offen";
    s.sector.width = 4;
    s.sector.height = 4;
    s.sector.seed = 7771234567890123ULL;
    s.sector.density = 40;

    SecretSystem alpha = MakeSecretSystem();
    s.sector.systems.push_back({{1, 1}, "Alpha", 8881234567890123ULL, std::move(alpha.sheet)});
    s.notes.Set({1, 1}, std::move(alpha.notes));

    s.sector.systems.push_back({{2, 3},
                                "Beta",
                                6661234567890123ULL,
                                SheetOf({"Z;;;Beta-Sonne-Offen;Sonne;Ha G",
                                         "1;L;;Beta-Welt-Offen;Planet;5;atembar;40%"})});
    SystemNotes beta;
    SystemMarks betaMarks;
    betaMarks.note = Note{"OFFEN-SYSTEMNOTIZ-BETA", false};
    beta.SetMarks(betaMarks);
    s.notes.Set({2, 3}, std::move(beta));

    s.sector.systems.push_back(
        {{3, 2},
         "GEHEIM-SYSTEMNAME",
         9991234567890123ULL,
         SheetOf({"Z;;;GEHEIM-VERSTECKT-SONNE;Sonne;Ha G",
                  "1;L;;GEHEIM-VERSTECKT-WELT;Planet;5;atembar;40%;;5;Han;4;5;6;7;Ja"})});
    SystemNotes hidden;
    SystemMarks hiddenMarks;
    hiddenMarks.hidden = true;
    hiddenMarks.note = Note{"GEHEIM-NOTIZ-VERSTECKT-OEFFENTLICH", false};
    hidden.SetMarks(hiddenMarks);
    hidden.SetRow(2, RowNotes{Note{"GEHEIM-ZEILENNOTIZ-VERSTECKT", false}, false});
    s.notes.Set({3, 2}, std::move(hidden));

    s.sector.routes.push_back({{1, 1}, {2, 3}, 0});
    s.sector.routes.push_back({{1, 1}, {3, 2}, 0});
    s.notes.note = Note{"GEHEIM-SEKTORNOTIZ", true};
    return s;
}

// The seeds as the files would write them.
inline std::vector<std::string> SectorSeeds() {
    return {"7771234567890123", "8881234567890123", "6661234567890123", "9991234567890123"};
}

// The secrets one by one: those of the secret system, the hidden system's,
// the sector's note, and every seed.
inline std::vector<std::string> SectorSecrets() {
    std::vector<std::string> secrets = Secrets();
    for (const char* secret : {"GEHEIM-SYSTEMNAME", "GEHEIM-VERSTECKT-SONNE",
                               "GEHEIM-VERSTECKT-WELT", "GEHEIM-NOTIZ-VERSTECKT-OEFFENTLICH",
                               "GEHEIM-ZEILENNOTIZ-VERSTECKT", "GEHEIM-SEKTORNOTIZ"})
        secrets.emplace_back(secret);
    for (const std::string& seed : SectorSeeds())
        secrets.push_back(seed);
    return secrets;
}

// The public names a players' table or book shows; the map shows the
// systems' names alone.
inline std::vector<std::string> SectorPublicNames() {
    std::vector<std::string> names = PublicNames();
    names.insert(names.end(), {"Beta-Sonne-Offen", "Beta-Welt-Offen"});
    return names;
}

inline std::vector<std::string> SectorPublicNotes() {
    std::vector<std::string> notes = PublicNotes();
    notes.emplace_back("OFFEN-SYSTEMNOTIZ-BETA");
    return notes;
}

} // namespace kelvoran::testing

#pragma once

#include "generator/sector.h"
#include "generator/system_sheet.h"
#include "sector_notes.h"
#include "system_notes.h"

#include <vector>

namespace kelvoran {

// What the players may see of a system: the sheet and notes that every
// handout ("für Spieler") is made from, and the window's players' view.
//
// A hidden row goes, and a hidden orbit body takes along what the sheet
// places under it, its stations and its satellites with theirs, as a hidden
// satellite takes its stations: left in, they would read as the stations
// and moons of the body above. Cells of hidden columns are empty, while the
// header row keeps every column's text, so the players' sheet is still a
// system file any reader takes. A hidden system leaves nothing but the
// header row: a handout of it says that there is a system and no more.
//
// Notes come along only where they are public, on the rows they belong to
// in the players' sheet; the system's own note the same. Notes without a
// row never do: nobody knows whose they are. The players' notes carry no
// marks, as nothing in the players' sheet is hidden from them.

struct PlayersSystem {
    SystemSheet sheet;
    SystemNotes notes;
    // For each data row of `sheet` (row 1 first), the row of the game
    // master's sheet it shows.
    std::vector<int> sourceRows;
};

PlayersSystem ForPlayers(const SystemSheet& sheet, const SystemNotes& notes);

// The parts of ForPlayers on their own.
SystemSheet PlayersSheet(const SystemSheet& sheet, const SystemNotes& notes);
// Needs the sheet: which rows go with a hidden row follows from its cells.
SystemNotes PlayersNotes(const SystemSheet& sheet, const SystemNotes& notes);
// The data rows of the game master's sheet the players see, in order.
std::vector<int> PlayersRows(const SystemSheet& sheet, const SystemNotes& notes);

// What the players may see of a sector. A hidden system is not there at all:
// its hex is blank, as an empty one, and the routes to it go with it, as
// they would point at it. Every other system is its players' sheet with its
// public notes. No seed comes along, neither the sector's nor a system's:
// rolling it again would give back every hidden row. The sector's own note
// comes along where it is public.
struct PlayersSector {
    Sector sector;
    SectorNotes notes;
};

PlayersSector ForPlayers(const Sector& sector, const SectorNotes& notes);

} // namespace kelvoran

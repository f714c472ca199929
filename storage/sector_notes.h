#pragma once

#include "generator/sector.h"
#include "system_notes.h"

#include <map>

namespace kelvoran {

// What the game master keeps beside a sector: the sector's own note, and for
// each occupied hex the notes and marks of its system (its own note, its
// rows' notes, whether the whole system or some of its rows and columns are
// only for the game master). None of it is in the systems' sheets; the
// sector file holds it beside them.
struct SectorNotes {
    // The sector's own note; the game master's unless marked otherwise.
    Note note;
    // Only hexes whose notes are not empty.
    std::map<HexCoord, SystemNotes> systems;

    // The notes of the hex's system; empty ones for a hex that has none.
    const SystemNotes& Of(HexCoord hex) const;
    // Empty notes take the hex's entry out.
    void Set(HexCoord hex, SystemNotes notes);
    bool Empty() const { return note.IsDefault() && systems.empty(); }
    friend bool operator==(const SectorNotes&, const SectorNotes&) = default;
};

} // namespace kelvoran

#pragma once

// Dice scripts and row views that several generator tests share.

#include "generator/system_sheet.h"
#include "tests/support/scripted_source.h"

#include <string>

namespace kelvoran::testing {

// The first RollD100 value of each of the 14 satellite distance bands.
inline constexpr int BandFirst[14] = {1, 9, 17, 24, 31, 38, 45, 52, 59, 66, 73, 80, 87, 94};

// The dice of a world profile that leaves a world of this size barren outside
// the life zone: the lowest atmosphere roll (never "standard" there), the
// driest hydrography, and a population roll far below every outpost.
inline void ScriptBarrenProfile(ScriptedSource& source, int size) {
    if (size > 0)
        source.Add(D10(0)); // atmosphere
    if (size > 1)
        source.Add(D6(1)); // hydrography 0
    source.Add(D20(1));    // population grade 0
}

// A station's six dice: settlement, grade, justice, crime, service, availability.
inline void ScriptStation(ScriptedSource& source, int settlementD10 = 4) {
    source.Add({D10(settlementD10), D10(0), D20(1), D20(1), D6(1), D6(1)});
}

// A ring without a station.
inline void ScriptBareRing(ScriptedSource& source) {
    source.Add({D6(5), D100(1)});
}

// Columns 0..5 of a row, joined by "|": orbit, life zone, distance, name,
// type, size.
inline std::string Head(const SystemSheet& sheet, int row) {
    std::string text;
    for (int col = colOrbit; col <= colSize; ++col) {
        if (col > colOrbit)
            text += '|';
        text += sheet.CellText(col, row);
    }
    return text;
}

} // namespace kelvoran::testing

#pragma once

#include "generator/system_sheet.h"
#include "system_notes.h"

#include <vector>

namespace kelvoran {

// What the players may see of a system: everything the game master did not
// mark as theirs alone. Shared by the windows' players' view and by every
// handout, so that what a window shows the players and what is printed for
// them cannot differ.

// The data rows the players see, in order: every row but those marked
// hidden and what the sheet places under a hidden body. A hidden orbit's body
// hides its satellites and stations, a hidden satellite its stations: left
// in, they would be read as belonging to the body above the hidden one and
// hang on the wrong body in the map and the tables.
std::vector<int> PlayersRows(const SystemSheet& sheet, const SystemNotes& notes);

// The sheet with only the players' rows (PlayersRows), the header row and the
// trailing empty row kept, and the cells of hidden columns emptied (their
// headers too).
SystemSheet PlayersSheet(const SystemSheet& sheet, const SystemNotes& notes);

// The notes the players may read, of the rows they keep their numbers: the
// system's note unless hidden, the rows' notes that are not hidden and whose
// rows are not marked hidden; no notes without a row (their rows are
// unknown) and no marks (nothing is hidden in what is left). Rows the sheet
// hides under a hidden body are not known here: see the overload.
SystemNotes PlayersNotes(const SystemNotes& notes);
// The same for the rows of PlayersSheet(sheet, notes), numbered as there.
SystemNotes PlayersNotes(const SystemSheet& sheet, const SystemNotes& notes);

} // namespace kelvoran

#pragma once

#include "generator/system_sheet.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kelvoran {

// Cells hold Windows-1252 bytes; the screen shows Unicode. These two are the
// only places where the two meet in the windows.
QString DecodeCellText(std::string_view bytes);
// Nothing when the text has a character that Windows-1252 cannot hold.
std::optional<std::string> EncodeCellText(const QString& text);

// A row's line in the system file is its 16 cells joined by ";", and the file
// holds at most this many characters of it.
inline constexpr int MaxRowLineLength = 254;

enum class CellRefusal {
    None,
    Separator,    // ";" would split the cell when the file is read back
    LineBreak,    // CR or LF would split the line
    EndOfFile,    // Ctrl-Z: the reader takes it for the end of the file
    NotEncodable, // outside Windows-1252
    RowTooLong,   // the row's line would be cut on saving
};

// Why the system file could not keep `text` in cell (column, row), or None.
// Only problems the text brings in count: a cell that already held a line
// break (a lone LF from a loaded file) can still be edited around it.
CellRefusal CheckCellText(const SystemSheet& sheet, int column, int row, const QString& text);

// Why a cell refused a text, as the status bar says it; empty for None.
QString RefusalMessage(CellRefusal refusal);

} // namespace kelvoran

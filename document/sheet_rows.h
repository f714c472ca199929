#pragma once

#include "generator/system_sheet.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace kelvoran {

// A row's 16 cell texts (Windows-1252 bytes), held apart from any sheet: what
// an undo keeps of a row that went.
using RowCells = std::array<std::string, ColumnCount>;

RowCells CellsOfRow(const SystemSheet& sheet, int row);

// Puts `rows` in before row `at` (1 up to the trailing empty row); the rows
// from `at` on move down. The trailing row stays empty and last.
void InsertSheetRows(SystemSheet& sheet, int at, std::span<const RowCells> rows);

// Takes `count` data rows out from row `at` on, giving back what they held;
// the trailing empty row is never among them. The rows below move up.
std::vector<RowCells> RemoveSheetRows(SystemSheet& sheet, int at, int count);

} // namespace kelvoran

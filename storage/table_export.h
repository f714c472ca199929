#pragma once

#include "generator/system_sheet.h"

#include <QString>

#include <string>
#include <string_view>

namespace kelvoran {

// A sheet as a table for other programs: the header row and every data row,
// all 16 cells of each, as they stand. Texts are turned from Windows-1252
// into UTF-8.

// CSV for German spreadsheet programs: a UTF-8 byte order mark, ";" between
// the fields, CR LF after every record, and a field in double quotes (its
// quotes doubled) where it holds ";", a quote or a line break (RFC 4180).
// A field that a spreadsheet would take for a formula, one beginning with
// "=", "+", "-", "@", a tab or a CR, gets a "'" before it; "-" alone and
// numbers such as "-3" or "+2,5" stay as they are.
std::string SystemCsv(const SystemSheet& sheet);

// One field of such a CSV, quoted and guarded so, appended to `out`: a cell
// of Windows-1252 bytes, or a text that is UTF-8 already (a sector's names).
void AppendCsvField(std::string& out, std::string_view cell);
void AppendCsvFieldUtf8(std::string& out, std::string_view text);

// Markdown for wikis and note programs: a heading with the title, then a pipe
// table with the header row. "|" and "\" in cells are escaped, "<", ">" and
// "&" in cells and the title become entities, so no text is taken for HTML;
// a line break in a cell becomes <br>.
std::string SystemMarkdown(const SystemSheet& sheet, const QString& title);

} // namespace kelvoran

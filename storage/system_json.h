#pragma once

#include "generator/system_sheet.h"
#include "system_notes.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace kelvoran {

// A system as JSON, for other programs and virtual tabletops: beside every
// row's 16 cells as they stand (so nothing is lost), the structured reading
// of the sheet: stars, orbits with their bodies, satellites and stations
// under their parents, world profiles and ratings as fields, numbers as
// numbers. resources/kelvoran-system.schema.json describes it.
QByteArray SystemJson(const SystemSheet& sheet);
// The same with the game master's notes and marks as fields of the
// structure: "note" and "hidden" of the rows' bodies and other rows; "note",
// "hidden", "hiddenColumns" and "unplacedNotes" of the system. Each is
// written only where there is one, so that a system without notes gives the
// bytes above.
QByteArray SystemJson(const SystemSheet& sheet, const SystemNotes& notes);

// The sheet a JSON file of ours holds: its rows, cell for cell. The
// structured part is not read: it follows from the rows, but a file without
// it, or whose header row is not the 16 column headers, is not ours. Throws
// FileError of the kind InvalidFormat, as for a file that is no system file,
// with a German reason when the bytes are no JSON (naming the line and the
// column, counted in characters), not ours, or hold cells a system file
// cannot (";", line breaks, characters outside Windows-1252, more than 16
// cells, a row too long for its line). `name` names the file in the message.
SystemSheet SheetFromJson(const QByteArray& json, const QString& name);
// The same read from a device (a file), a buffer at a time: beside the sheet
// it makes, reading holds little more than that buffer. A failed read is
// the FileError "konnte nicht gelesen werden".
SystemSheet SheetFromJson(QIODevice& device, const QString& name);

// A system from JSON with its notes and marks, where the JSON has them;
// refused as above, and also where a note or mark is not as written.
// A note whose row is not among the rows is kept as a note without a row.
struct JsonSystem {
    SystemSheet sheet;
    SystemNotes notes;
};
JsonSystem SystemFromJson(const QByteArray& json, const QString& name);
JsonSystem SystemFromJson(QIODevice& device, const QString& name);

// Whether bytes of unknown kind (standard input) are JSON rather than a
// system file: an object after white space and perhaps a byte order mark.
// A system file begins with its header "Bahn;".
bool LooksLikeJson(const QByteArray& bytes);

} // namespace kelvoran

#pragma once

#include "generator/sector.h"
#include "sector_notes.h"
#include "system_file.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <string>

namespace kelvoran {

// The sector file (.KVS): one UTF-8 JSON document holding the sector's
// fields, its route kinds, every occupied hex with its system's rows (each
// row's 16 cells as the system's JSON has them, so the Windows-1252 cells
// come back byte for byte) and the routes. Seeds are decimal texts: JSON
// readers lose integers above 2^53. resources/kelvoran-sector.schema.json
// describes it. Saving and opening again gives the same bytes.
// The game master's notes and marks (`notes`) are kept beside the systems:
// the sector's note as the top-level "note", each system's behind its rows
// under the keys a system's JSON has for them ("note", "hidden",
// "hiddenColumns", "unplacedNotes"), its rows' notes as "rowNotes" with
// their row numbers. Each is written only where there is one, so a sector
// without notes is written as it was before notes were kept. Notes of a hex
// without a system are not written: they went with their system.
QByteArray SectorJson(const Sector& sector, const SectorNotes& notes = {});

// The sector a file of ours holds. Throws FileError of the kind
// InvalidFormat with a German reason naming the file (`name`): no JSON (with
// the line and the column), not a sector file, a version it does not know,
// a missing field, a size outside 1 × 1 to 32 × 40, a hex number that is
// none or lies outside the size, two systems in one hex, an empty sector or
// system name, cells a system file cannot hold, a route to a hex without a
// system or of a kind the sector does not have, the same route twice (of one
// kind between the same hexes, either way), a note that is no object of a
// text and true or false, a mark "hidden" that is not true, hidden columns
// outside 0 to 15, a row note's number below 1 or given twice. Systems come
// back in hex order whatever order the file has.
// Its notes go to `notes` where given (and only when the whole file is
// read). A row's notes whose row its system does not have come back among
// the system's notes without a row, with the row's number as their origin.
Sector SectorFromJson(const QByteArray& json, const QString& name, SectorNotes* notes = nullptr);
// The same from a device, read whole; a failed read is the FileError
// "konnte nicht gelesen werden", too little memory the one of the kind
// TooLarge.
Sector SectorFromJson(QIODevice& device, const QString& name, SectorNotes* notes = nullptr);

// Writes the sector file as system files are written (safely by default).
// Throws FileError.
void WriteSectorFile(const Sector& sector, const QString& path,
                     WriteMode mode = WriteMode::Replace);
void WriteSectorFile(const Sector& sector, const SectorNotes& notes, const QString& path,
                     WriteMode mode = WriteMode::Replace);
// Reads a sector file. Throws FileError.
Sector ReadSectorFile(const QString& path, SectorNotes* notes = nullptr);

// Whether the file at `path` is a sector's JSON, whatever its name: its
// top-level "format" (after a byte order mark) is "kelvoran-sector". Reads
// only up to that field, which the sector's own writer puts first, so a
// system's JSON is told apart after a few bytes. False for a file that
// cannot be read or is no JSON up to there; never throws. The sector's JSON
// export is the sector file itself, so such a file opens as a sector.
bool IsSectorJson(const QString& path);

// A sector as CSV for spreadsheet programs, as a system's CSV is (a UTF-8
// byte order mark, ";", CR LF, formulas guarded): one row per system in hex
// order with its hex, name, seed and summary figures, under German headers.
std::string SectorCsv(const Sector& sector);

} // namespace kelvoran

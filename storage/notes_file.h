#pragma once

#include "generator/system_sheet.h"
#include "system_file.h"
#include "system_notes.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kelvoran {

// The notes of a lone system file live beside it, in "NAME.KVX.notizen":
// UTF-8 JSON of the format "kelvoran-notes", version 1, described by
// resources/kelvoran-notes.schema.json. The system file itself never holds
// a byte of them.
//
// Each row's note is kept with the row's number and its name and type cells,
// so that a note finds its row again only while the row is still the one it
// was written for: a system file changed by another program leaves the
// notes whose rows moved or went among the notes without a row, never on a
// stranger's row and never lost.

QString SidecarPath(const QString& systemPath);

// The notes read for a sheet and, when not all of them found their place or
// the file could not be read, a German message to show once.
struct SidecarNotes {
    SystemNotes notes;
    std::optional<QString> message;
};

// The notes beside the system file `systemPath` for its sheet as read. No
// file there gives no notes and no message. Never throws for the notes' file
// itself: a file that is no notes' file of ours (damaged, foreign, of
// another version) is kept whole as one note without a row.
SidecarNotes ReadSidecar(const QString& systemPath, const SystemSheet& sheet);
// The same from the file's bytes; `name` names the file in messages.
SidecarNotes NotesFromSidecar(std::string_view bytes, const SystemSheet& sheet,
                              const QString& name);

// The notes' file for the notes of `sheet`.
std::string SidecarJson(const SystemNotes& notes, const SystemSheet& sheet);

// What writing notes that are empty does to a notes' file already there.
enum class EmptyNotes {
    // Left as it is: the notes were never read from it, so it may hold what
    // could not be read, or what another program put there.
    KeepFile,
    // Removed: it holds what the user took out, or belongs to the system
    // file just replaced.
    RemoveFile,
};

// Writes the notes beside the system file with the same safe write as the
// system file (`mode` as there). Empty notes write no file. Throws FileError.
void WriteSidecar(const QString& systemPath, const SystemNotes& notes, const SystemSheet& sheet,
                  EmptyNotes empty = EmptyNotes::KeepFile, WriteMode mode = WriteMode::Replace);

} // namespace kelvoran

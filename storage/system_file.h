#pragma once

#include "generator/system_sheet.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

class QIODevice;

namespace kelvoran {

// Settings of the file dialogs: description and pattern pairs, parts split by "|".
inline constexpr std::string_view SystemFileDefaultExtension = "KVX";
inline constexpr std::string_view SaveDialogFileTypes =
    "Kelvoran Systemdatei|*.KVX|Textdatei|*.TXT|Alle Dateien|*.*";
inline constexpr std::string_view OpenDialogFileTypes =
    "Kelvoran Systemdatei|*.KVX|Textdateien|*.TXT|Alle Dateien|*.*";

// The message shown when a file does not begin with "Bahn;".
inline constexpr std::string_view InvalidFormatMessage = "Dateiformat ung\u00fcltig!"; // UTF-8

// A failed file operation: a German message that names the file and the
// system's reason, ready to be shown as it is.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message);
    const QString& Message() const { return message_; }

private:
    QString message_;
};

enum class ReadResult {
    Accepted,
    InvalidFormat, // the first line does not begin with "Bahn;"; the sheet is untouched
};

// Writes the sheet as a system file: the header row and every data row, the
// trailing empty row left out. Replaces an existing file only once everything
// was written. Clears Modified. Throws FileError.
void WriteSystemFile(SystemSheet& sheet, const QString& path);
// Reads a system file into the sheet of a new, empty window, from row 1 on.
// Sets FileName first; clears Modified when done. Throws FileError.
ReadResult ReadSystemFile(SystemSheet& sheet, const QString& path);

// The same on an open device, for the roller and for tests.
void WriteSystemText(const SystemSheet& sheet, QIODevice& device);
ReadResult ReadSystemText(SystemSheet& sheet, QIODevice& device);

// A window's caption for a path: the path without its directories ("/" and
// "\" both count as separators).
QString CaptionForPath(const QString& path);

// What saving needs of the window that shows the sheet.
class SaveTarget {
public:
    virtual ~SaveTarget() = default;
    // The save dialog: the chosen full path, or nothing when cancelled.
    virtual std::optional<QString> AskSavePath() = 0;
    virtual void SetCaption(const QString& caption) = 0;
};

// Saves to FileName, or asks for a name when there is none. False when the
// user cancelled the dialog. Throws FileError; Modified then stays as it was.
bool SaveSystem(SystemSheet& sheet, SaveTarget& target);
// Asks for a name, sets FileName and the caption, then writes.
bool SaveSystemAs(SystemSheet& sheet, SaveTarget& target);

// FileName as a QString and back (FileName holds the operating system's bytes).
QString FileNameOf(const SystemSheet& sheet);
void SetFileName(SystemSheet& sheet, const QString& path);

} // namespace kelvoran

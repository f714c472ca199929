#pragma once

#include "generator/system_sheet.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class QFileDevice;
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
    explicit FileError(const QString& message, const QString& reason = {});
    const QString& Message() const { return message_; }
    // The system's reason alone ("Keine Berechtigung"), for callers that word
    // the message themselves.
    const QString& Reason() const { return reason_; }

private:
    QString message_;
    QString reason_;
};

enum class ReadResult {
    Accepted,
    InvalidFormat, // the first line does not begin with "Bahn;"; the sheet is untouched
};

// Writes the sheet as a system file: the header row and every data row, the
// trailing empty row left out. Replaces an existing file only once everything
// was written (a device or a pipe is written into, not replaced). Clears
// Modified. Throws FileError.
void WriteSystemFile(SystemSheet& sheet, const QString& path);
// Where the bytes go on their way into the file: given the open temporary file,
// returns an open device that writes through to it. Tests put a failing device
// in between; the program never needs this.
using WriteDeviceWrapper = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;
void WriteSystemFile(SystemSheet& sheet, const QString& path, const WriteDeviceWrapper& wrap);
// Reads a system file into the sheet of a new, empty window, from row 1 on.
// Sets FileName first; clears Modified when done. Throws FileError.
ReadResult ReadSystemFile(SystemSheet& sheet, const QString& path);

// The same on an open device, for the roller and for tests. Every write must
// take all its bytes; a file device is flushed at the end. Errors name the
// device's file, or `name` when given. Throws FileError.
void WriteSystemText(const SystemSheet& sheet, QIODevice& device, const QString& name = {});
ReadResult ReadSystemText(SystemSheet& sheet, QIODevice& device, const QString& name = {});
// Writes all of `bytes` or throws FileError naming `name`: a short count is a
// failure even when the device reports no error.
void WriteAllBytes(QIODevice& device, std::string_view bytes, const QString& name);

// The German reason for a failed system call's errno.
QString ReasonForErrno(int error);

// Closes a file written directly (not through a temporary file) and raises
// FileError when the system reports a late write error at the close.
void CloseWrittenFile(QFileDevice& file, const QString& name);
// Appends the file's bytes for the sheet to `out`, for callers that gather
// many systems before writing.
void AppendSystemText(const SystemSheet& sheet, std::string& out);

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

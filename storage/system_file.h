#pragma once

#include "generator/system_sheet.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class QFileDevice;
class QIODevice;

namespace kelvoran {

// The message shown when a file does not begin with "Bahn;".
inline constexpr std::string_view InvalidFormatMessage = "Dateiformat ung\u00fcltig!"; // UTF-8

// A failed file operation: a German message that names the file and the
// system's reason, ready to be shown as it is.
// Every failure of reading or writing, a rejected file included, is one.
class FileError : public std::runtime_error {
public:
    enum class Kind {
        InvalidFormat, // the first line does not begin with "Bahn;"
        TooLarge,      // the file does not fit in memory
        Failed,        // the system refused a step: opening, reading, writing
    };

    explicit FileError(const QString& message, const QString& reason = {},
                       Kind kind = Kind::Failed);
    const QString& Message() const { return message_; }
    // The system's reason alone ("Keine Berechtigung"), for callers that word
    // the message themselves.
    const QString& Reason() const { return reason_; }
    Kind FailureKind() const { return kind_; }

private:
    QString message_;
    QString reason_;
    Kind kind_;
};

// Writes the sheet as a system file: the header row and every data row, the
// trailing empty row left out. Replaces an existing file only once everything
// was written (a device or a pipe is written into, not replaced). Throws
// FileError.
void WriteSystemFile(const SystemSheet& sheet, const QString& path);
// Where the bytes go on their way into the file: given the open temporary file,
// returns an open device that writes through to it. Tests put a failing device
// in between; the program never needs this.
using WriteDeviceWrapper = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;
void WriteSystemFile(const SystemSheet& sheet, const QString& path, const WriteDeviceWrapper& wrap);
// Reads a system file into a new sheet, its data lines from row 1 on. Throws
// FileError, "Dateiformat ung\u00fcltig!" when the file is not a system file.
SystemSheet ReadSystemFile(const QString& path);

// The same on an open device, for the roller and for tests. Every write must
// take all its bytes; a file device is flushed at the end. Errors name the
// device's file, or `name` when given. Throws FileError.
void WriteSystemText(const SystemSheet& sheet, QIODevice& device, const QString& name = {});
SystemSheet ReadSystemText(QIODevice& device, const QString& name = {});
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

} // namespace kelvoran

#pragma once

#include "generator/system_sheet.h"

#include <QString>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class QFile;
class QFileDevice;
class QIODevice;

namespace kelvoran {

// The message shown when a file does not begin with "Bahn;".
inline constexpr std::string_view InvalidFormatMessage = "Dateiformat ung\u00fcltig!"; // UTF-8

// What a command that ran out of memory says, in the window and on the
// command line alike.
inline constexpr char OutOfMemoryText[] = "Nicht genug Arbeitsspeicher.";

// A failed file operation: a German message that names the file and the
// system's reason, ready to be shown as it is.
// Every failure of reading or writing, a rejected file included, is one.
class FileError : public std::runtime_error {
public:
    enum class Kind {
        InvalidFormat, // the first line does not begin with "Bahn;"
        TooLarge,      // the file does not fit in memory
        Failed,        // the system refused a step: opening, reading, writing
        NoSafeReplace, // the folder takes no new file; only writing into the old one could save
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

enum class WriteMode {
    // The new file is written beside the old one, synced, and only then put in
    // its place: the old file stays whole until the new one is on the disk. A
    // device or a pipe is written into instead.
    Replace,
    // As Replace, but never over a file: one that is there, or that appears
    // while the new one is written, stays and the write fails.
    CreateOnly,
    // Into the existing file itself, for a folder that takes no new file: the
    // old bytes are gone as writing begins. Still every step is checked.
    InPlace,
};

// Writes the sheet as a system file: the header row and every data row, the
// trailing empty row left out. Throws FileError; where Replace cannot make
// its new file but the old one could be written into, of the kind
// NoSafeReplace.
void WriteSystemFile(const SystemSheet& sheet, const QString& path,
                     WriteMode mode = WriteMode::Replace);
// Where the bytes go on their way into the file: given the open temporary file,
// returns an open device that writes through to it. Tests put a failing device
// in between; the program never needs this.
using WriteDeviceWrapper = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;
void WriteSystemFile(const SystemSheet& sheet, const QString& path, WriteMode mode,
                     const WriteDeviceWrapper& wrap);
// Writes the bytes as a file the same safe way: an export, a picture.
void WriteFileBytes(std::string_view bytes, const QString& path,
                    WriteMode mode = WriteMode::Replace, const WriteDeviceWrapper& wrap = {});

// The system calls a write makes beyond the device, replaceable so that tests
// can make each one fail in turn. The program never changes them.
struct SystemCalls {
    int (*open)(const char* path, int flags, unsigned mode) = [](const char* p, int f, unsigned m) {
        return ::open(p, f, m);
    };
    int (*mkstemp)(char* pattern) = [](char* p) { return ::mkstemp(p); };
    int (*fdatasync)(int fd) = [](int fd) { return ::fdatasync(fd); };
    int (*close)(int fd) = [](int fd) { return ::close(fd); };
    int (*rename)(const char* from, const char* to) = [](const char* f, const char* t) {
        return ::rename(f, t);
    };
    int (*renameNoReplace)(const char* from, const char* to) = [](const char* f, const char* t) {
        return ::renameat2(AT_FDCWD, f, AT_FDCWD, t, RENAME_NOREPLACE);
    };
    int (*link)(const char* from, const char* to) = [](const char* f, const char* t) {
        return ::link(f, t);
    };
    // A file without a name in the folder, named only once it is whole; -1
    // with EOPNOTSUPP, EISDIR or EINVAL where the file system has no such file.
    int (*openUnnamed)(const char* folder, unsigned mode) = [](const char* d, unsigned m) {
        return ::open(d, O_TMPFILE | O_WRONLY | O_CLOEXEC, m);
    };
    // Gives the unnamed file of the descriptor the name `to`, never over a
    // file that is there (EEXIST).
    int (*linkUnnamed)(int fd, const char* to) = [](int fd, const char* t) {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        return ::linkat(AT_FDCWD, self, AT_FDCWD, t, AT_SYMLINK_FOLLOW);
    };
    int (*fchmod)(int fd, unsigned mode) = [](int fd, unsigned m) {
        return ::fchmod(fd, static_cast<mode_t>(m));
    };
};
SystemCalls& FileSystemCalls();
// Reads a system file into a new sheet, its data lines from row 1 on. Throws
// FileError, "Dateiformat ung\u00fcltig!" when the file is not a system file.
SystemSheet ReadSystemFile(const QString& path);
// Opens a file of another kind (JSON, a sector) for reading, unbuffered.
// Throws FileError "konnte nicht ge\u00f6ffnet werden" with the reason, also
// for a folder, which would open but give no bytes.
void OpenForReading(QFile& file, const QString& path);

// The same on an open device, for the roller and for tests. Every write must
// take all its bytes; a file device is flushed at the end. Errors name the
// device's file, or `name` when given. Throws FileError.
void WriteSystemText(const SystemSheet& sheet, QIODevice& device, const QString& name = {});
SystemSheet ReadSystemText(QIODevice& device, const QString& name = {});

// What reading a file that did not fit in memory throws: "Die Datei NAME
// konnte nicht gelesen werden: Die Datei ist zu gro\u00df f\u00fcr den
// Arbeitsspeicher", of the kind TooLarge.
FileError TooLargeError(const QString& name);

// Throws std::bad_alloc unless `bytes` more of address space could still be
// had. Code that cannot take running out of memory (Qt's own, laying out and
// painting windows) comes after a command that built something large; the
// command checks that room is left for it and fails first instead.
void RequireMemoryRoom(std::size_t bytes);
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

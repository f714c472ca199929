#include "system_file.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelvoran {

// Qt's own error strings are English; the user reads German.
QString ReasonForErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung");
    case ENOENT:
        return QStringLiteral("Datei oder Ordner nicht gefunden");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EISDIR:
        return QStringLiteral("Der Pfad ist ein Ordner");
    case ENOSPC:
        return QStringLiteral("Kein Platz mehr auf dem Datentr\u00e4ger");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Speicherkontingent \u00fcberschritten");
#endif
    case EROFS:
        return QStringLiteral("Der Datentr\u00e4ger ist schreibgesch\u00fctzt");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu gro\u00df");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verkn\u00fcpfungen");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei ist belegt");
    case EEXIST:
        return QStringLiteral("Die Datei gibt es schon");
    case ENOMEM:
        return QStringLiteral("Nicht genug Arbeitsspeicher");
    case EPIPE:
        return QStringLiteral("Die Gegenstelle hat die Verbindung geschlossen");
    case EBADF:
        return QStringLiteral("Die Ausgabe ist nicht ge\u00f6ffnet");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Kein solches Ger\u00e4t");
    default:
        return QStringLiteral("Unbekannter Fehler (Fehlernummer %1)").arg(error);
    }
}

namespace {

// A line is built in, and read into, a string of at most this many characters.
constexpr std::size_t MaxLineLength = 255;
// Bytes gathered before one write to the device, and read at once.
constexpr std::size_t ChunkSize = 64 * 1024;
constexpr char CtrlZ = 26;

QString ReasonForDeviceError(const QIODevice& device, const QString& otherwise) {
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (!file)
        return otherwise;
    switch (file->error()) {
    case QFileDevice::ReadError:
        return QStringLiteral("Lesefehler");
    case QFileDevice::WriteError:
        return QStringLiteral("Schreibfehler");
    case QFileDevice::ResourceError:
        return QStringLiteral("Zu wenig Systemressourcen");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Keine Berechtigung");
    case QFileDevice::RenameError:
        return QStringLiteral("Die neue Datei konnte nicht an ihren Platz gebracht werden");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Zeit\u00fcberschreitung");
    case QFileDevice::AbortError:
        return QStringLiteral("Vorgang abgebrochen");
    default:
        return otherwise;
    }
}

// Why opening `path` failed. A folder is named as such first: Qt refuses it
// without an errno of its own.
QString OpenFailureReason(const QString& path, int error, const QIODevice& device, bool writing) {
    const QFileInfo info(path);
    if (info.isDir())
        return ReasonForErrno(EISDIR);
    if (error != 0)
        return ReasonForErrno(error);
    if (!info.exists() && !writing)
        return ReasonForErrno(ENOENT);
    if (info.exists() && (writing ? !info.isWritable() : !info.isReadable()))
        return ReasonForErrno(EACCES);
    return ReasonForDeviceError(device, QStringLiteral("Unbekannter Fehler"));
}

QString DeviceName(const QIODevice& device, const QString& name) {
    if (!name.isEmpty())
        return name;
    if (const auto* file = qobject_cast<const QFileDevice*>(&device);
        file && !file->fileName().isEmpty())
        return file->fileName();
    return QStringLiteral("(ohne Namen)");
}

QString OpenMessage(const QString& name) {
    return QStringLiteral("Die Datei %1 konnte nicht ge\u00f6ffnet werden: ").arg(name);
}
QString ReadMessage(const QString& name) {
    return QStringLiteral("Die Datei %1 konnte nicht gelesen werden: ").arg(name);
}
QString WriteMessage(const QString& name) {
    return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: ").arg(name);
}

[[noreturn]] void Fail(const QString& message, const QString& reason) {
    throw FileError(message + reason, reason);
}

// Every write must take all its bytes: a short count is a failure even when
// the device reports no error (a full disk does that).
} // namespace

void WriteAllBytes(QIODevice& device, std::string_view bytes, const QString& name) {
    errno = 0;
    const auto size = static_cast<qint64>(bytes.size());
    const qint64 written = device.write(bytes.data(), size);
    if (written == size)
        return;
    const int error = errno;
    QString reason;
    if (error != 0)
        reason = ReasonForErrno(error);
    else if (written < 0)
        reason = ReasonForDeviceError(device, QStringLiteral("Schreibfehler"));
    else
        reason = QStringLiteral("Nicht alle Daten konnten geschrieben werden");
    Fail(WriteMessage(name), reason);
}

void CloseWrittenFile(QFileDevice& file, const QString& name) {
    errno = 0;
    file.close();
    const int error = errno;
    if (file.error() == QFileDevice::NoError)
        return;
    Fail(WriteMessage(name), error != 0
                                 ? ReasonForErrno(error)
                                 : ReasonForDeviceError(file, QStringLiteral("Schreibfehler")));
}

namespace {

// One row's line: its cells each followed by ";", kept to 255 characters,
// without the last character, then CR LF.
void AppendLine(const SystemSheet& sheet, int row, std::string& out) {
    std::size_t length = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        const std::string& text = sheet.CellText(c, row);
        const std::size_t take = std::min(text.size(), MaxLineLength - length);
        out.append(text.data(), take);
        length += take;
        if (length < MaxLineLength) {
            out.push_back(';');
            ++length;
        }
    }
    out.pop_back();
    out += "\r\n";
}

// Splits the bytes into lines. A line ends at CR LF, at CR alone or at LF
// alone; the file ends at its end or at the first Ctrl-Z. Of each line the
// first 255 characters are kept, the rest is skipped.
class LineReader {
public:
    // Feeds bytes; calls onLine for every finished line until it returns
    // false. Returns false once reading is over (Ctrl-Z or onLine said stop).
    template <typename OnLine> bool Feed(const char* data, std::size_t size, OnLine& onLine) {
        const char* p = data;
        const char* const end = data + size;
        while (p < end) {
            if (afterCr_) {
                afterCr_ = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char* run = p;
            while (p < end && *p != '\r' && *p != '\n' && *p != CtrlZ)
                ++p;
            if (p != run) {
                pending_ = true;
                const std::size_t room = MaxLineLength - line_.size();
                line_.append(run, std::min(static_cast<std::size_t>(p - run), room));
            }
            if (p == end)
                break;
            const char c = *p++;
            if (c == CtrlZ) {
                return Finish(onLine);
            }
            afterCr_ = c == '\r';
            if (!Emit(onLine))
                return false;
        }
        return true;
    }

    // At the end of the bytes: text after the last line end is a line too.
    template <typename OnLine> bool Finish(OnLine& onLine) {
        if (pending_)
            Emit(onLine);
        return false;
    }

private:
    template <typename OnLine> bool Emit(OnLine& onLine) {
        const bool go_on = onLine(std::string_view(line_));
        line_.clear();
        pending_ = false;
        return go_on;
    }

    std::string line_;
    bool pending_ = false; // characters of an unfinished line were seen
    bool afterCr_ = false; // a LF now belongs to the line end before it
};

// Fills row rowCursor from one data line.
void StoreLine(SystemSheet& sheet, std::string_view line, int& rowCursor) {
    // The appended ";" counts only if it still fits in the 255 characters.
    const bool closed = line.size() < MaxLineLength;
    int column = 0;
    std::size_t start = 0;
    while (column < ColumnCount) {
        const std::size_t separator = line.find(';', start);
        if (separator == std::string_view::npos) {
            if (closed)
                sheet.SetCellText(line.substr(start), column, rowCursor);
            break;
        }
        sheet.SetCellText(line.substr(start, separator - start), column, rowCursor);
        start = separator + 1;
        ++column;
    }
    sheet.NextRow(rowCursor);
}

} // namespace

FileError::FileError(const QString& message, const QString& reason)
    : std::runtime_error(message.toStdString()), message_(message), reason_(reason) {}

void AppendSystemText(const SystemSheet& sheet, std::string& out) {
    for (int r = 0; r <= sheet.RowCount() - 2; ++r)
        AppendLine(sheet, r, out);
}

void WriteSystemText(const SystemSheet& sheet, QIODevice& device, const QString& name) {
    const QString shownName = DeviceName(device, name);
    std::string buffer;
    buffer.reserve(ChunkSize + 2 * MaxLineLength);
    for (int r = 0; r <= sheet.RowCount() - 2; ++r) {
        AppendLine(sheet, r, buffer);
        if (buffer.size() >= ChunkSize) {
            WriteAllBytes(device, buffer, shownName);
            buffer.clear();
        }
    }
    if (!buffer.empty())
        WriteAllBytes(device, buffer, shownName);
    if (auto* file = qobject_cast<QFileDevice*>(&device)) {
        errno = 0;
        if (!file->flush()) {
            const int error = errno;
            Fail(WriteMessage(shownName),
                 error != 0 ? ReasonForErrno(error)
                            : ReasonForDeviceError(device, QStringLiteral("Schreibfehler")));
        }
    }
}

void WriteSystemFile(SystemSheet& sheet, const QString& path) {
    WriteSystemFile(sheet, path, {});
}

namespace {

// A device or a pipe has no content to keep, and replacing it by a regular
// file would destroy it: write into it.
void WriteSpecialFile(SystemSheet& sheet, const QString& path, const WriteDeviceWrapper& wrap) {
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        Fail(WriteMessage(path), OpenFailureReason(path, error, file, true));
    }
    if (wrap)
        WriteSystemText(sheet, *wrap(file), path);
    else
        WriteSystemText(sheet, file, path);
    CloseWrittenFile(file, path);
    sheet.Modified = false;
}

} // namespace

void WriteSystemFile(SystemSheet& sheet, const QString& path, const WriteDeviceWrapper& wrap) {
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        return WriteSpecialFile(sheet, path, wrap);
    // The old file is replaced only once the new one is complete; never write
    // into it directly, not even where a temporary file cannot be made.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        Fail(WriteMessage(path), OpenFailureReason(path, error, file, true));
    }
    try {
        if (wrap) {
            const std::unique_ptr<QIODevice> device = wrap(file);
            WriteSystemText(sheet, *device, path);
        } else {
            WriteSystemText(sheet, file, path);
        }
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        Fail(WriteMessage(path), error != 0
                                     ? ReasonForErrno(error)
                                     : ReasonForDeviceError(file, QStringLiteral("Schreibfehler")));
    }
    sheet.Modified = false;
}

ReadResult ReadSystemText(SystemSheet& sheet, QIODevice& device, const QString& name) {
    int rowCursor = 1;
    bool header = true;
    bool accepted = false;
    auto onLine = [&](std::string_view line) {
        if (header) {
            header = false;
            // Byte for byte: case matters, and a shorter line fails.
            accepted = line.substr(0, 5) == "Bahn;";
            return accepted;
        }
        StoreLine(sheet, line, rowCursor);
        return true;
    };

    LineReader reader;
    // A small file needs no large buffer.
    std::size_t bufferSize = ChunkSize;
    if (!device.isSequential())
        bufferSize = static_cast<std::size_t>(
            std::clamp<qint64>(device.bytesAvailable() + 1, 1, static_cast<qint64>(ChunkSize)));
    std::string buffer(bufferSize, '\0');
    bool goOn = true;
    while (goOn) {
        errno = 0;
        const qint64 n = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0) {
            const int error = errno;
            Fail(ReadMessage(DeviceName(device, name)),
                 error != 0 ? ReasonForErrno(error)
                            : ReasonForDeviceError(device, QStringLiteral("Lesefehler")));
        }
        if (n == 0) {
            reader.Finish(onLine);
            break;
        }
        goOn = reader.Feed(buffer.data(), static_cast<std::size_t>(n), onLine);
    }
    // An empty file has no first line at all.
    if (!accepted)
        return ReadResult::InvalidFormat;
    sheet.Modified = false;
    return ReadResult::Accepted;
}

ReadResult ReadSystemFile(SystemSheet& sheet, const QString& path) {
    SetFileName(sheet, path);
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        Fail(OpenMessage(path), OpenFailureReason(path, error, file, false));
    }
    return ReadSystemText(sheet, file, path);
}

QString CaptionForPath(const QString& path) {
    const qsizetype last = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(last + 1);
}

bool SaveSystem(SystemSheet& sheet, SaveTarget& target) {
    if (sheet.FileName.empty())
        return SaveSystemAs(sheet, target);
    WriteSystemFile(sheet, FileNameOf(sheet));
    return true;
}

bool SaveSystemAs(SystemSheet& sheet, SaveTarget& target) {
    const std::optional<QString> path = target.AskSavePath();
    if (!path)
        return false;
    // Both stay even when writing fails.
    SetFileName(sheet, *path);
    target.SetCaption(CaptionForPath(*path));
    WriteSystemFile(sheet, *path);
    return true;
}

QString FileNameOf(const SystemSheet& sheet) {
    return QFile::decodeName(QByteArray::fromStdString(sheet.FileName));
}

void SetFileName(SystemSheet& sheet, const QString& path) {
    sheet.FileName = QFile::encodeName(path).toStdString();
}

} // namespace kelvoran

#include "system_file.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvoran {

// Qt's own error strings are English; the user reads German.
QString ReasonForErrno(int error) {
    // The rarer reasons carry the system's number, for whoever looks further.
    const auto numbered = [error](const QString& reason) {
        return reason + QStringLiteral(" (Fehlernummer %1)").arg(error);
    };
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
    case EXDEV:
        return numbered(
            QStringLiteral("Die Datei kann nicht auf einen anderen Datentr\u00e4ger verschoben "
                           "werden"));
    case EINVAL:
        return numbered(QStringLiteral("Der Datentr\u00e4ger kann das nicht"));
    case EAGAIN:
        return numbered(QStringLiteral("Die Datei ist gerade nicht verf\u00fcgbar"));
    case EINTR:
        return numbered(QStringLiteral("Der Vorgang wurde unterbrochen"));
    case ESPIPE:
        return numbered(QStringLiteral("In der Ausgabe kann nicht gesprungen werden"));
    case EOVERFLOW:
        return numbered(QStringLiteral("Die Datei ist zu gro\u00df f\u00fcr diesen Zugriff"));
    case ENOTEMPTY:
        return numbered(QStringLiteral("Der Ordner ist nicht leer"));
    case EMLINK:
        return numbered(QStringLiteral("Zu viele Verkn\u00fcpfungen"));
    case EFAULT:
        return numbered(QStringLiteral("Ung\u00fcltige Adresse"));
    case ETIMEDOUT:
        return numbered(QStringLiteral("Zeit\u00fcberschreitung"));
    case ESTALE:
        return numbered(
            QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr g\u00fcltig"));
    case ENOLCK:
        return numbered(QStringLiteral("Keine Sperre verf\u00fcgbar"));
    case EDEADLK:
        return numbered(QStringLiteral("Die Sperre w\u00fcrde sich gegenseitig blockieren"));
    case EOPNOTSUPP:
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS:
        return numbered(
            QStringLiteral("Der Datentr\u00e4ger unterst\u00fctzt diesen Vorgang nicht"));
    case ECANCELED:
        return numbered(QStringLiteral("Vorgang abgebrochen"));
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
        return numbered(QStringLiteral("Die Verbindung zum Netzlaufwerk ist unterbrochen"));
    case ENOLINK:
    case EREMOTEIO:
        return numbered(QStringLiteral("Fehler auf dem entfernten Datentr\u00e4ger"));
    case ENOBUFS:
        return numbered(QStringLiteral("Nicht genug Systemspeicher"));
    case ERANGE:
        return numbered(QStringLiteral("Ein Wert liegt au\u00dferhalb des Zul\u00e4ssigen"));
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

// A line's bytes with its CR LF: at most 254 characters and the line end.
constexpr std::size_t MaxLineBytes = MaxLineLength + 1;

// The views of one row's cells. A writer or reader keeps one for all its
// rows: setting up sixteen views for every line costs more than a short line.
using RowCells = std::array<std::string_view, ColumnCount>;

// One row's line into `line`: its cells each followed by ";", kept to 255
// characters, without the last character, then CR LF. Returns its length.
std::size_t BuildLine(const SystemSheet& sheet, int row, char* line, RowCells& cells) {
    static constexpr char Separators[ColumnCount] = {';', ';', ';', ';', ';', ';', ';', ';',
                                                     ';', ';', ';', ';', ';', ';', ';', ';'};
    const auto used = static_cast<std::size_t>(sheet.RowTexts(row, cells));
    std::size_t length = 0;
    for (std::size_t c = 0; c < used; ++c) {
        const std::size_t take = std::min(cells[c].size(), MaxLineLength - length);
        detail::CopyCell(line + length, cells[c].data(), take);
        length += take;
        if (length < MaxLineLength)
            line[length++] = ';';
    }
    // The empty cells behind the last one are their separators alone.
    const std::size_t rest = std::min(ColumnCount - used, MaxLineLength - length);
    std::memcpy(line + length, Separators, rest);
    length += rest;
    --length;
    line[length++] = '\r';
    line[length++] = '\n';
    return length;
}

// The bytes that end a line, or the file: CR, LF and Ctrl-Z.
constexpr std::array<bool, 256> EndsLine = [] {
    std::array<bool, 256> ends{};
    ends['\r'] = ends['\n'] = ends[static_cast<unsigned char>(CtrlZ)] = true;
    return ends;
}();

// The first CR, LF or Ctrl-Z in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end) {
    while (p < end && !EndsLine[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// Splits the bytes into lines. A line ends at CR LF, at CR alone or at LF
// alone; the file ends at its end or at the first Ctrl-Z. Of each line the
// first 255 characters are kept, the rest is skipped. A line that lies whole
// in the bytes fed is handed on where it lies; only a line split between two
// feeds is gathered first.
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
            p = FindLineEnd(p, end);
            const auto runLength = static_cast<std::size_t>(p - run);
            if (p == end) {
                Gather(run, runLength);
                break;
            }
            const char c = *p++;
            if (c == CtrlZ) {
                Gather(run, runLength);
                return Finish(onLine);
            }
            afterCr_ = c == '\r';
            bool goOn;
            if (pending_) {
                Gather(run, runLength);
                goOn = Emit(onLine);
            } else {
                goOn = onLine(std::string_view(run, std::min(runLength, MaxLineLength)));
            }
            if (!goOn)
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
    void Gather(const char* run, std::size_t length) {
        if (length == 0)
            return;
        pending_ = true;
        const std::size_t room = MaxLineLength - line_.size();
        line_.append(run, std::min(length, room));
    }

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

// Fills row rowCursor, the sheet's trailing empty row, from one data line.
void StoreLine(SystemSheet& sheet, std::string_view line, int& rowCursor, RowCells& fields) {
    // The appended ";" counts only if it still fits in the 255 characters.
    bool closed = line.size() < MaxLineLength;
    // Separators at the end of a line only close empty cells, and a written
    // row has all sixteen: the cells after the last text need no view, the
    // row's cells past those given are empty anyway. A line of nothing but
    // separators leaves the row empty, as it already is.
    // Just past the last byte that is no separator (npos + 1 is 0).
    const std::size_t end = line.find_last_not_of(';') + 1;
    if (end == 0) {
        sheet.NextRow(rowCursor);
        return;
    }
    if (end < line.size()) {
        line = line.substr(0, end);
        closed = true;
    }
    std::size_t column = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size() && column < fields.size(); ++i) {
        if (line[i] == ';') {
            fields[column++] = std::string_view(line.data() + start, i - start);
            start = i + 1;
        }
    }
    if (column < fields.size() && closed)
        fields[column++] = std::string_view(line.data() + start, line.size() - start);
    sheet.SetRowTexts(std::span(fields.data(), column), rowCursor);
    sheet.NextRow(rowCursor);
}

} // namespace

FileError::FileError(const QString& message, const QString& reason, Kind kind)
    : std::runtime_error(message.toStdString()), message_(message), reason_(reason), kind_(kind) {}

void AppendSystemText(const SystemSheet& sheet, std::string& out) {
    char line[MaxLineBytes];
    RowCells cells;
    for (int r = 0; r <= sheet.RowCount() - 2; ++r)
        out.append(line, BuildLine(sheet, r, line, cells));
}

void WriteSystemText(const SystemSheet& sheet, QIODevice& device, const QString& name) {
    const QString shownName = DeviceName(device, name);
    // A small sheet needs no large buffer.
    const std::size_t rows = static_cast<std::size_t>(std::max(sheet.RowCount() - 1, 1));
    const std::size_t bufferSize = std::min(ChunkSize, rows * MaxLineBytes) + MaxLineBytes;
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    std::size_t used = 0;
    RowCells cells;
    for (int r = 0; r <= sheet.RowCount() - 2; ++r) {
        used += BuildLine(sheet, r, buffer.get() + used, cells);
        if (used + MaxLineBytes > bufferSize) {
            WriteAllBytes(device, std::string_view(buffer.get(), used), shownName);
            used = 0;
        }
    }
    if (used > 0)
        WriteAllBytes(device, std::string_view(buffer.get(), used), shownName);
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

SystemCalls& FileSystemCalls() {
    static SystemCalls calls;
    return calls;
}

void WriteSystemFile(const SystemSheet& sheet, const QString& path, WriteMode mode) {
    WriteSystemFile(sheet, path, mode, {});
}

namespace {

// What a write puts into its open device: the system text, or given bytes.
using WriteContent = std::function<void(QIODevice& device)>;

// Writes the content into an open descriptor, through `wrap` when given, and
// makes sure the disk holds it: every write checked, then the data synced.
// The descriptor stays open.
void WriteAndSync(const WriteContent& content, int fd, const QString& path,
                  const WriteDeviceWrapper& wrap) {
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        Fail(WriteMessage(path), ReasonForDeviceError(file, QStringLiteral("Schreibfehler")));
    if (wrap)
        content(*wrap(file));
    else
        content(file);
    file.close();
    // A write the disk has only promised may still fail: the old file must
    // not be given up before the new one is on it.
    errno = 0;
    if (FileSystemCalls().fdatasync(fd) != 0) {
        const int error = errno;
        // A pipe or a terminal has nothing to sync.
        struct stat info {};
        if (error == EINVAL && fstat(fd, &info) == 0 && !S_ISREG(info.st_mode))
            return;
        Fail(WriteMessage(path), ReasonForErrno(error));
    }
}

void CloseChecked(int fd, const QString& path) {
    errno = 0;
    if (FileSystemCalls().close(fd) != 0) {
        const int error = errno;
        Fail(WriteMessage(path), ReasonForErrno(error));
    }
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// A device or a pipe has no content to keep, and replacing it by a regular
// file would destroy it: write into it. An existing file written in place
// is the same: its old bytes are gone the moment writing begins.
void WriteInto(const WriteContent& content, const QString& path, const WriteDeviceWrapper& wrap,
               bool truncate) {
    errno = 0;
    const int fd = FileSystemCalls().open(Native(path).constData(),
                                          O_WRONLY | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0);
    if (fd < 0) {
        const int error = errno;
        QFile file(path);
        Fail(WriteMessage(path), OpenFailureReason(path, error, file, true));
    }
    try {
        WriteAndSync(content, fd, path, wrap);
    } catch (...) {
        FileSystemCalls().close(fd);
        throw;
    }
    CloseChecked(fd, path);
}

// The permissions a new file gets: those of the file it replaces, or what
// the user's umask leaves of read and write for everybody.
mode_t NewFileMode(const QByteArray& target) {
    struct stat info {};
    if (stat(target.constData(), &info) == 0)
        return info.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Puts the finished temporary file in the target's place: over an old file,
// or, when it must not replace one, only where there is none, also none that
// appeared while it was written.
void MoveIntoPlace(const QByteArray& temporary, const QByteArray& target, bool replace,
                   const QString& path) {
    errno = 0;
    int result = 0;
    if (replace) {
        result = FileSystemCalls().rename(temporary.constData(), target.constData());
    } else {
        result = FileSystemCalls().renameNoReplace(temporary.constData(), target.constData());
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that rename: a second link cannot replace
            // either.
            errno = 0;
            result = FileSystemCalls().link(temporary.constData(), target.constData());
            if (result == 0)
                unlink(temporary.constData());
        }
    }
    if (result != 0) {
        const int error = errno;
        Fail(WriteMessage(path), ReasonForErrno(error));
    }
}

// The folder's entry of the new file reaches the disk too; the file itself
// is already there, so a failure here is not worth failing the save for.
void SyncFolder(const QByteArray& target) {
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

// The one temporary file that has a name while it is written, for the
// handler of SIGINT, SIGTERM and SIGHUP: a handler may only unlink a path
// that is ready, so the path lies in a buffer set aside beforehand.
constexpr std::size_t MaxTemporaryPath = 4096;
char temporaryPath[MaxTemporaryPath];
volatile std::sig_atomic_t temporaryNamed = 0;

constexpr std::array<int, 3> CleanedSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryAndEnd(int signal) {
    if (temporaryNamed != 0)
        unlink(temporaryPath);
    // Then the signal does what it would have done without this handler.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Only where the signal would end the program anyway: a signal the program
// or its caller handles or ignores (nohup) stays as it is.
void InstallTemporaryCleanup() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : CleanedSignals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction cleanup {};
            cleanup.sa_handler = RemoveTemporaryAndEnd;
            sigemptyset(&cleanup.sa_mask);
            sigaction(signal, &cleanup, nullptr);
        }
    });
}

// Holds the cleaned signals back while a name comes into being and is
// remembered, so that no signal falls between the two.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : CleanedSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &saved_);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t saved_;
};

void RememberTemporary(const QByteArray& path) {
    if (static_cast<std::size_t>(path.size()) >= MaxTemporaryPath)
        return;
    temporaryNamed = 0;
    std::memcpy(temporaryPath, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    temporaryNamed = 1;
}

void ForgetTemporary() {
    temporaryNamed = 0;
}

// A temporary file's name ends in six letters or digits, as mkstemp gives.
constexpr std::size_t SuffixLength = 6;
constexpr std::string_view SuffixLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporarySuffix(std::string_view suffix) {
    return suffix.size() == SuffixLength &&
           suffix.find_first_not_of(SuffixLetters) == std::string_view::npos;
}

// ".NAME.XXXXXX" beside the target NAME.
QByteArray TemporaryPattern(const QFileInfo& where) {
    return Native(where.absolutePath() + u'/' + u'.' + where.fileName() +
                  QStringLiteral(".XXXXXX"));
}

// A temporary file older than this was left by a write that was killed:
// every write changes its file far more often.
constexpr std::time_t StaleAge = 24 * 60 * 60;

// The hidden temporary files of killed writes, by the name of their target,
// looked for once per folder: a roll of many files into one folder would
// otherwise read the whole folder for each.
class StaleTemporaries {
public:
    void RemoveBeside(const QByteArray& folder, const QByteArray& name) {
        std::vector<std::string> found;
        {
            const std::lock_guard lock(mutex_);
            auto [seen, fresh] = folders_.try_emplace(folder.toStdString());
            if (fresh)
                seen->second = Scan(folder);
            const auto candidates = seen->second.find(name.toStdString());
            if (candidates == seen->second.end())
                return;
            found = std::move(candidates->second);
            seen->second.erase(candidates);
        }
        for (const std::string& entry : found)
            RemoveIfStale(folder, entry);
    }

private:
    using ByTarget = std::unordered_map<std::string, std::vector<std::string>>;

    static ByTarget Scan(const QByteArray& folder) {
        ByTarget byTarget;
        DIR* dir = opendir(folder.constData());
        if (!dir)
            return byTarget;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name(entry->d_name);
            // "." + at least one character + "." + the suffix.
            if (name.size() < SuffixLength + 3 || name.front() != '.' ||
                name[name.size() - SuffixLength - 1] != '.' ||
                !IsTemporarySuffix(name.substr(name.size() - SuffixLength)))
                continue;
            byTarget[std::string(name.substr(1, name.size() - SuffixLength - 2))].emplace_back(
                name);
        }
        closedir(dir);
        return byTarget;
    }

    // Old and not open for writing: a writer holds a lock on its temporary
    // file for as long as it writes, so a file whose lock can be had is
    // nobody's any more. Age alone judges the files of writers that took no
    // lock.
    static void RemoveIfStale(const QByteArray& folder, const std::string& entry) {
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return;
        const int fd = openat(dirFd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_mtime < std::time(nullptr) - StaleAge && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the same file under that name.
            struct stat named {};
            if (fstatat(dirFd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_ino == info.st_ino && named.st_dev == info.st_dev)
                unlinkat(dirFd, entry.c_str(), 0);
        }
        if (fd >= 0)
            ::close(fd);
        ::close(dirFd);
    }

    std::mutex mutex_;
    std::unordered_map<std::string, ByTarget> folders_;
};

void RemoveStaleTemporaries(const QFileInfo& where) {
    static StaleTemporaries stale;
    stale.RemoveBeside(Native(where.absolutePath()), Native(where.fileName()));
}

// The file a write goes into before it takes the target's place.
struct Temporary {
    int fd = -1;
    // Empty while the file has no name in the folder.
    QByteArray path;
};

// Where the file system allows, the new file has no name until it is
// whole: a write killed even by SIGKILL leaves nothing behind. Elsewhere it
// is ".NAME.XXXXXX" beside the target, removed again by the signal handler.
Temporary MakeTemporary(const QFileInfo& where, mode_t mode) {
    // Naming the unnamed file needs /proc, which a chroot may lack.
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    Temporary temporary;
    if (canName) {
        errno = 0;
        temporary.fd = FileSystemCalls().openUnnamed(Native(where.absolutePath()).constData(),
                                                     static_cast<unsigned>(mode));
        if (temporary.fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return temporary;
    }
    QByteArray pattern = TemporaryPattern(where);
    InstallTemporaryCleanup();
    const HeldSignals held;
    errno = 0;
    temporary.fd = FileSystemCalls().mkstemp(pattern.data());
    if (temporary.fd >= 0) {
        temporary.path = pattern;
        RememberTemporary(temporary.path);
        // Marks the file as being written, for the removal of stale ones.
        flock(temporary.fd, LOCK_EX | LOCK_NB);
    }
    return temporary;
}

// Gives the whole unnamed file its name: straight the target's when it must
// not replace a file (a link never replaces), else a temporary name beside
// it, to be renamed over the old file.
void NameTemporary(Temporary& temporary, const QFileInfo& where, const QByteArray& target,
                   bool replace, const QString& path) {
    if (!replace) {
        errno = 0;
        if (FileSystemCalls().linkUnnamed(temporary.fd, target.constData()) != 0) {
            const int error = errno;
            Fail(WriteMessage(path), ReasonForErrno(error));
        }
        return;
    }
    InstallTemporaryCleanup();
    const QByteArray pattern = TemporaryPattern(where);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = pattern;
        std::array<unsigned char, SuffixLength> random{};
        if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size()))
            random.fill(static_cast<unsigned char>(attempt * 7 + getpid()));
        for (std::size_t i = 0; i < SuffixLength; ++i)
            name[name.size() - static_cast<qsizetype>(SuffixLength - i)] =
                SuffixLetters[random[i] % SuffixLetters.size()];
        const HeldSignals held;
        errno = 0;
        if (FileSystemCalls().linkUnnamed(temporary.fd, name.constData()) == 0) {
            temporary.path = name;
            RememberTemporary(temporary.path);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    Fail(WriteMessage(path), ReasonForErrno(error));
}

// Every file the program writes goes this way: a temporary file beside the
// target, written, synced and closed with every step checked, then renamed
// over it; the old file stays until the new one is whole on the disk.
void WriteFileSafely(const WriteContent& content, const QString& path, WriteMode mode,
                     const WriteDeviceWrapper& wrap) {
    if (mode == WriteMode::InPlace)
        return WriteInto(content, path, wrap, true);
    const QFileInfo given(path);
    if (mode == WriteMode::Replace && given.exists() && !given.isFile() && !given.isDir())
        return WriteInto(content, path, wrap, false);
    if (given.isDir())
        Fail(WriteMessage(path), ReasonForErrno(EISDIR));
    // A link is followed: the file it names is replaced, the link stays.
    const QString resolved = mode == WriteMode::Replace && given.isSymLink() && given.exists()
                                 ? given.canonicalFilePath()
                                 : path;
    const QByteArray target = Native(resolved);
    const QFileInfo where(resolved);
    RemoveStaleTemporaries(where);
    const mode_t newMode = NewFileMode(target);
    Temporary temporary = MakeTemporary(where, newMode);
    if (temporary.fd < 0) {
        const int error = errno;
        // The folder takes no new file, but the file itself may be written:
        // only writing into it would save, without the old file's safety.
        const bool writable = given.isFile() && access(target.constData(), W_OK) == 0;
        if ((error == EACCES || error == EPERM) && writable && mode == WriteMode::Replace)
            throw FileError(WriteMessage(path) + ReasonForErrno(error), ReasonForErrno(error),
                            FileError::Kind::NoSafeReplace);
        // A folder that is there but takes no file at all (/proc) answers as
        // if it were missing; the user needs to hear that the file cannot be
        // made there, not that the folder is gone.
        if (error == ENOENT && QFileInfo(where.absolutePath()).isDir())
            Fail(WriteMessage(path),
                 QStringLiteral("Die Datei kann in diesem Ordner nicht angelegt werden"));
        QFile file(path);
        Fail(WriteMessage(path), OpenFailureReason(path, error, file, true));
    }
    const bool named = !temporary.path.isEmpty();
    // An unnamed file that must not replace one is linked straight to the
    // target; should the close fail after that, the new file goes again.
    bool linkedAsTarget = false;
    struct stat written {};
    try {
        try {
            // The mode the file is created with is cut by the umask; the new
            // file must have exactly the old one's.
            errno = 0;
            if (FileSystemCalls().fchmod(temporary.fd, static_cast<unsigned>(newMode)) != 0) {
                const int error = errno;
                Fail(WriteMessage(path), ReasonForErrno(error));
            }
            WriteAndSync(content, temporary.fd, path, wrap);
            if (!named) {
                NameTemporary(temporary, where, target, mode == WriteMode::Replace, path);
                linkedAsTarget = temporary.path.isEmpty() && fstat(temporary.fd, &written) == 0;
            }
        } catch (...) {
            FileSystemCalls().close(temporary.fd);
            throw;
        }
        CloseChecked(temporary.fd, path);
        if (!temporary.path.isEmpty())
            MoveIntoPlace(temporary.path, target, mode == WriteMode::Replace, path);
    } catch (...) {
        if (!temporary.path.isEmpty())
            unlink(temporary.path.constData());
        struct stat now {};
        if (linkedAsTarget && lstat(target.constData(), &now) == 0 &&
            now.st_ino == written.st_ino && now.st_dev == written.st_dev)
            unlink(target.constData());
        ForgetTemporary();
        throw;
    }
    ForgetTemporary();
    SyncFolder(target);
}

} // namespace

void WriteSystemFile(const SystemSheet& sheet, const QString& path, WriteMode mode,
                     const WriteDeviceWrapper& wrap) {
    WriteFileSafely([&](QIODevice& device) { WriteSystemText(sheet, device, path); }, path, mode,
                    wrap);
}

void WriteFileBytes(std::string_view bytes, const QString& path, WriteMode mode,
                    const WriteDeviceWrapper& wrap) {
    WriteFileSafely([&](QIODevice& device) { WriteAllBytes(device, bytes, path); }, path, mode,
                    wrap);
}

namespace {

// Rows are counted in int: a file of more lines than that is too large.
constexpr int MaxRows = std::numeric_limits<int>::max() - 1;

QString TooLargeReason() {
    return QStringLiteral("Die Datei ist zu gro\u00df f\u00fcr den Arbeitsspeicher");
}

SystemSheet ReadLines(QIODevice& device, const QString& name) {
    SystemSheet sheet;
    int rowCursor = 1;
    bool header = true;
    bool accepted = false;
    bool tooLarge = false;
    RowCells fields;
    auto onLine = [&](std::string_view line) {
        if (header) {
            header = false;
            // Byte for byte: case matters, and a shorter line fails.
            accepted = line.substr(0, 5) == "Bahn;";
            return accepted;
        }
        if (rowCursor >= MaxRows) {
            tooLarge = true;
            return false;
        }
        StoreLine(sheet, line, rowCursor, fields);
        return true;
    };

    LineReader reader;
    // A small file needs no large buffer.
    std::size_t bufferSize = ChunkSize;
    if (!device.isSequential())
        bufferSize = static_cast<std::size_t>(
            std::clamp<qint64>(device.bytesAvailable() + 1, 1, static_cast<qint64>(ChunkSize)));
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    bool goOn = true;
    while (goOn) {
        errno = 0;
        const qint64 n = device.read(buffer.get(), static_cast<qint64>(bufferSize));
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
        goOn = reader.Feed(buffer.get(), static_cast<std::size_t>(n), onLine);
    }
    if (tooLarge)
        throw std::bad_alloc();
    sheet.ShrinkToFit();
    // An empty file has no first line at all.
    if (!accepted) {
        const QString message = QString::fromUtf8(
            InvalidFormatMessage.data(), static_cast<qsizetype>(InvalidFormatMessage.size()));
        throw FileError(message, message, FileError::Kind::InvalidFormat);
    }
    return sheet;
}

} // namespace

SystemSheet ReadSystemText(QIODevice& device, const QString& name) {
    try {
        return ReadLines(device, name);
    } catch (const std::bad_alloc&) {
        // The sheet read so far is gone again; the program goes on.
        throw TooLargeError(DeviceName(device, name));
    }
}

FileError TooLargeError(const QString& name) {
    return FileError(ReadMessage(name) + TooLargeReason(), TooLargeReason(),
                     FileError::Kind::TooLarge);
}

void RequireMemoryRoom(std::size_t bytes) {
    // Mapped and given back at once: no page of it is ever touched, so it
    // costs no memory, only the question whether the address space has room.
    void* room = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        throw std::bad_alloc();
    ::munmap(room, bytes);
}

SystemSheet ReadSystemFile(const QString& path) {
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        Fail(OpenMessage(path), OpenFailureReason(path, error, file, false));
    }
    return ReadSystemText(file, path);
}

void OpenForReading(QFile& file, const QString& path) {
    // A folder opens for reading but gives no bytes, and no errno to tell why.
    if (QFileInfo(path).isDir())
        Fail(OpenMessage(path), ReasonForErrno(EISDIR));
    file.setFileName(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        Fail(OpenMessage(path), ReasonForErrno(error != 0 ? error : ENOENT));
    }
}

} // namespace kelvoran

#include "storage/system_file.h"
#include "storage_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

namespace kelvoran {
namespace {

using testing::AddRows;
using testing::Entries;
using testing::HeaderLine;
using testing::ReadBytes;
using testing::WriteBytes;

// A sheet of several hundred kilobytes, so that saving takes several writes.
void FillLargeSheet(SystemSheet& sheet) {
    int cursor = 1;
    for (int r = 0; r < 5000; ++r) {
        sheet.SetCellInt(r % 20 + 1, colOrbit, cursor);
        sheet.SetCellText("Planet-" + std::to_string(r), colName, cursor);
        sheet.SetCellText("lebensfeindlich", colAtmosphere, cursor);
        sheet.SetCellText("Hom", colSettlement, cursor);
        sheet.NextRow(cursor);
    }
}

const std::string OldContent = "Bahn;alte Datei\r\n1;L\r\n";

// ---------------------------------------------------------------------------
// Failing saves: the old file stays byte for byte, no temporary file is left,
// and the error names the file and the reason.

// Passes writes through to the file until the k-th, which fails: with -1, or
// with a short count and no error, as a full disk does.
class FailingDevice : public QIODevice {
public:
    enum class Mode { Error, ShortCount };

    // failAt 0: no write fails. `writes` counts the calls.
    FailingDevice(QIODevice& target, int failAt, Mode mode, int* writes = nullptr)
        : target_(target), failAt_(failAt), mode_(mode), writes_(writes ? writes : &ownCount_) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (++*writes_ == failAt_) {
            if (mode_ == Mode::Error)
                return -1;
            return target_.write(data, size / 2);
        }
        return target_.write(data, size);
    }

private:
    QIODevice& target_;
    int failAt_;
    Mode mode_;
    int ownCount_ = 0;
    int* writes_;
};

struct Failure {
    QString message;
    bool thrown = false;
    FileError::Kind kind = FileError::Kind::Failed;
};

Failure SaveCatching(const std::function<void()>& save) {
    Failure failure;
    try {
        save();
    } catch (const FileError& e) {
        failure.thrown = true;
        failure.message = e.Message();
        failure.kind = e.FailureKind();
    }
    return failure;
}

QString WriteFailure(const QString& path, const char* reason) {
    return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
        .arg(path, QString::fromUtf8(reason));
}

TEST(WriteSystemFile, EveryFailingWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    SystemSheet sheet;
    FillLargeSheet(sheet);

    // How many writes a good save makes.
    WriteBytes(path, OldContent);
    int writes = 0;
    WriteSystemFile(sheet, path, WriteMode::Replace, [&](QIODevice& file) {
        return std::make_unique<FailingDevice>(file, 0, FailingDevice::Mode::Error, &writes);
    });
    ASSERT_GE(writes, 3) << "the sheet should need several writes";
    const std::string good = ReadBytes(path);

    for (const auto mode : {FailingDevice::Mode::Error, FailingDevice::Mode::ShortCount}) {
        for (int k = 1; k <= writes; ++k) {
            SCOPED_TRACE("write " + std::to_string(k) +
                         (mode == FailingDevice::Mode::Error ? " fails" : " is short"));
            WriteBytes(path, OldContent);
            const Failure failure = SaveCatching([&] {
                WriteSystemFile(sheet, path, WriteMode::Replace, [&](QIODevice& file) {
                    return std::make_unique<FailingDevice>(file, k, mode);
                });
            });
            EXPECT_TRUE(failure.thrown);
            EXPECT_EQ(failure.message,
                      WriteFailure(path, mode == FailingDevice::Mode::Error
                                             ? "Schreibfehler"
                                             : "Nicht alle Daten konnten geschrieben werden"));
            EXPECT_EQ(ReadBytes(path), OldContent);
            EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
        }
    }
    // And with no failure the save goes through.
    WriteSystemFile(sheet, path);
    EXPECT_EQ(ReadBytes(path), good);
}

TEST(WriteSystemFile, FileSizeLimitIsAFailureNotATruncatedFile) {
    // A real short write: the system takes part of a write that crosses the
    // limit and reports no error for it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    WriteBytes(path, OldContent);
    SystemSheet sheet;
    FillLargeSheet(sheet);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 100 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Failure failure = SaveCatching([&] { WriteSystemFile(sheet, path); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failure.thrown);
    EXPECT_EQ(failure.message, WriteFailure(path, "Die Datei ist zu gro\u00df"));
    EXPECT_EQ(ReadBytes(path), OldContent);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

TEST(WriteSystemFile, PathThatIsAFolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    ASSERT_TRUE(QDir().mkdir(path));
    WriteBytes(path + QStringLiteral("/inside.txt"), OldContent);

    SystemSheet sheet;
    AddRows(sheet, {{"1"}});
    const Failure failure = SaveCatching([&] { WriteSystemFile(sheet, path); });
    EXPECT_TRUE(failure.thrown);
    EXPECT_EQ(failure.message, WriteFailure(path, "Der Pfad ist ein Ordner"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
    EXPECT_EQ(Entries(path), QStringList{QStringLiteral("inside.txt")});
    EXPECT_EQ(ReadBytes(path + QStringLiteral("/inside.txt")), OldContent);
}

// A folder that takes no new file answers "not found" (/proc does), as a
// missing folder does: only the second is missing, the first is there and
// the file cannot be made in it.
TEST(WriteSystemFile, AFileThatCannotBeMadeIsNotCalledMissing) {
    QTemporaryDir dir;
    SystemSheet sheet;
    AddRows(sheet, {{"1"}});
    const char* const cannotMake = "Die Datei kann in diesem Ordner nicht angelegt werden";
    struct Case {
        QString path;
        bool refuseNewFiles; // the folder is there and answers ENOENT
        const char* reason;
    };
    std::vector<Case> cases{
        {dir.filePath(QStringLiteral("FEHLT/ALPHA.KVX")), false,
         "Datei oder Ordner nicht gefunden"},
        {dir.filePath(QStringLiteral("ALPHA.KVX")), true, cannotMake},
    };
    if (QFileInfo(QStringLiteral("/proc/self")).isDir())
        cases.push_back({QStringLiteral("/proc/test.KVX"), false, cannotMake});
    const SystemCalls saved = FileSystemCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.refuseNewFiles) {
            // Both ways of making the new file, unnamed and named.
            FileSystemCalls().openUnnamed = [](const char*, unsigned) {
                errno = ENOENT;
                return -1;
            };
            FileSystemCalls().mkstemp = [](char*) {
                errno = ENOENT;
                return -1;
            };
        }
        const Failure failure = SaveCatching([&] { WriteSystemFile(sheet, c.path); });
        FileSystemCalls() = saved;
        EXPECT_TRUE(failure.thrown);
        EXPECT_EQ(failure.message, WriteFailure(c.path, c.reason));
        EXPECT_EQ(failure.kind, FileError::Kind::Failed);
    }
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST(WriteSystemFile, PipeIsWrittenIntoNotReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(mkfifo(native.constData(), 0600), 0);
    // Our own reader end, so that opening for writing does not wait.
    const int reader = open(native.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    SystemSheet sheet;
    AddRows(sheet, {{"1", "L"}});
    WriteSystemFile(sheet, path);
    char buffer[4096];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    close(reader);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
              HeaderLine + "\r\n1;L;;;;;;;;;;;;;;\r\n");
    struct stat info {};
    ASSERT_EQ(lstat(native.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

// Runs `work` without root's right to ignore permissions: as root in a child
// process that has dropped to "nobody", otherwise right here. Returns what
// `work` returned.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& work) {
    if (geteuid() != 0)
        return work();
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
            setuid(nobody->pw_uid) != 0)
            _exit(3);
        const std::string result = work();
        const bool sent =
            write(pipeEnds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        _exit(sent ? 0 : 4);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

TEST(WriteSystemFile, ReadOnlyFolderKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(
        dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                        QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString folder = dir.filePath(QStringLiteral("nurlesen"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/ALPHA.KVX");
    WriteBytes(path, OldContent);
    // The file itself may be written; only the folder is read-only. A save
    // must not fall back to writing into the old file.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "no user to drop to";
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther |
                                                  QFile::ReadGroup | QFile::ExeGroup));

    const auto result = RunUnprivileged([&] {
        SystemSheet sheet;
        AddRows(sheet, {{"1"}});
        const Failure failure = SaveCatching([&] { WriteSystemFile(sheet, path); });
        return std::string(failure.thrown ? "thrown " : "silent ") + failure.message.toStdString();
    });
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!result)
        GTEST_SKIP() << "could not drop privileges";
    EXPECT_EQ(*result, "thrown " + WriteFailure(path, "Keine Berechtigung").toStdString());
    EXPECT_EQ(ReadBytes(path), OldContent);
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("ALPHA.KVX")});
}

// ---------------------------------------------------------------------------
// Failing reads

TEST(ReadSystemFile, MissingFileAndFolder) {
    QTemporaryDir dir;
    struct {
        QString path;
        const char* reason;
    } const cases[] = {
        {dir.filePath(QStringLiteral("FEHLT.KVX")), "Datei oder Ordner nicht gefunden"},
        {dir.path(), "Der Pfad ist ein Ordner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Failure failure = SaveCatching([&] { ReadSystemFile(c.path); });
        EXPECT_TRUE(failure.thrown);
        EXPECT_EQ(failure.message,
                  QStringLiteral("Die Datei %1 konnte nicht ge\u00f6ffnet werden: %2")
                      .arg(c.path, QString::fromUtf8(c.reason)));
        EXPECT_EQ(failure.kind, FileError::Kind::Failed);
    }
}

// Gives its bytes in small pieces, then fails.
class BrokenReader : public QIODevice {
public:
    explicit BrokenReader(std::string bytes) : bytes_(std::move(bytes)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Without the failure the end is a plain end of the bytes.
    void FailAtEnd(bool fail) { failAtEnd_ = fail; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override {
        if (offset_ >= bytes_.size())
            return failAtEnd_ ? -1 : 0;
        const std::size_t n =
            std::min<std::size_t>({static_cast<std::size_t>(size), 4, bytes_.size() - offset_});
        bytes_.copy(data, n, offset_);
        offset_ += n;
        return static_cast<qint64>(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string bytes_;
    std::size_t offset_ = 0;
    bool failAtEnd_ = true;
};

// A read that fails part-way gives no sheet at all: the window that asked
// keeps what it showed.
TEST(ReadSystemText, FailurePartWayGivesNoSheet) {
    BrokenReader device("Bahn;\r\n1;L\r\n2\r\n3");
    const Failure failure =
        SaveCatching([&] { ReadSystemText(device, QStringLiteral("BETA.KVX")); });
    EXPECT_TRUE(failure.thrown);
    EXPECT_EQ(failure.message, QStringLiteral("Die Datei BETA.KVX konnte nicht gelesen werden: "
                                              "Lesefehler"));
    EXPECT_EQ(failure.kind, FileError::Kind::Failed);
}

// Line ends without end: what a huge file of empty lines looks like.
class EndlessLines : public QIODevice {
public:
    EndlessLines() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override {
        std::size_t n = static_cast<std::size_t>(size);
        std::size_t at = 0;
        if (!headerSent_) {
            const std::string header = "Bahn;\r\n";
            at = std::min(n, header.size());
            header.copy(data, at);
            headerSent_ = true;
        }
        std::memset(data + at, '\n', n - at);
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool headerSent_ = false;
};

// Running out of memory while reading is a file error like any other, not
// the end of the program. The address space is limited in a child process;
// the sanitizers reserve too much of it for that to work under them.
TEST(ReadSystemText, RunningOutOfMemoryIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
#else
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit space{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &space) != 0)
            _exit(3);
        EndlessLines device;
        try {
            ReadSystemText(device, QStringLiteral("RIESIG.KVX"));
        } catch (const FileError& error) {
            const bool right =
                error.FailureKind() == FileError::Kind::TooLarge &&
                error.Message() ==
                    QStringLiteral("Die Datei RIESIG.KVX konnte nicht gelesen werden: "
                                   "Die Datei ist zu gro\u00df f\u00fcr den "
                                   "Arbeitsspeicher");
            _exit(right ? 0 : 1);
        }
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong error, 2: no error, 3: no limit";
#endif
}

// Lines split between reads of four bytes still arrive whole.
TEST(ReadSystemText, LinesSplitBetweenReads) {
    BrokenReader device("Bahn;\r\n1;L;;Planet-1\r\n\r\n2\n3;;x\r");
    device.FailAtEnd(false);
    const SystemSheet sheet = ReadSystemText(device, QStringLiteral("BETA.KVX"));
    EXPECT_EQ(testing::DataRows(sheet),
              (testing::Rows{{"1", "L", "", "Planet-1"}, {}, {"2"}, {"3", "", "x"}}));
}

} // namespace
} // namespace kelvoran

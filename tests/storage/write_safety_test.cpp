// Every step of a save can fail: making the temporary file, syncing it,
// closing it, putting it in place. Each failure is reported with the
// system's German reason, and the old file stays byte for byte, with no
// temporary file left behind. The steps fail through the replaceable system
// calls, one at a time.
#include "storage/system_file.h"
#include "storage_test_support.h"
#include "tests/support/failing_calls.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>

namespace kelvoran {
namespace {

using testing::AddRows;
using testing::Entries;
using testing::HeaderLine;
using testing::injected;
using testing::NameOf;
using testing::ReadBytes;
using testing::ScopedFailingCalls;
using testing::Step;
using testing::WriteBytes;

const std::string OldContent = "Bahn;alte Datei\r\n1;L\r\n";

// Replaces the system calls for one test and puts the real ones back after.
class FailingCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AddRows(sheet, {{"Z", "", "", "Sonne-1", "Sonne", "G2 V"}, {"1", "L"}});
    }

    QString Path() const { return dir.filePath(QStringLiteral("ALPHA.KVX")); }

    // The message of the FileError the write throws, or "" when none.
    QString WriteCatching(WriteMode mode, FileError::Kind* kind = nullptr) {
        try {
            WriteSystemFile(sheet, Path(), mode);
        } catch (const FileError& error) {
            if (kind)
                *kind = error.FailureKind();
            return error.Message();
        }
        return {};
    }

    QString Failure(const char* reason) const {
        return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
            .arg(Path(), QString::fromUtf8(reason));
    }

    const std::string NewContent = HeaderLine + "\r\nZ;;;Sonne-1;Sonne;G2 V;;;;;;;;;;\r\n"
                                                "1;L;;;;;;;;;;;;;;\r\n";

    ScopedFailingCalls failing;
    QTemporaryDir dir;
    SystemSheet sheet;
};

struct StepCase {
    Step step;
    int error;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const StepCase& c) {
    return out << NameOf(c.step) << " errno " << c.error;
}

class ReplaceFailure : public FailingCalls, public ::testing::WithParamInterface<StepCase> {
protected:
    // The step fails once: the old file stays as it was, and nothing else is
    // left in the folder.
    void ExpectTheOldFileKept() {
        const StepCase& c = GetParam();
        WriteBytes(Path(), OldContent);
        injected.step = c.step;
        injected.error = c.error;
        EXPECT_EQ(WriteCatching(WriteMode::Replace), Failure(c.reason));
        EXPECT_EQ(injected.calls, 1);
        EXPECT_EQ(ReadBytes(Path()), OldContent);
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
    }
};

TEST_P(ReplaceFailure, KeepsTheOldFileAndLeavesNothingBehind) {
    ExpectTheOldFileKept();
}

// Exports and pictures are written the same way, with the same reports.
TEST_P(ReplaceFailure, KeepsTheOldFileForWrittenBytesToo) {
    const StepCase& c = GetParam();
    WriteBytes(Path(), OldContent);
    injected.step = c.step;
    injected.error = c.error;
    QString message;
    try {
        WriteFileBytes("\x89PNG new picture", Path());
    } catch (const FileError& error) {
        message = error.Message();
    }
    EXPECT_EQ(message, Failure(c.reason));
    EXPECT_EQ(ReadBytes(Path()), OldContent);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

TEST_F(FailingCalls, WrittenBytesReplaceTheOldFileWhole) {
    WriteBytes(Path(), OldContent);
    WriteFileBytes("\x89PNG new picture", Path());
    EXPECT_EQ(ReadBytes(Path()), "\x89PNG new picture");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

// The same where the file system has no unnamed files: the named temporary
// file goes again too.
class NamedReplaceFailure : public ReplaceFailure {
protected:
    void SetUp() override {
        ReplaceFailure::SetUp();
        injected.unnamedRefused = true;
    }
};

TEST_P(NamedReplaceFailure, KeepsTheOldFileAndLeavesNothingBehind) {
    ExpectTheOldFileKept();
}

const auto ReplaceSteps = ::testing::Values(
    StepCase{Step::MakeTemporary, ENOSPC, "Kein Platz mehr auf dem Datentr\u00e4ger"},
    // The new file cannot get the old one's permissions: as bad as a failed
    // sync, for a file readable by all would come back readable by its owner
    // alone.
    StepCase{Step::Chmod, EPERM, "Keine Berechtigung"},
    StepCase{Step::Chmod, EROFS, "Der Datentr\u00e4ger ist schreibgesch\u00fctzt"},
    StepCase{Step::Sync, EIO, "Ein-/Ausgabefehler"},
    StepCase{Step::Sync, ENOSPC, "Kein Platz mehr auf dem Datentr\u00e4ger"},
    StepCase{Step::Close, EIO, "Ein-/Ausgabefehler"},
    StepCase{Step::Close, EDQUOT, "Speicherkontingent \u00fcberschritten"},
    StepCase{Step::Rename, EXDEV,
             "Die Datei kann nicht auf einen anderen Datentr\u00e4ger verschoben "
             "werden (Fehlernummer 18)"},
    StepCase{Step::Rename, EBUSY, "Die Datei ist belegt"});

INSTANTIATE_TEST_SUITE_P(Steps, ReplaceFailure, ReplaceSteps);
INSTANTIATE_TEST_SUITE_P(Steps, NamedReplaceFailure, ReplaceSteps);

// Whether the file system of the folder has files without a name.
bool TakesUnnamedFiles(const QString& folder) {
    const int fd = open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return access("/proc/self/fd", X_OK) == 0;
}

// The whole unnamed file cannot be given its name: the old file stays, and
// as the new one never had a name, nothing is left of it.
TEST_F(FailingCalls, UnnamedFileThatCannotBeNamedLeavesNothing) {
    if (!TakesUnnamedFiles(dir.path()))
        GTEST_SKIP() << "the file system of " << dir.path().toStdString()
                     << " has no unnamed files (O_TMPFILE)";
    for (const WriteMode mode : {WriteMode::Replace, WriteMode::CreateOnly}) {
        SCOPED_TRACE(static_cast<int>(mode));
        if (mode == WriteMode::Replace)
            WriteBytes(Path(), OldContent);
        else
            QFile::remove(Path());
        injected = {};
        injected.step = Step::LinkUnnamed;
        injected.error = ENOSPC;
        EXPECT_EQ(WriteCatching(mode), Failure("Kein Platz mehr auf dem Datentr\u00e4ger"));
        EXPECT_EQ(injected.calls, 1);
        EXPECT_EQ(Entries(dir.path()), mode == WriteMode::Replace
                                           ? QStringList{QStringLiteral("ALPHA.KVX")}
                                           : QStringList{});
    }
    EXPECT_EQ(ReadBytes(Path()), "<cannot open " + Path().toStdString() + ">");
}

// A close that fails after the new file took the target's name (a file that
// must not replace one is linked there directly) takes the new file away
// again: a failed write leaves no file that looks written.
TEST_F(FailingCalls, CreateOnlyFailingAtTheCloseLeavesNoFile) {
    injected.step = Step::Close;
    injected.error = EIO;
    EXPECT_EQ(WriteCatching(WriteMode::CreateOnly), Failure("Ein-/Ausgabefehler"));
    EXPECT_EQ(Entries(dir.path()), QStringList{});
}

// Temporary files a killed write left beside its target go when the target
// is written again, once they are a day old and nobody holds them open for
// writing; others stay: fresh ones, locked ones, other targets' and other
// names.
TEST_F(FailingCalls, StaleTemporariesOfTheTargetAreRemoved) {
    const auto make = [this](const char* name, bool old) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WriteBytes(path, "Bahn;halb");
        if (old) {
            const timespec times[2] = {{std::time(nullptr) - 25 * 3600, 0},
                                       {std::time(nullptr) - 25 * 3600, 0}};
            EXPECT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
        return path;
    };
    make(".ALPHA.KVX.a1B2c3", true);
    make(".ALPHA.KVX.Zz9Yy8", true);
    make(".ALPHA.KVX.fresh1", false);
    const QString locked = make(".ALPHA.KVX.inUse0", true);
    make(".BETA.KVX.a1B2c3", true);
    make(".ALPHA.KVX.short", true);
    make(".ALPHA.KVX.a1B2c3.bak", true);
    make("ALPHA.KVX.a1B2c3", true);
    // Another writer, still at it.
    const int holder = open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    EXPECT_EQ(WriteCatching(WriteMode::Replace), QString());
    close(holder);
    EXPECT_EQ(Entries(dir.path()),
              (QStringList{QStringLiteral(".ALPHA.KVX.a1B2c3.bak"),
                           QStringLiteral(".ALPHA.KVX.fresh1"), QStringLiteral(".ALPHA.KVX.inUse0"),
                           QStringLiteral(".ALPHA.KVX.short"), QStringLiteral(".BETA.KVX.a1B2c3"),
                           QStringLiteral("ALPHA.KVX"), QStringLiteral("ALPHA.KVX.a1B2c3")}));
    EXPECT_EQ(ReadBytes(Path()), NewContent);
}

// A save held with its new file written whole, before its sync, and then
// ended by a signal: the signal ends it as it would have (no exit of its
// own), the old file stays, and no temporary file is left, named or not.
struct HeldSave {
    QTemporaryDir dir;
    QString target;
    pid_t child = -1;

    explicit HeldSave(const char* temporary) {
        std::string big = HeaderLine + "\r\n";
        for (int r = 0; r < 20000; ++r)
            big += std::to_string(r % 20 + 1) + ";L;;Planet-" + std::to_string(r) + "\r\n";
        const QString source = dir.filePath(QStringLiteral("QUELLE.KVX"));
        WriteBytes(source, big);
        QDir(dir.path()).mkdir(QStringLiteral("ziel"));
        target = dir.filePath(QStringLiteral("ziel/ZIEL.KVX"));
        WriteBytes(target, OldContent);
        const QByteArray ready = QFile::encodeName(dir.filePath(QStringLiteral("bereit")));
        const QByteArray sourceName = QFile::encodeName(source);
        const QByteArray targetName = QFile::encodeName(target);
        child = fork();
        if (child == 0) {
            execl(SAVE_CHILD, SAVE_CHILD, sourceName.constData(), targetName.constData(),
                  ready.constData(), temporary, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int waited = 0; waited < 10000 && access(ready.constData(), F_OK) != 0; ++waited)
            usleep(1000);
    }

    // The signal that ended the child, or -1.
    int Kill(int signal) {
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }
};

TEST(InterruptedSave, SignalsRemoveTheNamedTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        HeldSave save("named");
        const QStringList during = Entries(QFileInfo(save.target).absolutePath());
        ASSERT_EQ(during.size(), 2) << during.join(u' ').toStdString();
        EXPECT_EQ(save.Kill(signal), signal);
        EXPECT_EQ(Entries(QFileInfo(save.target).absolutePath()),
                  QStringList{QStringLiteral("ZIEL.KVX")});
        EXPECT_EQ(ReadBytes(save.target), OldContent);
    }
}

TEST(InterruptedSave, SigkillLeavesNothingWhereFilesCanBeUnnamed) {
    QTemporaryDir probe;
    if (!TakesUnnamedFiles(probe.path()))
        GTEST_SKIP() << "the file system of " << probe.path().toStdString()
                     << " has no unnamed files (O_TMPFILE)";
    for (const int signal : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        HeldSave save("unnamed");
        EXPECT_EQ(save.Kill(signal), signal);
        EXPECT_EQ(Entries(QFileInfo(save.target).absolutePath()),
                  QStringList{QStringLiteral("ZIEL.KVX")});
        EXPECT_EQ(ReadBytes(save.target), OldContent);
    }
}

TEST_F(FailingCalls, ReplaceKeepsThePermissionsOfTheOldFile) {
    WriteBytes(Path(), OldContent);
    ASSERT_TRUE(
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(WriteCatching(WriteMode::Replace), QString());
    EXPECT_EQ(ReadBytes(Path()), NewContent);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(Path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A folder that takes no new file, but the file in it may be written: the
// save says so, for the window to offer writing into the file.
TEST_F(FailingCalls, FolderWithoutRoomForANewFileIsNoSafeReplace) {
    WriteBytes(Path(), OldContent);
    injected.step = Step::MakeTemporary;
    injected.error = EACCES;
    FileError::Kind kind = FileError::Kind::Failed;
    EXPECT_EQ(WriteCatching(WriteMode::Replace, &kind), Failure("Keine Berechtigung"));
    EXPECT_EQ(kind, FileError::Kind::NoSafeReplace);
    EXPECT_EQ(ReadBytes(Path()), OldContent);

    // Without a file to write into, it is a plain failure.
    QFile::remove(Path());
    EXPECT_EQ(WriteCatching(WriteMode::Replace, &kind), Failure("Keine Berechtigung"));
    EXPECT_EQ(kind, FileError::Kind::Failed);
}

TEST_F(FailingCalls, InPlaceWritesIntoTheSameFile) {
    WriteBytes(Path(), OldContent + std::string(500, 'x'));
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(Path()).constData(), &before), 0);
    EXPECT_EQ(WriteCatching(WriteMode::InPlace), QString());
    EXPECT_EQ(ReadBytes(Path()), NewContent);
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(Path()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

class InPlaceFailure : public FailingCalls, public ::testing::WithParamInterface<StepCase> {};

// Written in place, the old bytes may be gone; what matters is that the
// failure is reported, never taken for a save.
TEST_P(InPlaceFailure, IsReported) {
    const StepCase& c = GetParam();
    WriteBytes(Path(), OldContent);
    injected.step = c.step;
    injected.error = c.error;
    FileError::Kind kind = FileError::Kind::NoSafeReplace;
    EXPECT_EQ(WriteCatching(WriteMode::InPlace, &kind), Failure(c.reason));
    EXPECT_EQ(kind, FileError::Kind::Failed);
    EXPECT_EQ(injected.calls, 1);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

INSTANTIATE_TEST_SUITE_P(Steps, InPlaceFailure,
                         ::testing::Values(StepCase{Step::Open, EACCES, "Keine Berechtigung"},
                                           StepCase{Step::Sync, EIO, "Ein-/Ausgabefehler"},
                                           StepCase{Step::Close, EIO, "Ein-/Ausgabefehler"}));

// CreateOnly never replaces, not even a file that another program creates
// while the new one is being written.
TEST_F(FailingCalls, CreateOnlyKeepsAFileThatAppearedMeanwhile) {
    injected.step = Step::Sync;
    injected.before = [this] { WriteBytes(Path(), OldContent); };
    EXPECT_EQ(WriteCatching(WriteMode::CreateOnly), Failure("Die Datei gibt es schon"));
    EXPECT_EQ(ReadBytes(Path()), OldContent);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

// A file system without the exclusive rename takes a second link instead,
// which cannot replace either.
TEST_F(FailingCalls, CreateOnlyFallsBackToALink) {
    injected.step = Step::RenameNoReplace;
    injected.error = EINVAL;
    EXPECT_EQ(WriteCatching(WriteMode::CreateOnly), QString());
    EXPECT_EQ(ReadBytes(Path()), NewContent);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});

    QFile::remove(Path());
    WriteBytes(Path(), OldContent);
    injected = {};
    injected.step = Step::RenameNoReplace;
    injected.error = ENOSYS;
    EXPECT_EQ(WriteCatching(WriteMode::CreateOnly), Failure("Die Datei gibt es schon"));
    EXPECT_EQ(ReadBytes(Path()), OldContent);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

// A save killed at any moment leaves the target holding exactly the old
// bytes or exactly the new ones, never a mixture or a part.
TEST(KilledSave, LeavesTheOldOrTheNewFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string big = HeaderLine + "\r\n";
    for (int r = 0; r < 150000; ++r)
        big += std::to_string(r % 20 + 1) + ";L;;Planet-" + std::to_string(r) +
               ";Planet;7;standard;40%;5;6;Hom;4;5;6;7;Ja\r\n";
    const QString source = dir.filePath(QStringLiteral("QUELLE.KVX"));
    const QString target = dir.filePath(QStringLiteral("ZIEL.KVX"));
    WriteBytes(source, big);
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);

    // How long a whole save takes here, to spread the kills over it.
    const auto save = [&] {
        const pid_t child = fork();
        if (child == 0) {
            execl(SAVE_CHILD, SAVE_CHILD, sourceName.constData(), targetName.constData(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    };
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    waitpid(save(), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const qint64 whole = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
    const std::string written = ReadBytes(target);
    ASSERT_EQ(written, big);

    int sawOld = 0;
    int sawNew = 0;
    for (int k = 0; k < 40; ++k) {
        WriteBytes(target, OldContent);
        const pid_t child = save();
        usleep(static_cast<useconds_t>(whole * k / 40));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        const std::string now = ReadBytes(target);
        ASSERT_TRUE(now == OldContent || now == big)
            << "kill " << k << " after " << whole * k / 40 << " us left " << now.size() << " bytes";
        ++(now == big ? sawNew : sawOld);
    }
    EXPECT_GT(sawOld, 0) << "no kill came before the end of a save";
}

// Every error a file operation can give has a German reason of its own.
TEST(ReasonForErrno, EveryFileErrorIsNamed) {
    for (const int error :
         {EACCES,     EPERM,   ENOENT,       ENOTDIR,   EISDIR,     ENOSPC,    EDQUOT,
          EROFS,      EFBIG,   ENAMETOOLONG, ELOOP,     EMFILE,     ENFILE,    EIO,
          EBUSY,      ETXTBSY, EEXIST,       ENOMEM,    EPIPE,      EBADF,     ENXIO,
          ENODEV,     EXDEV,   EINVAL,       EAGAIN,    EINTR,      ESPIPE,    EOVERFLOW,
          ENOTEMPTY,  EMLINK,  EFAULT,       ETIMEDOUT, ESTALE,     ENOLCK,    EDEADLK,
          EOPNOTSUPP, ENOSYS,  ECANCELED,    ENOTCONN,  ECONNRESET, EHOSTDOWN, ENOLINK,
          EREMOTEIO,  ENOBUFS, ERANGE}) {
        const QString reason = ReasonForErrno(error);
        EXPECT_FALSE(reason.startsWith(QStringLiteral("Unbekannter Fehler")))
            << "errno " << error << ": " << reason.toStdString();
    }
    EXPECT_EQ(ReasonForErrno(100000), QStringLiteral("Unbekannter Fehler (Fehlernummer 100000)"));
}

} // namespace
} // namespace kelvoran

// What the tools leave when they are ended while writing, and how they treat
// a standard output that is closed or does not block.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Finished {
    int exitCode = -1; // -1 when a signal ended it
    int signal = 0;
    std::string out;
    std::string err;
};

// How the child's standard output is set up.
enum class Output { Closed, Pipe, NonBlockingPipe, Null };

// Starts `argv` with its standard output as told and its standard error
// into a pipe. `outFd` is the pipe's end to read from, or -1.
pid_t Start(const std::vector<std::string>& argv, Output output, int& outFd, int& errFd,
            const std::vector<std::pair<std::string, std::string>>& env = {}) {
    int out[2] = {-1, -1};
    int err[2];
    if (pipe(err) != 0 ||
        ((output == Output::Pipe || output == Output::NonBlockingPipe) && pipe(out) != 0))
        return -1;
    if (output == Output::NonBlockingPipe)
        fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    const pid_t child = fork();
    if (child == 0) {
        dup2(err[1], 2);
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        if (output == Output::Closed)
            close(1);
        else if (output == Output::Null)
            dup2(open("/dev/null", O_WRONLY), 1);
        else
            dup2(out[1], 1);
        std::vector<char*> raw;
        for (const std::string& a : argv)
            raw.push_back(const_cast<char*>(a.c_str()));
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    close(err[1]);
    errFd = err[0];
    outFd = out[0];
    if (out[1] >= 0)
        close(out[1]);
    return child;
}

std::string ReadToEnd(int fd) {
    std::string text;
    if (fd < 0)
        return text;
    char buffer[1 << 16];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

Finished Wait(pid_t child, int outFd, int errFd) {
    Finished f;
    f.out = ReadToEnd(outFd);
    f.err = ReadToEnd(errFd);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        f.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        f.signal = WTERMSIG(status);
    return f;
}

Finished RunTool(const std::vector<std::string>& argv, Output output) {
    int outFd = -1;
    int errFd = -1;
    const pid_t child = Start(argv, output, outFd, errFd);
    return Wait(child, outFd, errFd);
}

// The hidden entries of the folder, one after another.
std::string Hidden(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                   QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.")))
        .join(u' ')
        .toStdString();
}

bool TakesUnnamedFiles(const QString& folder) {
    const int fd = open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return access("/proc/self/fd", X_OK) == 0;
}

// Ends a roll of many files into a folder with the signal after `waitMs`.
Finished KillDirectoryRoll(const QString& folder, bool force, int signal, int waitMs) {
    std::vector<std::string> argv = {
        KELVORAN_ROLL, "--seed", "1", "--count", "1000000", "--directory", folder.toStdString()};
    if (force)
        argv.emplace_back("--force");
    int outFd = -1;
    int errFd = -1;
    const pid_t child = Start(argv, Output::Null, outFd, errFd);
    usleep(static_cast<useconds_t>(waitMs * 1000));
    kill(child, signal);
    return Wait(child, outFd, errFd);
}

// Ended by SIGINT, SIGTERM or SIGHUP at any moment, the roller leaves no
// temporary file: it removes a named one, and it ends as the signal says.
TEST(KilledTool, SignalsLeaveNoTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        for (const bool force : {false, true})
            for (const int waitMs : {2, 7, 20, 50}) {
                SCOPED_TRACE(std::string(strsignal(signal)) + (force ? " --force " : " ") +
                             std::to_string(waitMs) + " ms");
                QTemporaryDir dir;
                const Finished f = KillDirectoryRoll(dir.path(), force, signal, waitMs);
                EXPECT_EQ(f.signal, signal) << f.err;
                EXPECT_EQ(Hidden(dir.path()), "");
            }
}

// A file that must not replace another has no name at all until it is
// whole and is then linked to its own: even SIGKILL leaves nothing.
TEST(KilledTool, SigkillLeavesNoTemporaryFileWhereFilesCanBeUnnamed) {
    QTemporaryDir probe;
    if (!TakesUnnamedFiles(probe.path()))
        GTEST_SKIP() << "the file system of " << probe.path().toStdString()
                     << " has no unnamed files (O_TMPFILE)";
    for (const int waitMs : {2, 5, 10, 20, 35, 50}) {
        SCOPED_TRACE(waitMs);
        QTemporaryDir dir;
        const Finished f = KillDirectoryRoll(dir.path(), false, SIGKILL, waitMs);
        EXPECT_EQ(f.signal, SIGKILL);
        EXPECT_EQ(Hidden(dir.path()), "");
    }
}

// A tool held inside its write of a file over an old one (its new file
// written whole, before the sync), then ended there.
struct HeldTool {
    QTemporaryDir dir;
    QString target;
    pid_t child = -1;
    int outFd = -1;
    int errFd = -1;

    HeldTool(const std::vector<std::string>& argvBeforeTarget, bool named) {
        target = dir.filePath(QStringLiteral("ZIEL.KVX"));
        QFile old(target);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("Bahn;alt\r\n");
        old.close();
        const std::string ready = dir.path().toStdString() + "/../" +
                                  QFileInfo(dir.path()).fileName().toStdString() + ".bereit";
        readyPath = ready;
        std::vector<std::string> argv = argvBeforeTarget;
        argv.push_back(target.toStdString());
        std::string asan = qEnvironmentVariable("ASAN_OPTIONS").toStdString();
        std::vector<std::pair<std::string, std::string>> env = {
            {"LD_PRELOAD", HOLD_WRITE},
            {"KELVORAN_HOLD_READY", ready},
            // The preloaded library comes before the sanitizers' own.
            {"ASAN_OPTIONS", (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0"}};
        if (named)
            env.emplace_back("KELVORAN_NO_UNNAMED", "1");
        child = Start(argv, Output::Null, outFd, errFd, env);
        for (int waited = 0; waited < 20000 && access(ready.c_str(), F_OK) != 0; ++waited)
            usleep(1000);
    }
    ~HeldTool() { unlink(readyPath.c_str()); }

    Finished End(int signal) {
        EXPECT_EQ(access(readyPath.c_str(), F_OK), 0) << "the tool never reached its sync";
        kill(child, signal);
        return Wait(child, outFd, errFd);
    }

    std::string readyPath;
};

std::vector<std::vector<std::string>> WritingCalls() {
    std::vector<std::vector<std::string>> calls = {
        {KELVORAN_ROLL, "--seed", "5", "--count", "1", "--output"}};
#ifdef KELVORAN_EXPORT
    static QTemporaryDir sources;
    const QString source = sources.filePath(QStringLiteral("QUELLE.KVX"));
    QFile file(source);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Bahn;neu\r\n1;L\r\n");
    file.close();
    calls.push_back({KELVORAN_EXPORT, "--format", "kvx", source.toStdString()});
#endif
    return calls;
}

// SIGINT, SIGTERM and SIGHUP in the middle of a write remove its named
// temporary file and then end the tool as the signal would; the old file
// stays.
TEST(KilledTool, SignalsInTheMiddleOfAWriteRemoveItsTemporaryFile) {
    for (const auto& call : WritingCalls())
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(call.front() + " " + strsignal(signal));
            HeldTool tool(call, true);
            EXPECT_NE(Hidden(tool.dir.path()), "") << "no named temporary file to remove";
            const Finished f = tool.End(signal);
            EXPECT_EQ(f.signal, signal) << f.err;
            EXPECT_EQ(Hidden(tool.dir.path()), "");
            QFile old(tool.target);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("Bahn;alt\r\n"));
        }
}

// Where the file system has unnamed files, the file being written has no
// name at all: SIGKILL, which no program can answer, leaves nothing either.
TEST(KilledTool, SigkillInTheMiddleOfAWriteLeavesNothingWhereFilesCanBeUnnamed) {
    QTemporaryDir probe;
    if (!TakesUnnamedFiles(probe.path()))
        GTEST_SKIP() << "the file system of " << probe.path().toStdString()
                     << " has no unnamed files (O_TMPFILE)";
    for (const auto& call : WritingCalls()) {
        SCOPED_TRACE(call.front());
        HeldTool tool(call, false);
        const Finished f = tool.End(SIGKILL);
        EXPECT_EQ(f.signal, SIGKILL);
        EXPECT_EQ(
            QDir(tool.dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("ZIEL.KVX")});
    }
}

// A closed standard output is refused with a German message that names it;
// nothing goes into a descriptor the program opened for itself.
TEST(ToolOutput, ClosedStandardOutputIsRefused) {
    const std::string rollFailed = "kelvoran-roll: Die Standardausgabe konnte nicht geschrieben "
                                   "werden: Die Ausgabe ist nicht ge\u00f6ffnet\n";
    struct Case {
        std::vector<std::string> argv;
        std::string err;
    };
    std::vector<Case> cases = {
        {{KELVORAN_ROLL, "--seed", "1"}, rollFailed},
        {{KELVORAN_ROLL, "--seed", "1", "--count", "3", "--output", "-"}, rollFailed},
        {{KELVORAN_ROLL, "--help"}, rollFailed},
    };
#ifdef KELVORAN_EXPORT
    QTemporaryDir dir;
    const std::string system = dir.filePath(QStringLiteral("ALPHA.KVX")).toStdString();
    ASSERT_EQ(RunTool({KELVORAN_ROLL, "--seed", "1", "--output", system}, Output::Null).exitCode,
              0);
    const std::string exportFailed = "kelvoran-export: Die Datei Standardausgabe konnte nicht "
                                     "geschrieben werden: Die Ausgabe ist nicht ge\u00f6ffnet\n";
    for (const char* form : {"svg", "csv", "json", "md", "kvx"})
        cases.push_back({{KELVORAN_EXPORT, "--format", form, system, "-"}, exportFailed});
    cases.push_back({{KELVORAN_EXPORT, "--help"},
                     "kelvoran-export: Die Standardausgabe konnte nicht geschrieben werden: Die "
                     "Ausgabe ist nicht ge\u00f6ffnet\n"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const Finished f = RunTool(c.argv, Output::Closed);
        EXPECT_EQ(f.exitCode, 1);
        EXPECT_EQ(f.err, c.err);
    }
}

// A non-blocking standard output that is full is waited for, not failed:
// the reader that comes late gets every byte.
TEST(ToolOutput, NonBlockingStandardOutputIsWaitedFor) {
    std::vector<std::vector<std::string>> calls = {
        {KELVORAN_ROLL, "--seed", "3", "--count", "3000"}};
#ifdef KELVORAN_EXPORT
    QTemporaryDir dir;
    const std::string system = dir.filePath(QStringLiteral("BIG.KVX")).toStdString();
    {
        const Finished big =
            RunTool({KELVORAN_ROLL, "--seed", "3", "--count", "500"}, Output::Pipe);
        QFile file(QString::fromStdString(system));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The systems one after another: one header, then every data row.
        std::string rows;
        std::size_t at = 0;
        bool first = true;
        while (at < big.out.size()) {
            const std::size_t end = big.out.find("\r\n", at) + 2;
            const std::string line = big.out.substr(at, end - at);
            if (first || line.rfind("Bahn;", 0) != 0)
                rows += line;
            first = false;
            at = end;
        }
        file.write(rows.data(), static_cast<qint64>(rows.size()));
    }
    calls.push_back({KELVORAN_EXPORT, "--format", "csv", system, "-"});
    calls.push_back({KELVORAN_EXPORT, "--format", "svg", system, "-"});
#endif
    for (const auto& argv : calls) {
        SCOPED_TRACE(argv[argv.size() - 2]);
        const Finished blocking = RunTool(argv, Output::Pipe);
        ASSERT_EQ(blocking.exitCode, 0) << blocking.err;
        ASSERT_GT(blocking.out.size(), 1u << 17);

        int outFd = -1;
        int errFd = -1;
        const pid_t child = Start(argv, Output::NonBlockingPipe, outFd, errFd);
        // Long enough for the pipe to fill up.
        usleep(300 * 1000);
        const Finished f = Wait(child, outFd, errFd);
        EXPECT_EQ(f.exitCode, 0) << f.err;
        EXPECT_EQ(f.err, "");
        EXPECT_TRUE(f.out == blocking.out) << f.out.size() << " of " << blocking.out.size();
    }
}

} // namespace

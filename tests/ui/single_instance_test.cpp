// One running program per user and display: a later start hands its files
// to the running one and ends, also when a crashed program left its socket.
#include "ui_fixture.h"

#include "ui/single_instance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

namespace kelvoran {
namespace {

TEST(InstanceServerPath, KeyedToTheDisplayAndTheKeyInTheRuntimeFolder) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString path = InstanceServerPath(runtime.path(), u"xcb::0"_qs, {});
    EXPECT_EQ(QFileInfo(path).absolutePath(), runtime.path());
    EXPECT_EQ(InstanceServerPath(runtime.path(), u"xcb::0"_qs, {}), path);
    EXPECT_NE(InstanceServerPath(runtime.path(), u"xcb::1"_qs, {}), path);
    EXPECT_NE(InstanceServerPath(runtime.path(), u"xcb::0"_qs, u"test"_qs), path);
    // Without a runtime folder the shared temporary folder, under the user.
    const QString shared = InstanceServerPath(runtime.filePath(u"gone"_qs), u"xcb::0"_qs, {});
    EXPECT_EQ(QFileInfo(shared).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(shared).fileName().contains(QString::number(::getuid())));
}

// Leaves a socket file that no one listens on, as a program that crashed
// leaves its own.
bool MakeStaleSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return false;
}

class SecondStart : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        for (const QTemporaryDir* dir : {&runtime, &firstHome, &secondHome, &files})
            ASSERT_TRUE(dir->isValid());
    }

    // The program offscreen, with settings of its own, under the one key of
    // this test: tests running beside it have keys of their own.
    QProcessEnvironment Environment(const QTemporaryDir& home) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        environment.insert(u"HOME"_qs, home.path());
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.path());
        environment.insert(u"KELVORAN_INSTANCE"_qs, Key());
        return environment;
    }

    QString Key() const { return runtime.path(); }
    QString ServerPath() const {
        return InstanceServerPath(runtime.path(), u"offscreen:"_qs, Key());
    }

    // The files the program in `home` has opened, newest first.
    static QStringList RecentFiles(const QTemporaryDir& home) {
        const QSettings settings(home.filePath(u"Kelvoran Creator/Kelvoran Creator.conf"_qs),
                                 QSettings::IniFormat);
        return settings.value(u"Dateien/Zuletzt"_qs).toStringList();
    }

    QTemporaryDir runtime;
    QTemporaryDir firstHome;
    QTemporaryDir secondHome;
    QTemporaryDir files;
};

// The second start names its file relative to its own folder; the running
// program opens it by its whole path, and the second ends with 0 and silent.
TEST_P(SecondStart, HandsItsFileToTheRunningProgramAndEnds) {
    if (GetParam()) {
        ASSERT_TRUE(MakeStaleSocket(ServerPath()));
    }
    QFile alpha(files.filePath(u"ALPHA.KVX"_qs));
    ASSERT_TRUE(alpha.open(QIODevice::WriteOnly));
    alpha.write(HeaderLine() + "1;L;;Planet-1;Planet;5\r\n");
    alpha.close();

    QProcess first;
    first.setProcessEnvironment(Environment(firstHome));
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QStringLiteral(KELVORAN_CREATOR), {});
    ASSERT_TRUE(first.waitForStarted());
    struct Ender {
        QProcess& process;
        ~Ender() {
            process.kill();
            process.waitForFinished();
        }
    } ender{first};
    ASSERT_TRUE(WaitFor([&] {
        QLocalSocket probe;
        probe.connectToServer(ServerPath());
        return probe.waitForConnected(200);
    })) << "the first program does not listen";

    QProcess second;
    second.setProcessEnvironment(Environment(secondHome));
    second.setWorkingDirectory(files.path());
    second.start(QStringLiteral(KELVORAN_CREATOR), {u"ALPHA.KVX"_qs});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(second.readAllStandardError(), QByteArray());

    EXPECT_TRUE(WaitFor([&] { return RecentFiles(firstHome) == QStringList{alpha.fileName()}; }))
        << "the running program did not open the file: "
        << RecentFiles(firstHome).join(u'|').toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(RecentFiles(secondHome).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sockets, SecondStart, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "AfterACrash" : "Fresh");
                         });

} // namespace
} // namespace kelvoran

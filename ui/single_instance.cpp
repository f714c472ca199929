#include "single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

#include <utility>

namespace kelvoran {

namespace {

// The answer of the running program once it has all the files.
constexpr char Taken = 'k';

// Waiting for a program that is there answers at once; one that does not
// answer within this time is treated as gone or stuck.
constexpr int ConnectMilliseconds = 2000;
constexpr int AnswerMilliseconds = 10000;

constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

QString DisplayOfThisProcess() {
    const QString platform = QGuiApplication::platformName();
    QByteArray display;
    if (platform == u"xcb")
        display = qgetenv("DISPLAY");
    else if (platform == u"wayland")
        display = qgetenv("WAYLAND_DISPLAY");
    return platform + u':' + QString::fromLocal8Bit(display);
}

} // namespace

QString InstanceServerPath(const QString& runtimeFolder, const QString& display,
                           const QString& key) {
    const QString user = QString::number(::getuid());
    // The display's name may hold any character; the socket's name must not.
    const QByteArray id = QCryptographicHash::hash((user + u'\n' + display + u'\n' + key).toUtf8(),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16);
    const QFileInfo runtime(runtimeFolder);
    // The runtime folder is the user's alone; the temporary folder is shared,
    // so the name there carries the user as well.
    if (!runtimeFolder.isEmpty() && runtime.isDir())
        return QDir(runtimeFolder)
            .filePath(QStringLiteral("kelvoran-creator-") + QString::fromLatin1(id));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("kelvoran-creator-") + user + u'-' + QString::fromLatin1(id));
}

QString InstanceServerPath() {
    return InstanceServerPath(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")),
                              DisplayOfThisProcess(),
                              QString::fromLocal8Bit(qgetenv("KELVORAN_INSTANCE")));
}

ProgramInstance::ProgramInstance(QString serverPath, QObject* parent)
    : QObject(parent), serverPath_(std::move(serverPath)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &ProgramInstance::Accept);
}

ProgramInstance::Start ProgramInstance::Begin(const QStringList& files) {
    // Two starts at the same moment must not both find no one and then take
    // the socket from each other: the asking and the listening go under a lock.
    // A lock of a program that died is taken over by QLockFile.
    QLockFile lock(serverPath_ + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(ConnectMilliseconds + AnswerMilliseconds);

    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (socket.waitForConnected(ConnectMilliseconds)) {
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out << files;
        socket.write(message);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(AnswerMilliseconds)) {
        }
        if (socket.waitForReadyRead(AnswerMilliseconds) && socket.read(1) == QByteArray(1, Taken))
            return Start::HandedOver;
        // Someone is there but does not take the files: this start runs on
        // its own rather than lose them, and leaves the socket to the other.
        return Start::Alone;
    }
    if (!locked)
        return Start::Alone;
    // No one answered (a program that is there answers the connection even
    // while it is busy), so a socket there is one left behind by a crash.
    QLocalServer::removeServer(serverPath_);
    return server_.listen(serverPath_) ? Start::Listening : Start::Alone;
}

void ProgramInstance::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            QDataStream in(socket);
            in.setVersion(StreamVersion);
            in.startTransaction();
            QStringList files;
            in >> files;
            if (!in.commitTransaction())
                return; // the rest is still on its way
            socket->write(QByteArray(1, Taken));
            socket->flush();
            socket->disconnectFromServer();
            // After the answer: opening may show a message and wait for the
            // user, and the other start is not to wait with it.
            QMetaObject::invokeMethod(
                this, [this, files] { emit FilesArrived(files); }, Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}

} // namespace kelvoran

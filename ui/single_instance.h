#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kelvoran {

// Where the running program of this user on this display listens for later
// starts: a socket in the user's runtime folder (else the temporary folder,
// under the user's number), named after the display. `key` tells programs
// apart that share both, as parallel tests do; empty for the user.
QString InstanceServerPath(const QString& runtimeFolder, const QString& display,
                           const QString& key);

// The same for this process: its runtime folder, the display of its
// platform and the environment's KELVORAN_INSTANCE.
QString InstanceServerPath();

// One running program per user and display. A later start hands its files
// to the running one and ends; the running one opens them.
class ProgramInstance final : public QObject {
    Q_OBJECT

public:
    explicit ProgramInstance(QString serverPath, QObject* parent = nullptr);

    enum class Start {
        HandedOver, // the running program has the files; this one ends
        Listening,  // this is the running program now
        Alone,      // neither: runs on, but later starts find no one
    };

    // Hands the files (absolute paths) to the running program, or becomes
    // the running program when there is none. A socket left behind by a
    // program that ended without closing it is taken over.
    Start Begin(const QStringList& files);

signals:
    // Files a later start handed over, in its order; also empty, when it
    // named none: the window is to come to the front then all the same.
    void FilesArrived(const QStringList& files);

private:
    void Accept();

    QString serverPath_;
    QLocalServer server_;
};

} // namespace kelvoran

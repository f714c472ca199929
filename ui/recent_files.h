#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>

namespace kelvoran {

// What the program remembers of files between runs, per user, kept by
// QSettings under the application's name (and the organisation's, where one
// is set).

// The files opened or saved last, newest first.
inline constexpr int MaxRecentFiles = 8;
QStringList RecentFilesSetting();
void SetRecentFilesSetting(const QStringList& files);
// The folder the file dialogs start in: the folder of the file last opened
// or saved through any of them; empty before the first.
QString DialogFolderSetting();
void SetDialogFolderSetting(const QString& folder);
// Remembers the folder of a file that was opened or saved. Only a success
// counts: a name the system refused would otherwise become the folder every
// later dialog starts in.
void RememberDialogFolder(const QString& path);
// Whether a file dialog may start in `folder`: a folder that is there and
// readable, and none of the system's special folders (/proc, /sys, /dev),
// whose files are not for the user and may block whoever reads them.
bool IsUsableDialogFolder(const QString& folder);

// Whether two paths name the same file: the same file reached through links
// or by another spelling counts as one; a file that is not there is known
// by its absolute path.
bool SameFile(const QString& a, const QString& b);

// "Zuletzt geöffnet": a submenu of the files opened or saved last, "&1" the
// newest. Disabled while it has none. Choosing one asks for it to be opened.
class RecentFilesMenu final : public QMenu {
    Q_OBJECT
public:
    explicit RecentFilesMenu(QWidget* parent = nullptr);

    // Puts the file first, once, keeping the newest MaxRecentFiles.
    void Add(const QString& path);
    // A file that could not be opened.
    void Remove(const QString& path);
    // Shows what the settings hold now.
    void Update();

signals:
    void OpenRequested(const QString& path);
};

} // namespace kelvoran

/*
 * Keeps the list of recent files and the dialogs' start folder in QSettings, and shows the list as
 * a menu. Each access goes through ProgramSettings(), with no copy held in memory, so the menu's
 * Add and Remove read the stored list, change it, write it back and then call Update. Update fills
 * a fixed set of actions from the stored list, and choosing one emits OpenRequested with its path.
 */
#include "recent_files.h"

#include "view_settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace kelvoran {

namespace {

const QString RecentFilesKey = QStringLiteral("Dateien/Zuletzt");
const QString DialogFolderKey = QStringLiteral("Dateien/Ordner");

// Resolves a relative path against the current directory and folds "." and ".." as text, so it
// also works for a file that does not exist.
QString AbsolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QStringList RecentFilesSetting() {
    QStringList files = ProgramSettings()->value(RecentFilesKey).toStringList();
    // The setter stores whatever it is given, so empty entries and any surplus are dropped here on
    // reading.
    files.removeAll(QString());
    if (files.size() > MaxRecentFiles)
        files.resize(MaxRecentFiles);
    return files;
}

void SetRecentFilesSetting(const QStringList& files) {
    ProgramSettings()->setValue(RecentFilesKey, files);
}

QString DialogFolderSetting() {
    return ProgramSettings()->value(DialogFolderKey).toString();
}

void SetDialogFolderSetting(const QString& folder) {
    ProgramSettings()->setValue(DialogFolderKey, folder);
}

void RememberDialogFolder(const QString& path) {
    SetDialogFolderSetting(QFileInfo(path).absolutePath());
}

bool IsUsableDialogFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    // Links are resolved first, so a link into /proc is refused too. The added slash limits the
    // prefix test to whole folder names: "/dev/shm" is refused, "/developer" is not.
    const QString canonical = info.canonicalFilePath();
    for (const char* special : {"/proc", "/sys", "/dev"})
        if (canonical == QLatin1String(special) ||
            canonical.startsWith(QLatin1String(special) + u'/'))
            return false;
    return true;
}

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    // canonicalFilePath() is empty for a missing file, so two different missing files would
    // compare equal without this check.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return AbsolutePath(a) == AbsolutePath(b);
}

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(parent) {
    setTitle(QStringLiteral("&Zuletzt geöffnet"));
    // The entries stay and only change their texts: an entry may be chosen
    // while the list changes (opening a file puts it first).
    for (int i = 0; i < MaxRecentFiles; ++i) {
        QAction* entry = addAction(QString());
        connect(entry, &QAction::triggered, this,
                [this, entry] { emit OpenRequested(entry->data().toString()); });
    }
    // Another instance of the program may have added files meanwhile.
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::Update);
    Update();
}

void RecentFilesMenu::Add(const QString& path) {
    QStringList files = RecentFilesSetting();
    // Drops every other spelling of the path first, so reopening a listed file moves it to the
    // front instead of pushing out the oldest.
    files.removeIf([&path](const QString& file) { return SameFile(file, path); });
    files.prepend(AbsolutePath(path));
    if (files.size() > MaxRecentFiles)
        files.resize(MaxRecentFiles);
    SetRecentFilesSetting(files);
    // A file comes here once it was opened or saved.
    RememberDialogFolder(path);
    Update();
}

void RecentFilesMenu::Remove(const QString& path) {
    QStringList files = RecentFilesSetting();
    if (files.removeIf([&path](const QString& file) { return SameFile(file, path); }) == 0)
        return;
    SetRecentFilesSetting(files);
    Update();
}

void RecentFilesMenu::Update() {
    const QStringList files = RecentFilesSetting();
    const QFontMetrics metrics(font());
    const QList<QAction*> entries = actions();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* entry = entries[i];
        entry->setVisible(i < files.size());
        if (i >= files.size())
            continue;
        const QString& path = files[i];
        // The whole path, so that two files of one name stay apart; a long
        // one loses its middle, never the file's name.
        QString shown = metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle,
                                           metrics.averageCharWidth() * 60);
        shown.replace(u'&', QStringLiteral("&&"));
        // The path is filled in last, so a "%1" within it stays as it is.
        entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        // The click handler reads this full path, since the text may be shortened.
        entry->setData(path);
        entry->setToolTip(path);
    }
    menuAction()->setEnabled(!files.isEmpty());
}

} // namespace kelvoran

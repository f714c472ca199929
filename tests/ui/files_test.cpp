// Files as the user meets them: "Speichern unter" onto a file that is there,
// a file opened twice, the recent files, the folder the dialogs start in, and
// which window a question on quitting is about.
#include "ui_fixture.h"

#include "ui/edit_menu.h"
#include "ui/qt_dialogs.h"
#include "ui/recent_files.h"

#include <QDir>
#include <QFileDialog>

#include <ostream>
#include <string>

namespace kelvoran {
namespace {

const QByteArray OldContent = QByteArrayLiteral("Bahn;alte Datei\r\n1;L\r\n");

struct ReplaceCase {
    const char* name;
    std::vector<Answer> answers;
    std::deque<std::optional<QString>> names; // chosen in the save dialog, in turn
    bool replaced;
    const char* writtenTo; // nullptr: nothing written
};

void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveAsOntoAFile : public HostTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SaveAsOntoAFile, AsksBeforeReplacingIt) {
    const ReplaceCase& c = GetParam();
    const QString existing = WriteFile(QStringLiteral("ALPHA.KVX"), OldContent);
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    for (const std::optional<QString>& name : c.names)
        dialogs.savePaths.push_back(name ? std::optional<QString>(PathOf(*name)) : std::nullopt);
    dialogs.answers.assign(c.answers.begin(), c.answers.end());
    host->Speichernunter1->trigger();

    ASSERT_GE(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Die Datei ALPHA.KVX existiert bereits. Ersetzen?"));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages.size(), c.answers.size());
    EXPECT_EQ(dialogs.saveDialogs, static_cast<int>(c.names.size()));
    EXPECT_EQ(ReadFile(existing) == OldContent, !c.replaced);
    // The first dialog offers no name; each one after a "Nein" the name
    // typed into the one before, to be changed rather than typed again.
    ASSERT_EQ(dialogs.suggestedSavePaths.size(), c.names.size());
    EXPECT_TRUE(dialogs.suggestedSavePaths[0].isEmpty());
    for (std::size_t i = 1; i < c.names.size(); ++i)
        EXPECT_EQ(dialogs.suggestedSavePaths[i], PathOf(*c.names[i - 1]));
    if (c.writtenTo) {
        const QString path = PathOf(QString::fromUtf8(c.writtenTo));
        EXPECT_TRUE(ReadFile(path).startsWith(HeaderLine()));
        EXPECT_EQ(table->FileName(), path);
        EXPECT_EQ(table->Caption(), QString::fromUtf8(c.writtenTo));
        EXPECT_FALSE(table->Modified());
    } else {
        EXPECT_TRUE(table->FileName().isEmpty());
        EXPECT_EQ(table->Caption(), QStringLiteral("System 1"));
        EXPECT_TRUE(table->Modified());
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("ALPHA.KVX")});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SaveAsOntoAFile,
    ::testing::Values(
        ReplaceCase{"Yes", {Answer::Yes}, {u"ALPHA.KVX"_qs}, true, "ALPHA.KVX"},
        // No goes back to the dialog, for another name or for cancel.
        ReplaceCase{"NoThenCancel", {Answer::No}, {u"ALPHA.KVX"_qs, std::nullopt}, false, nullptr},
        ReplaceCase{"NoThenAnotherName",
                    {Answer::No},
                    {u"ALPHA.KVX"_qs, u"BETA.KVX"_qs},
                    false,
                    "BETA.KVX"},
        ReplaceCase{"NoThenYes",
                    {Answer::No, Answer::Yes},
                    {u"ALPHA.KVX"_qs, u"ALPHA.KVX"_qs},
                    true,
                    "ALPHA.KVX"}),
    [](const auto& info) { return std::string(info.param.name); });

using Files = HostTest;

TEST_F(Files, SaveIntoTheWindowsOwnFileAsksNothing) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    dialogs.savePaths = {PathOf(QStringLiteral("ALPHA.KVX"))};
    host->Save->trigger();
    dialogs.answers = {Answer::Ok};
    host->ButtonAuto->click();
    host->Save->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Aktuelle Daten verwerfen?")});
    EXPECT_FALSE(table->Modified());
}

// A file that is open already is not read into a second window, which
// would save over the first one's changes: its window comes to the front.
TEST_F(Files, OpeningAnOpenFileShowsItsWindow) {
    const QString path = WriteFile(QStringLiteral("ALPHA.KVX"), HeaderLine() + "1;L;;Planet-1\r\n");
    ASSERT_TRUE(QFile::link(path, PathOf(QStringLiteral("VERWEIS.KVX"))));
    dialogs.openPaths = {path};
    host->Open->trigger();
    TTable* alpha = host->ActiveTable();
    ASSERT_NE(alpha, nullptr);
    // Changes that a second reading would not show.
    alpha->StringGrid1->setCurrentIndex(alpha->Model().index(0, colName));
    host->Bearbeiten->Loeschen->trigger();

    for (const QString& again : {path, folder.path() + QStringLiteral("/./ALPHA.KVX"),
                                 PathOf(QStringLiteral("VERWEIS.KVX"))}) {
        Minimise(NewWindow());
        Minimise(alpha);
        dialogs.openPaths = {again};
        host->Open->trigger();
        EXPECT_EQ(host->ActiveTable(), alpha) << ToStd(again);
        EXPECT_FALSE(alpha->isMinimized()) << ToStd(again);
        EXPECT_EQ(alpha->Sheet().CellText(colName, 1), "") << "the window was not read anew";
    }
    EXPECT_EQ(host->TableCount(), 4);
    EXPECT_TRUE(dialogs.messages.empty());

    // Once it is closed, the file opens again.
    dialogs.answers = {Answer::No};
    EXPECT_TRUE(alpha->close());
    FlushDeferredDeletes();
    dialogs.openPaths = {path};
    host->Open->trigger();
    EXPECT_EQ(host->TableCount(), 4);
    EXPECT_EQ(host->ActiveTable()->Sheet().CellText(colName, 1), "Planet-1");
}

// The entries of "Zuletzt geöffnet" as paths, newest first.
QStringList RecentEntries(const TMDIHost& host) {
    QStringList paths;
    for (const QAction* entry : host.ZuletztGeoeffnet->actions())
        if (entry->isVisible())
            paths.append(entry->data().toString());
    return paths;
}

TEST_F(Files, RecentFilesKeepTheLastEightOpenedOrSaved) {
    EXPECT_FALSE(host->ZuletztGeoeffnet->menuAction()->isEnabled()) << "none yet";
    QStringList paths;
    for (int i = 1; i <= 9; ++i)
        paths.append(WriteFile(QStringLiteral("S%1.KVX").arg(i), HeaderLine()));
    dialogs.openPaths = {paths[0], paths[1]};
    host->Open->trigger();
    host->Open->trigger();
    NewWindow();
    host->ButtonAuto->click();
    const QString saved = PathOf(QStringLiteral("NEU.KVX"));
    dialogs.savePaths = {saved};
    host->Speichernunter1->trigger();
    EXPECT_EQ(RecentEntries(*host), (QStringList{saved, paths[1], paths[0]}));
    EXPECT_TRUE(host->ZuletztGeoeffnet->menuAction()->isEnabled());

    // Choosing one opens it, or shows its window; it moves to the top.
    QAction* oldest = host->ZuletztGeoeffnet->actions().at(2);
    EXPECT_EQ(oldest->text(), QStringLiteral("&3 ") + QDir::toNativeSeparators(paths[0]));
    oldest->trigger();
    EXPECT_EQ(host->ActiveTable()->FileName(), paths[0]);
    EXPECT_EQ(host->TableCount(), 3);
    EXPECT_EQ(RecentEntries(*host), (QStringList{paths[0], saved, paths[1]}));

    for (int i = 2; i < 9; ++i) {
        dialogs.openPaths = {paths[i]};
        host->Open->trigger();
    }
    const QStringList eight{paths[8], paths[7], paths[6], paths[5],
                            paths[4], paths[3], paths[2], paths[0]};
    EXPECT_EQ(RecentEntries(*host), eight);
    EXPECT_EQ(RecentFilesSetting(), eight) << "kept for the next run";

    // The next run finds them.
    host.reset();
    FlushDeferredDeletes();
    host = std::make_unique<TMDIHost>(dialogs);
    host->show();
    EXPECT_EQ(RecentEntries(*host), eight);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Files, ARecentFileThatIsGoneIsReportedAndDropped) {
    const QString kept = WriteFile(QStringLiteral("DA.KVX"), HeaderLine());
    const QString gone = WriteFile(QStringLiteral("WEG.KVX"), HeaderLine());
    dialogs.openPaths = {kept, gone};
    host->Open->trigger();
    host->Open->trigger();
    for (TTable* table : host->Tables())
        EXPECT_TRUE(table->close());
    FlushDeferredDeletes();
    ASSERT_TRUE(QFile::remove(gone));

    dialogs.answers = {Answer::Ok};
    host->ZuletztGeoeffnet->actions().at(0)->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains(u"WEG.KVX")) << ToStd(dialogs.messages[0].text);
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), 0);
    EXPECT_EQ(RecentEntries(*host), QStringList{kept});
}

// Qt's file dialogs start where the user chose a file last, in this run or
// an earlier one.
TEST(DialogFolder, FileDialogsStartInTheFolderLastUsed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString systems = folder.filePath(QStringLiteral("Systeme"));
    ASSERT_TRUE(QDir().mkpath(systems));
    SetDialogFolderSetting(systems);
    EXPECT_EQ(MakeOpenDialog(nullptr)->directory().absolutePath(), systems);
    EXPECT_EQ(MakeSaveDialog(nullptr)->directory().absolutePath(), systems);

    // A folder that is gone is not forced on the dialogs.
    ASSERT_TRUE(QDir(systems).removeRecursively());
    EXPECT_NE(MakeOpenDialog(nullptr)->directory().absolutePath(), systems);
}

// Nor is anything that is no normal folder: a file, or a special folder of
// the system whose files may block whoever lists them.
TEST(DialogFolder, OnlyANormalFolderIsAPlaceToStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("ALPHA.KVX"));
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Systeme"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), folder.filePath(QStringLiteral("prozesse"))));
    EXPECT_TRUE(IsUsableDialogFolder(folder.filePath(QStringLiteral("Systeme"))));
    for (const QString& refused :
         {file, QStringLiteral("/proc"), QStringLiteral("/proc/self"), QStringLiteral("/sys"),
          QStringLiteral("/dev"), QStringLiteral("/dev/shm"),
          folder.filePath(QStringLiteral("prozesse")), QString()}) {
        SCOPED_TRACE(ToStd(refused));
        EXPECT_FALSE(IsUsableDialogFolder(refused));
        SetDialogFolderSetting(refused);
        const QString shown = MakeSaveDialog(nullptr)->directory().canonicalPath();
        EXPECT_FALSE(shown.startsWith(u"/proc"_qs) || shown.startsWith(u"/sys"_qs) ||
                     shown.startsWith(u"/dev"_qs))
            << ToStd(shown);
    }
}

// The folder a dialog starts in is the one of the file last opened or saved:
// a save that failed leaves it where it was.
TEST_F(Files, OnlyASuccessfulOpenOrSaveRemembersItsFolder) {
    const QString start = PathOf(QStringLiteral("Anfang"));
    const QString other = PathOf(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(other));
    SetDialogFolderSetting(start);
    TTable* table = NewWindow();
    host->ButtonAuto->click();

    dialogs.savePaths = {other + QStringLiteral("/FEHLT/ALPHA.KVX")};
    dialogs.answers = {Answer::Ok};
    host->Speichernunter1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(DialogFolderSetting(), start);

    dialogs.savePaths = {other + QStringLiteral("/ALPHA.KVX")};
    host->Speichernunter1->trigger();
    EXPECT_FALSE(table->Modified());
    EXPECT_EQ(DialogFolderSetting(), other);

    const QString opened = WriteFile(QStringLiteral("Anfang/BETA.KVX"), HeaderLine());
    dialogs.openPaths = {opened};
    host->Open->trigger();
    EXPECT_EQ(DialogFolderSetting(), start);
    EXPECT_TRUE(dialogs.AllUsed());
}

TEST(SameFileTest, KnowsAFileByEverySpelling) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("A.KVX"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(SameFile(path, folder.path() + QStringLiteral("/sub/../A.KVX")));
    EXPECT_FALSE(SameFile(path, folder.filePath(QStringLiteral("a.kvx"))));
    EXPECT_TRUE(SameFile(folder.filePath(QStringLiteral("FEHLT.KVX")),
                         folder.path() + QStringLiteral("//FEHLT.KVX")));
    EXPECT_FALSE(SameFile(QString(), QString()));
}

// Before each question on quitting, its window comes to the front, so the
// user sees which system it is about.
TEST_F(Files, QuitShowsTheWindowItAsksAbout) {
    TTable* first = NewWindow();
    host->ButtonAuto->click();
    NewWindow();
    TTable* third = NewWindow();
    host->ButtonAuto->click();
    TTable* untouched = NewWindow();
    Minimise(first);
    host->MdiArea->setActiveSubWindow(untouched);

    QStringList seen;
    dialogs.onMessage = [&](const ScriptedDialogs::Message& message) {
        TTable* active = host->ActiveTable();
        ASSERT_NE(active, nullptr);
        EXPECT_FALSE(active->isMinimized());
        EXPECT_TRUE(message.text.contains(active->Caption())) << ToStd(message.text);
        seen.append(active->Caption());
    };
    dialogs.answers = {Answer::No, Answer::Cancel};
    host->Quit->trigger();
    EXPECT_EQ(seen, (QStringList{u"System 1"_qs, u"System 3"_qs}));
    EXPECT_EQ(host->ActiveTable(), third);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->TableCount(), 4);
}

} // namespace
} // namespace kelvoran

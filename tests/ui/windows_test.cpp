// The main window and the system windows, driven through their actions.
#include "ui_fixture.h"

#include "storage/system_file.h"
#include "ui/cell_text.h"

#include <QDir>
#include <QSignalSpy>

#include <ostream>

namespace kelvoran {
namespace {

using Windows = HostTest;

// The message for files whose first line is not the expected header. The test for an unreadable
// file uses it the other way round, to show that a missing file gets a different text.
const QString InvalidFormat = QStringLiteral("Dateiformat ungültig!");

// The starting point the later tests build on: no window, number 0 and the two buttons that need a
// window switched off.
TEST_F(Windows, StartsWithoutSystemWindowsAndWithSaveAndAutoDisabled) {
    EXPECT_EQ(host->TableCount(), 0);
    EXPECT_EQ(host->SystemNumber(), 0);
    EXPECT_EQ(host->ActiveTable(), nullptr);
    EXPECT_TRUE(host->ButtonNew->isEnabled());
    EXPECT_TRUE(host->ButtonOpen->isEnabled());
    EXPECT_FALSE(host->ButtonSave->isEnabled());
    EXPECT_FALSE(host->ButtonAuto->isEnabled());
    EXPECT_TRUE(host->Status->text().isEmpty());
}

// Window numbers come from a counter that goes on after a close. Windows 1 and 2 are gone and the
// count is back at 0, yet the next window is System 3.
TEST_F(Windows, NumbersAreNotReusedAfterClosing) {
    // One window comes from the menu entry and one from the button, so both ways must draw on the
    // same counter.
    host->New->trigger();
    host->ButtonNew->click();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("System 1"), QStringLiteral("System 2")}));
    EXPECT_EQ(host->TableCount(), 2);
    for (TTable* table : host->Tables())
        EXPECT_TRUE(table->close());
    // A closed window is deleted later, through the event loop. This runs the waiting deletions,
    // so the count below is taken with the windows really gone.
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), 0);
    host->New->trigger();
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("System 3")});
    EXPECT_TRUE(dialogs.messages.empty());
}

// An empty sheet already has two rows: row 0 holds the headings and one blank row follows. A file
// with n lines after its header therefore gives n + 2 rows.
TEST_F(Windows, NewWindowIsActiveMaximizedAndEmpty) {
    TTable* first = NewWindow();
    TTable* second = NewWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(host->ActiveTable(), second);
    EXPECT_TRUE(second->isMaximized());
    EXPECT_EQ(second->Sheet().RowCount(), 2);
    EXPECT_FALSE(second->Modified());
    EXPECT_TRUE(second->FileName().isEmpty());
    EXPECT_EQ(second->Model().headerData(colSize, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Größe"));
    // Activating another window makes it the one the commands act on.
    host->MdiArea->setActiveSubWindow(first);
    EXPECT_EQ(host->ActiveTable(), first);
}

// Opening a file takes no number from the counter. With no New before it the counter is 0, so the
// window is called System 0 until the file's name replaces that.
TEST_F(Windows, OpenWithoutNewCaptionsSystemZeroThenTheFileName) {
    const QString path =
        WriteFile(QStringLiteral("ALPHA.KVX"), HeaderLine() + "1;L;;Planet-1;Planet;5\r\n");
    // Every caption the new window carries, from its activation on.
    QStringList titles;
    // The title can only be watched once the window exists, and Open creates it. Its activation is
    // the first moment the test can get hold of it and connect to its title changes.
    QObject::connect(
        host->MdiArea, &QMdiArea::subWindowActivated, host.get(), [&titles](QMdiSubWindow* window) {
            // The area also signals with a null window when none is active any more; the cast then
            // gives null and nothing is connected.
            if (auto* table = qobject_cast<TTable*>(window))
                QObject::connect(table, &QWidget::windowTitleChanged, table,
                                 [&titles, table] { titles.append(table->Caption()); });
        });
    // The scripted dialog hands out these answers in place of a user. A path stands for a chosen
    // file, nullopt for Cancel.
    dialogs.openPaths = {path};
    host->Open->trigger();

    EXPECT_EQ(dialogs.openDialogs, 1);
    ASSERT_EQ(host->TableCount(), 1);
    EXPECT_EQ(titles, (QStringList{u"System 0"_qs, u"ALPHA.KVX"_qs}));
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("ALPHA.KVX")});
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FileName(), path);
    EXPECT_FALSE(table->Modified());
    // One line in the file: heading row, Planet-1 and the blank row make 3.
    EXPECT_EQ(table->Sheet().RowCount(), 3);
    // The model has no row for the headings, so its row 0 is the sheet's row 1.
    EXPECT_EQ(table->Model().data(table->Model().index(0, colName), Qt::DisplayRole).toString(),
              QStringLiteral("Planet-1"));
    EXPECT_TRUE(host->ButtonSave->isEnabled());
    EXPECT_TRUE(host->ButtonAuto->isEnabled());
    // A loaded window closes without a question.
    EXPECT_TRUE(table->close());
}

// The dialog must be answered before any window is made; otherwise Cancel would leave an empty one
// in the area.
TEST_F(Windows, OpenCancelledCreatesNoWindow) {
    dialogs.openPaths = {std::nullopt};
    host->ButtonOpen->click();
    EXPECT_EQ(dialogs.openDialogs, 1);
    EXPECT_EQ(host->TableCount(), 0);
    EXPECT_TRUE(host->MdiArea->subWindowList().isEmpty());
}

// The two buttons depend on whether a window is open, not on which one is active or how it was
// made. The last part repeats the check with a window made by Open.
TEST_F(Windows, SaveAndAutoFollowTheOpenWindows) {
    EXPECT_FALSE(host->ButtonSave->isEnabled());
    TTable* table = NewWindow();
    EXPECT_TRUE(host->ButtonSave->isEnabled());
    EXPECT_TRUE(host->ButtonAuto->isEnabled());
    TTable* second = NewWindow();
    // The window in the background is closed here, so the active one is not touched and the
    // buttons must stay on.
    EXPECT_TRUE(table->close());
    EXPECT_TRUE(host->ButtonSave->isEnabled()) << "one window is still open";
    EXPECT_TRUE(second->close());
    FlushDeferredDeletes();
    EXPECT_FALSE(host->ButtonSave->isEnabled());
    EXPECT_FALSE(host->ButtonAuto->isEnabled());
    // Menu entries stay enabled throughout.
    EXPECT_TRUE(host->Save->isEnabled());
    EXPECT_TRUE(host->Speichernunter1->isEnabled());

    // A file with nothing but the header is accepted and opens a window with no system lines.
    dialogs.openPaths = {WriteFile(QStringLiteral("A.KVX"), HeaderLine())};
    host->Open->trigger();
    EXPECT_TRUE(host->ButtonSave->isEnabled());
    EXPECT_TRUE(host->ButtonAuto->isEnabled());
}

// Covers both sides of the question: an untouched sheet is replaced at once, a changed one only
// after Ok. The first roll marks the window as modified, which is what makes the second one ask.
TEST_F(Windows, AutoRollsASystemIntoTheActiveWindowAndAsksBeforeDiscarding) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    EXPECT_TRUE(dialogs.messages.empty()) << "an empty sheet is discarded without a question";
    EXPECT_TRUE(table->Modified());
    const int rows = table->Sheet().RowCount();
    EXPECT_GT(rows, 2);
    EXPECT_EQ(table->Sheet().CellText(colType, 1), "Sonne");

    // Cancel keeps the old system as it was.
    const std::string firstName(table->Sheet().CellText(colName, 1));
    // The name was copied into a string of its own above, so it still shows the old text if the
    // roll goes ahead in spite of Cancel.
    dialogs.answers = {Answer::Cancel};
    host->ButtonAuto->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Aktuelle Daten verwerfen?"));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(table->Sheet().RowCount(), rows);
    EXPECT_EQ(table->Sheet().CellText(colName, 1), firstName);

    dialogs.answers = {Answer::Ok};
    host->ButtonAuto->click();
    // The messages add up over the whole test, so 2 means one more question since the Cancel, and
    // no error besides.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(table->Sheet().CellText(colName, 1), "Sonne-1");
}

// One answer to the question about unsaved changes and what must become of the window.
struct CloseCase {
    const char* name;
    // What the user clicks in the question itself, before any save dialog.
    Answer answer;
    std::optional<QString> savePath; // only asked after Yes
    // The result expected from close(): true when the window goes away, false when it stays open
    // with its changes.
    bool closes;
};

// GoogleTest finds this function by the argument's type and prints the case's name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

// HostTest is already a test fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CloseQuestion : public HostTest, public ::testing::WithParamInterface<CloseCase> {};

// Two windows are opened and the second is changed. The question must therefore name System 2, and
// the count afterwards is 1 if it closed and 2 if it did not.
TEST_P(CloseQuestion, AsksAboutAnUnsavedSystem) {
    const CloseCase& c = GetParam();
    NewWindow();
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    ASSERT_TRUE(table->Modified());

    dialogs.answers = {c.answer};
    const bool yes = c.answer == Answer::Yes;
    QString path;
    // Only Yes leads to a save dialog, so only then is an answer set up for it. An empty savePath
    // turns into a cancelled dialog, a name into a path in the test's folder.
    if (yes) {
        path = c.savePath ? PathOf(*c.savePath) : QString();
        dialogs.savePaths = {c.savePath ? std::optional<QString>(path) : std::nullopt};
    }
    EXPECT_EQ(table->close(), c.closes);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Änderungen in System 2 speichern?"));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(dialogs.saveDialogs, yes ? 1 : 0);
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), c.closes ? 1 : 2);
    // A refused close must leave no trace: still visible, still modified and still under its old
    // caption, so the user can go on or try again.
    if (!c.closes) {
        EXPECT_TRUE(table->isVisible());
        EXPECT_TRUE(table->Modified());
        EXPECT_EQ(table->Caption(), QStringLiteral("System 2"));
    }
    if (yes && c.savePath) {
        // The text after the header shows that the rolled system itself was written before the
        // window closed, not just an empty sheet.
        EXPECT_TRUE(ReadFile(path).startsWith(HeaderLine() + "Z;"));
    }
}

// Yes appears twice because it alone does not decide the outcome: with the save dialog cancelled
// the window stays open, with a name chosen it is saved and closes.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseQuestion,
    ::testing::Values(CloseCase{"Cancel", Answer::Cancel, std::nullopt, false},
                      CloseCase{"No", Answer::No, std::nullopt, true},
                      CloseCase{"YesThenSaveDialogCancelled", Answer::Yes, std::nullopt, false},
                      CloseCase{"YesThenSaved", Answer::Yes, QStringLiteral("BETA.KVX"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A save clears the modified mark, and that mark decides whether close() asks. The window takes
// the file's name, so the second Save needs no dialog and the count stays at 1.
TEST_F(Windows, NoQuestionAfterASuccessfulSave) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    const QString path = PathOf(QStringLiteral("GAMMA.KVX"));
    dialogs.savePaths = {path};
    host->ButtonSave->click();
    EXPECT_EQ(table->Caption(), QStringLiteral("GAMMA.KVX"));
    EXPECT_FALSE(table->Modified());
    // Save again goes to the same file without a dialog.
    host->Save->trigger();
    EXPECT_EQ(dialogs.saveDialogs, 1);
    EXPECT_TRUE(table->close());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The first Save asks because the window has no file yet. Save as asks although it now has one,
// which makes two dialogs. Nothing changed in between, so the two files must be equal byte for
// byte.
TEST_F(Windows, SaveAsAsksForANewName) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    dialogs.savePaths = {PathOf(QStringLiteral("ONE.KVX")), PathOf(QStringLiteral("TWO.KVX"))};
    host->Save->trigger();
    host->Speichernunter1->trigger();
    EXPECT_EQ(dialogs.saveDialogs, 2);
    EXPECT_EQ(table->Caption(), QStringLiteral("TWO.KVX"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("ONE.KVX"))),
              ReadFile(PathOf(QStringLiteral("TWO.KVX"))));
}

// Restored from its maximised start, the main window comes back where the
// user last left it; the first time with the form's own bounds.
TEST(MainWindow, ComesBackWhereItWasLeft) {
    // The test builds its own main windows, because it has to destroy one and make another to see
    // what is carried over.
    ScriptedDialogs dialogs;
    auto host = std::make_unique<TMDIHost>(dialogs);
    EXPECT_EQ(host->geometry(), QRect(20, 17, 594, 449));
    host->show();
    host->setGeometry(60, 50, 700, 500);
    // Read back instead of reusing the numbers above, since the platform may place the window
    // slightly differently from what was asked.
    const QRect left = host->geometry();
    host->Quit->trigger();
    EXPECT_FALSE(host->isVisible());
    // The first window is gone before the second is made, so the bounds can only come from where
    // they were stored, not from a living window.
    host.reset();

    TMDIHost again(dialogs);
    EXPECT_EQ(again.geometry(), left);
    // Maximising comes after the check, as it changes geometry() to the size of the screen.
    again.showMaximized();
    EXPECT_TRUE(again.isMaximized());
}

// Quit asks about the windows first and closes them only when none has refused. Here System 1 gets
// No and System 2 gets Cancel; closing each one right after its answer would already have thrown
// System 1 away.
TEST_F(Windows, QuitStopsAtTheFirstRefusalAndClosesNothing) {
    NewWindow();
    host->ButtonAuto->click();
    NewWindow();
    host->ButtonAuto->click();
    dialogs.answers = {Answer::No, Answer::Cancel};
    host->Quit->trigger();
    EXPECT_EQ(dialogs.Texts(), (QStringList{QStringLiteral("Änderungen in System 1 speichern?"),
                                            QStringLiteral("Änderungen in System 2 speichern?")}));
    // Had a window been closed, it would be deleted here, and the count below would show it.
    FlushDeferredDeletes();
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->TableCount(), 2);
    for (TTable* table : host->Tables())
        EXPECT_TRUE(table->Modified()) << "the first window said No but was not closed";
}

// Three windows but two answers: only the first and third hold a rolled system. A question about
// the second would show up as a third message.
TEST_F(Windows, QuitClosesEveryWindowWhenAllAgree) {
    NewWindow();
    host->ButtonAuto->click();
    NewWindow();
    NewWindow();
    host->ButtonAuto->click();
    dialogs.answers = {Answer::No, Answer::No}; // the untouched window asks nothing
    host->Quit->trigger();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(host->TableCount(), 0);
}

// The window already open must come out of this unchanged: still there, still System 1, active
// again and with the buttons on.
TEST_F(Windows, RejectedFileClosesItsWindowWithoutAQuestion) {
    NewWindow();
    TTable* kept = host->ActiveTable();
    // The first line is not the header the reader expects, so the whole file is turned down.
    dialogs.openPaths = {WriteFile(QStringLiteral("BAD.KVX"), "bahn;Lebenszone\r\n")};
    dialogs.answers = {Answer::Ok};
    host->Open->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, InvalidFormat);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), 1);
    EXPECT_EQ(Captions(), QStringList{QStringLiteral("System 1")});
    EXPECT_TRUE(host->ButtonSave->isEnabled());
    EXPECT_EQ(host->ActiveTable(), kept);
}

// Mend: a file that cannot be read leaves no window carrying its name, which
// a later Save would overwrite with the part that was read.
TEST_F(Windows, UnreadableFileIsReportedAndItsWindowCloses) {
    const QString missing = PathOf(QStringLiteral("FEHLT.KVX"));
    dialogs.openPaths = {missing};
    dialogs.answers = {Answer::Ok};
    host->Open->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    EXPECT_NE(dialogs.messages[0].text, InvalidFormat);
    // The user needs to see which file is meant, so the message has to carry its name.
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("FEHLT.KVX")))
        << ToStd(dialogs.messages[0].text);
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), 0);
    EXPECT_TRUE(host->MdiArea->subWindowList().isEmpty());
    EXPECT_FALSE(host->ButtonSave->isEnabled());
    EXPECT_EQ(host->ActiveTable(), nullptr);
    // A failed open must not create the file it was looking for.
    EXPECT_FALSE(QFile::exists(missing));
}

// One file that cannot be opened, for the test that watches the windows meanwhile.
struct FailedOpenCase {
    const char* name;
    const char* file;
    const char* bytes; // null for a file that is not there
};

// Shows the case's name in the test report, as for CloseCase.
void PrintTo(const FailedOpenCase& c, std::ostream* out) {
    *out << c.name;
}

// Combines the main window of HostTest with a parameter, as CloseQuestion does.
class FailedOpen : public HostTest, public ::testing::WithParamInterface<FailedOpenCase> {};

// A file that fails to open changes nothing of the windows: the one that was
// active stays active, and no window for the file appears, not even for a
// moment behind the message.
TEST_P(FailedOpen, LeavesTheWindowsAsTheyWere) {
    NewWindow();
    NewWindow();
    TTable* third = NewWindow();
    ASSERT_EQ(host->ActiveTable(), third);
    // Kept as the yardstick: the same windows in the same order are expected while the message
    // shows and after the command has ended.
    const QList<QMdiSubWindow*> before = host->MdiArea->subWindowList();
    const QString name = QString::fromUtf8(GetParam().file);
    const QString path =
        GetParam().bytes ? WriteFile(name, QByteArray(GetParam().bytes)) : PathOf(name);

    // Set up after the three windows were made, so their own activations are not counted. A window
    // that came to the front and went away again would still leave a count here.
    QSignalSpy activations(host->MdiArea, &QMdiArea::subWindowActivated);
    // Every window added to the area while the file is opened.
    int added = 0;
    // Comparing lists before and after would miss a window that is added and removed within the
    // command. This filter counts each sub-window at the moment it becomes a child of the area's
    // viewport, where QMdiArea keeps its windows.
    struct ChildWatch final : QObject {
        int& added;
        explicit ChildWatch(int& count) : added(count) {}
        bool eventFilter(QObject*, QEvent* event) override {
            // The viewport may get other children as well; the cast lets only sub-windows count.
            if (event->type() == QEvent::ChildAdded &&
                qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
                ++added;
            // False passes the event on, so watching does not change how the area behaves.
            return false;
        }
    } watch(added);
    host->MdiArea->viewport()->installEventFilter(&watch);
    // The checks inside onMessage run only if a message is shown. Without this flag, a missing
    // message would skip them unnoticed.
    bool looked = false;
    // Runs while the error is on show, the moment when a half-opened window would be visible
    // behind it.
    dialogs.onMessage = [&](const ScriptedDialogs::Message&) {
        looked = true;
        EXPECT_EQ(host->MdiArea->subWindowList(), before);
        EXPECT_EQ(host->MdiArea->activeSubWindow(), third);
        EXPECT_FALSE(Captions().contains(name)) << ToStd(Captions().join(u'/'));
    };
    dialogs.openPaths = {path};
    dialogs.answers = {Answer::Ok};
    host->Open->trigger();
    FlushDeferredDeletes();
    // The watch ends with the command, before the results are read.
    host->MdiArea->viewport()->removeEventFilter(&watch);

    EXPECT_TRUE(looked);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(activations.count(), 0);
    EXPECT_EQ(host->MdiArea->subWindowList(), before);
    EXPECT_EQ(host->TableCount(), 3);
    EXPECT_EQ(host->ActiveTable(), third);
    EXPECT_EQ(Captions(), (QStringList{u"System 1"_qs, u"System 2"_qs, u"System 3"_qs}));
    // The failed open used up no number either, so the next new window would be System 4.
    EXPECT_EQ(host->SystemNumber(), 3);
}

// The ways to fail differ on purpose: a wrong header, no file at all, and a JSON text that breaks
// off inside its array. Each has to be noticed before a window is made.
INSTANTIATE_TEST_SUITE_P(
    Files, FailedOpen,
    ::testing::Values(FailedOpenCase{"Damaged", "KAPUTT.KVX", "bahn;Lebenszone\r\n"},
                      FailedOpenCase{"Missing", "FEHLT.KVX", nullptr},
                      FailedOpenCase{"DamagedJson", "KAPUTT.json", "{\"System\": ["}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Windows, FailedSaveIsReportedAndKeepsTheWindowUnsaved) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    // A folder cannot be written as a file.
    dialogs.savePaths = {folder.path()};
    // The error message takes an answer too, although Ok is its only button.
    dialogs.answers = {Answer::Ok};
    host->ButtonSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
    EXPECT_TRUE(table->Modified());
    // Name and caption were set before writing and stay.
    EXPECT_EQ(table->FileName(), folder.path());
    EXPECT_EQ(table->Caption(), CaptionForPath(folder.path()));

    // The close question's save fails the same way: the window stays open.
    dialogs.answers = {Answer::Yes, Answer::Ok};
    // The window already has a file name, so Yes saves without a dialog and runs into the same
    // error. That adds a question and an error to the first message, three in all, with the error
    // at index 2.
    EXPECT_FALSE(table->close());
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].kind, MessageKind::Error);
    EXPECT_EQ(host->TableCount(), 1);
    EXPECT_TRUE(table->Modified());

    // And it stops a quit.
    dialogs.answers = {Answer::Yes, Answer::Ok};
    // The failed save counts as a refusal, just like Cancel, so the main window stays as well.
    host->Quit->trigger();
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->TableCount(), 1);
}

// Mend: Save and Save as act on no window when none is open.
TEST_F(Windows, SaveWithoutAWindowDoesNothing) {
    // Tried twice: before any window existed and after the last one was closed, when a leftover
    // pointer to it could still be in use.
    host->Save->trigger();
    host->Speichernunter1->trigger();
    TTable* table = NewWindow();
    EXPECT_TRUE(table->close());
    FlushDeferredDeletes();
    EXPECT_EQ(host->ActiveTable(), nullptr);
    host->Save->trigger();
    host->Speichernunter1->trigger();
    // Called directly because the button is disabled without a window, and click() on a disabled
    // button does nothing.
    host->ButtonAutoClick();
    EXPECT_EQ(dialogs.saveDialogs, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Windows, ClosingTheActiveWindowActivatesAnother) {
    TTable* first = NewWindow();
    TTable* second = NewWindow();
    EXPECT_TRUE(second->close());
    FlushDeferredDeletes();
    EXPECT_EQ(host->ActiveTable(), first);
}

// The active window and the count are the area's, at every moment: also
// while closed windows still wait to be deleted.
TEST_F(Windows, ActiveTableAndTableCountFollowTheArea) {
    TTable* first = NewWindow();
    TTable* second = NewWindow();
    TTable* third = NewWindow();
    EXPECT_EQ(host->TableCount(), 3);
    EXPECT_EQ(host->ActiveTable(), third);
    host->MdiArea->setActiveSubWindow(second);
    EXPECT_EQ(host->ActiveTable(), second);
    // The commands act on it.
    dialogs.savePaths = {PathOf(QStringLiteral("MITTE.KVX"))};
    // Save as shows by the changed caption which window it acted on: the middle one, made active
    // above, not the newest.
    host->Speichernunter1->trigger();
    EXPECT_EQ(Captions(), (QStringList{u"System 1"_qs, u"MITTE.KVX"_qs, u"System 3"_qs}));

    EXPECT_TRUE(second->close());
    // Taken before the deferred deletions run, so the closed window still exists but must no
    // longer count.
    EXPECT_EQ(host->TableCount(), 2);
    TTable* next = host->ActiveTable();
    // Either remaining window will do here; what matters is that the main window and the area name
    // the same one.
    EXPECT_TRUE(next == first || next == third);
    EXPECT_EQ(host->MdiArea->currentSubWindow(), next);
    EXPECT_TRUE(host->ButtonSave->isEnabled());

    EXPECT_TRUE(first->close());
    // A window that is closing is no longer the one the commands act on.
    TTable* activeWhileClosing = third;
    // Both variables start with values the checks below reject, so the test also fails if Closed
    // is never emitted.
    int countWhileClosing = -1;
    QObject::connect(third, &TTable::Closed, host.get(), [&] {
        activeWhileClosing = host->ActiveTable();
        countWhileClosing = host->TableCount();
    });
    EXPECT_TRUE(third->close());
    EXPECT_EQ(activeWhileClosing, nullptr);
    EXPECT_EQ(countWhileClosing, 0);
    EXPECT_EQ(host->TableCount(), 0);
    EXPECT_EQ(host->ActiveTable(), nullptr);
    EXPECT_FALSE(host->ButtonSave->isEnabled());
    EXPECT_FALSE(host->ButtonAuto->isEnabled());
    // The one save dialog counted below is the Save as from before; this Save must not add
    // another.
    host->Save->trigger();
    EXPECT_EQ(dialogs.saveDialogs, 1) << "Save acted on a closed window";
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), 0);
    EXPECT_EQ(host->ActiveTable(), nullptr);
}

// A path and the caption a window gets for it.
struct CaptionCase {
    const char* path;
    const char* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
    *out << c.path;
}

class CaptionForPathTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionForPathTest, DropsTheDirectories) {
    EXPECT_EQ(CaptionForPath(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().caption));
}

// Both kinds of slash separate folders on any platform, even mixed: in C:\daten/sl\gamma.KVX the
// last one is a backslash and gamma.KVX remains. A colon does not separate, so A:ALPHA.KVX stays
// whole. A path ending in a slash leaves an empty caption.
INSTANTIATE_TEST_SUITE_P(Cases, CaptionForPathTest,
                         ::testing::Values(CaptionCase{"C:\\SYSTEME\\ALPHA.KVX", "ALPHA.KVX"},
                                           CaptionCase{"A:ALPHA.KVX", "A:ALPHA.KVX"},
                                           CaptionCase{"/home/sl/systeme/Beta.kvx", "Beta.kvx"},
                                           CaptionCase{"C:\\daten/sl\\gamma.KVX", "gamma.KVX"},
                                           CaptionCase{"/a\\b/delta.KVX", "delta.KVX"},
                                           CaptionCase{"ALPHA.KVX", "ALPHA.KVX"},
                                           CaptionCase{"/tmp/", ""}));

TEST_F(Windows, SaveAsCancelledChangesNothing) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    // Two cancelled dialogs, one for each command, since the first Cancel gives the window no name
    // and Save has to ask again.
    dialogs.savePaths = {std::nullopt, std::nullopt};
    host->Speichernunter1->trigger();
    host->Save->trigger(); // no name yet: asks as well
    EXPECT_EQ(dialogs.saveDialogs, 2);
    EXPECT_EQ(table->Caption(), QStringLiteral("System 1"));
    EXPECT_TRUE(table->FileName().isEmpty());
    EXPECT_TRUE(table->Modified());
    // The folder was empty at the start, so anything found here would be a file created in spite
    // of Cancel.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Windows, KeepsPathsLongerThan255Characters) {
    QString deep = folder.path();
    // Each step adds a slash and a name of 42 characters, so six of them add 258 and pass 255
    // whatever the length of the test folder. The single names stay short enough for common file
    // systems.
    for (int i = 0; i < 6; ++i)
        deep += QStringLiteral("/Unterordner-mit-einem-recht-langen-Namen-%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/Gr\u00f6\u00dfe.KVX");
    // Measured in the bytes the file system gets, where an umlaut may take more than one.
    ASSERT_GT(QFile::encodeName(path).size(), 255);

    TTable* table = NewWindow();
    host->ButtonAuto->click();
    dialogs.savePaths = {path};
    host->Speichernunter1->trigger();
    EXPECT_EQ(table->FileName(), path);
    EXPECT_EQ(table->Caption(), QStringLiteral("Gr\u00f6\u00dfe.KVX"));
    EXPECT_FALSE(table->Modified());

    // Closed first: a file that is open in a window only brings that window
    // to the front.
    EXPECT_TRUE(table->close());
    dialogs.openPaths = {path};
    host->Open->trigger();
    TTable* loaded = host->ActiveTable();
    // The closed window has not been deleted yet, as no FlushDeferredDeletes ran. The new one
    // therefore cannot sit at the same address, and the old sheet can still be read for the row
    // count below.
    ASSERT_NE(loaded, table);
    EXPECT_EQ(loaded->FileName(), path);
    EXPECT_EQ(loaded->Caption(), QStringLiteral("Gr\u00f6\u00dfe.KVX"));
    EXPECT_EQ(loaded->Sheet().RowCount(), table->Sheet().RowCount());
    EXPECT_TRUE(dialogs.messages.empty());
}

// One kind of unreadable file; the test creates it, or leaves it out, by the value of file.
struct ReadFailureCase {
    const char* name;
    enum { Rejected, Empty, Missing, Folder } file;
};

void PrintTo(const ReadFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadFailure : public HostTest, public ::testing::WithParamInterface<ReadFailureCase> {};

// A file that fails to read leaves the window as it was while the failure is
// shown, with the reader's own message, and then the window closes.
TEST_P(ReadFailure, ShowsTheReadersMessageAndNothingOfTheFile) {
    // Two lines, chosen so the sheet has known contents to compare with: Planet-1 in row 1 and
    // Gas-1 in row 2.
    const QByteArray shown = HeaderLine() + "1;L;;Planet-1;Planet;5\r\n2;;;Gas-1;gG\r\n";
    const QString shownPath = WriteFile(QStringLiteral("ALPHA.KVX"), shown);
    QString path;
    switch (GetParam().file) {
    case ReadFailureCase::Rejected:
        // Lines follow the bad header so that a reader which fills the sheet before it checks the
        // header would be caught with Fremd-1 in it.
        path = WriteFile(QStringLiteral("BAD.KVX"), "bahn;x\r\n7;L;;Fremd-1\r\n8;;;Fremd-2\r\n");
        break;
    case ReadFailureCase::Empty:
        path = WriteFile(QStringLiteral("LEER.KVX"), {});
        break;
    case ReadFailureCase::Missing:
        path = PathOf(QStringLiteral("FEHLT.KVX"));
        break;
    case ReadFailureCase::Folder:
        path = PathOf(QStringLiteral("ORDNER.KVX"));
        // A folder under the name of a file: the path exists, but there is nothing to read.
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    }
    QString expected;
    // The expected text comes from the reader itself, called without a window. This ties the
    // message to the reader's error without repeating its wording here.
    try {
        ReadSystemFile(path);
        FAIL() << "the file was read";
    } catch (const FileError& error) {
        expected = error.Message();
    }

    dialogs.openPaths = {shownPath};
    host->Open->trigger();
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    const int rows = table->Sheet().RowCount();
    // Heading row, two lines and the blank row. If this were off, the comparisons during the
    // message would prove little.
    ASSERT_EQ(rows, 4);
    // Made after the good file was loaded, so the spies see only what the failed read does. A
    // sheet that was emptied and filled again with the same text would still show up in them.
    QSignalSpy resets(&table->Model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&table->Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&table->Model(), &QAbstractItemModel::dataChanged);
    bool looked = false;
    dialogs.onMessage = [&](const ScriptedDialogs::Message&) {
        looked = true;
        EXPECT_EQ(table->Sheet().RowCount(), rows);
        EXPECT_EQ(table->Sheet().CellText(colName, 2), "Gas-1");
        EXPECT_EQ(resets.count() + inserts.count() + changes.count(), 0);
        EXPECT_EQ(table->FileName(), shownPath);
        // While the message shows, the caption already names the file that failed, but FileName
        // still holds the old path.
        EXPECT_EQ(table->Caption(), CaptionForPath(path));
    };
    dialogs.answers = {Answer::Ok};
    // The read goes into the window that already shows ALPHA.KVX, not through Open, which keeps a
    // failed file away from the windows altogether.
    EXPECT_FALSE(table->ReadSystemFile(path));
    EXPECT_TRUE(looked);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, expected);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
    // Closed without a question, the file untouched.
    EXPECT_EQ(host->TableCount(), 0);
    FlushDeferredDeletes();
    EXPECT_TRUE(host->MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(ReadFile(shownPath), shown);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFailure,
                         ::testing::Values(ReadFailureCase{"Rejected", ReadFailureCase::Rejected},
                                           ReadFailureCase{"Empty", ReadFailureCase::Empty},
                                           ReadFailureCase{"Missing", ReadFailureCase::Missing},
                                           ReadFailureCase{"Folder", ReadFailureCase::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

// A way to put a system into a window while the main window is still hidden.
struct HiddenCase {
    const char* name;
    enum { OpenCommand, ReadIntoNewWindow, Auto } command;
};

void PrintTo(const HiddenCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds its own main window in the test body, as the command has to run before the first show().
class HiddenHost : public ::testing::TestWithParam<HiddenCase> {};

// A main window given a system before it is first shown keeps it when it
// shows: showing a window does not start it afresh.
TEST_P(HiddenHost, KeepsWhatItsWindowHeldWhenShown) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("ALPHA.KVX"));
    {
        // The inner block closes the file, so its contents are on disk before the program reads
        // them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HeaderLine() + "1;L;;Planet-1;Planet;5\r\n2;;;Gas-1;gG\r\n");
    }
    ScriptedDialogs dialogs;
    {
        // The main window lives in a block of its own, so it is destroyed before the scripted
        // answers are checked at the end.
        TMDIHost host(dialogs);
        host.resize(800, 600);
        ASSERT_FALSE(host.isVisible());
        TTable* table = nullptr;
        QString caption = QStringLiteral("ALPHA.KVX");
        QString fileName = path;
        bool modified = false;
        switch (GetParam().command) {
        case HiddenCase::OpenCommand:
            dialogs.openPaths = {path};
            host.Open->trigger();
            table = host.ActiveTable();
            break;
        case HiddenCase::ReadIntoNewWindow:
            // No dialog takes part here, so no path is set up; a question would appear among the
            // messages.
            table = host.OpenSystemWindow();
            EXPECT_TRUE(table->ReadSystemFile(path));
            break;
        case HiddenCase::Auto:
            host.New->trigger();
            host.ButtonAutoClick();
            table = host.ActiveTable();
            // A rolled system has no file: the caption stays the numbered one, the file name is
            // empty and the window counts as modified.
            caption = QStringLiteral("System 1");
            fileName.clear();
            modified = true;
            break;
        }
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(host.ActiveTable(), table);
        EXPECT_EQ(host.TableCount(), 1);
        const int rows = table->Sheet().RowCount();
        // More than the two rows of an empty sheet, so a window started afresh by show() could not
        // pass by having the same number of rows.
        ASSERT_GT(rows, 2);

        host.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(table->isVisible());
        EXPECT_EQ(table->Caption(), caption);
        EXPECT_EQ(table->FileName(), fileName);
        EXPECT_EQ(table->Modified(), modified);
        EXPECT_EQ(table->Sheet().RowCount(), rows);
        // The model leaves out the heading row, hence one less than the sheet.
        EXPECT_EQ(table->Model().rowCount(), rows - 1);
        EXPECT_TRUE(dialogs.messages.empty()) << ToStd(dialogs.Texts().join(u'/'));
        EXPECT_EQ(host.ActiveTable(), table);
        EXPECT_EQ(host.TableCount(), 1);
        EXPECT_TRUE(host.ButtonSave->isEnabled());
        EXPECT_TRUE(host.ButtonAuto->isEnabled());
    }
    FlushDeferredDeletes();
    // An answer left over would mean that a dialog the case counts on was never opened.
    EXPECT_TRUE(dialogs.AllUsed());
}

INSTANTIATE_TEST_SUITE_P(Commands, HiddenHost,
                         ::testing::Values(HiddenCase{"OpenCommand", HiddenCase::OpenCommand},
                                           HiddenCase{"ReadIntoNewWindow",
                                                      HiddenCase::ReadIntoNewWindow},
                                           HiddenCase{"Auto", HiddenCase::Auto}),
                         [](const auto& info) { return std::string(info.param.name); });

// Despite its name the entry puts the windows one above the other, each as wide as the area.
TEST_F(Windows, TileHorizontallyStacksFullWidthWindows) {
    NewWindow();
    NewWindow();
    NewWindow();
    host->Nebeneinander1->trigger();
    const QRect area = host->MdiArea->viewport()->rect();
    const QList<TTable*> tables = host->Tables();
    ASSERT_EQ(tables.size(), 3);
    // Where the next window must begin. In an area 300 high, three equal windows would start at 0,
    // 100 and 200 and leave top at 300, so the sum of the heights must fill the area without a gap
    // or overlap.
    int top = 0;
    for (TTable* table : tables) {
        const QRect bounds = table->geometry();
        EXPECT_FALSE(table->isMaximized());
        EXPECT_EQ(bounds.left(), 0);
        EXPECT_EQ(bounds.width(), area.width());
        EXPECT_EQ(bounds.top(), top) << "one directly above the next";
        EXPECT_GT(bounds.height(), 0);
        top = bounds.bottom() + 1;
    }
    EXPECT_EQ(top, area.height());
}

TEST_F(Windows, CascadeAndArrangeIcons) {
    TTable* first = NewWindow();
    TTable* second = NewWindow();
    host->berlappend1->trigger();
    // Each later window sits further down and to the right, so the title bars of the earlier ones
    // stay in sight.
    EXPECT_LT(first->geometry().top(), second->geometry().top());
    EXPECT_LT(first->geometry().left(), second->geometry().left());

    first->showMinimized();
    second->showMinimized();
    host->SymboleAnordnen1->trigger();
    const int areaBottom = host->MdiArea->viewport()->rect().bottom();
    EXPECT_EQ(first->geometry().bottom(), areaBottom);
    EXPECT_EQ(second->geometry().bottom(), areaBottom);
    EXPECT_EQ(first->geometry().left(), 0);
    // The icons stand in a row from the left edge without a gap; right() is the last pixel inside,
    // so the neighbour starts one further.
    EXPECT_EQ(second->geometry().left(), first->geometry().right() + 1);
}

// The Projekt entries among the newer ones are checked with the other menus
// (window_list_test.cpp), the standard keys in editing_test.cpp.
TEST_F(Windows, MenuCaptionsAndSpeedBar) {
    EXPECT_EQ(host->Projekt->title(), QStringLiteral("&Projekt"));
    EXPECT_EQ(host->Fenster1->title(), QStringLiteral("Fenster"));
    QStringList window;
    // Only the first three entries are looked at, so whatever follows them in this menu does not
    // matter here.
    for (const QAction* action : host->Fenster1->actions().mid(0, 3)) {
        window.append(action->text());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(window, (QStringList{u"Übereinander"_qs, u"Überlappend"_qs, u"Symbole anordnen"_qs}));

    struct Button {
        QToolButton* button;
        int left;
        const char16_t* hint;
    };
    // Neighbours stand 22 pixels apart at a width of 23, so they share one pixel of border. Auto
    // starts 27 after Save, which leaves a gap of 4 pixels between the file buttons and it.
    for (const Button& b : {Button{host->ButtonNew, 4, u"Neues Projekt"},
                            Button{host->ButtonOpen, 26, u"Projekt laden"},
                            Button{host->ButtonSave, 48, u"Projekt speichern"},
                            Button{host->ButtonAuto, 75, u"Automatische Erstellung"}}) {
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 2, 23, 23)) << ToStd(b.button->toolTip());
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf16(b.hint));
        EXPECT_EQ(b.button->iconSize(), QSize(19, 19));
        EXPECT_FALSE(b.button->icon().isNull());
    }
    EXPECT_EQ(host->Speedbar->height(), 27);
    EXPECT_EQ(host->Statusbar->height(), 18);
}

} // namespace
} // namespace kelvoran

// Saves from the window that fail at a step the system reports late (the
// sync, the close, the rename), and the folder that takes no new file: the
// error is shown, the old file stays, and the window stays unsaved until a
// save really went through.
#include "ui_fixture.h"

#include "tests/support/failing_calls.h"

namespace kelvoran {
namespace {

using testing::injected;
using testing::ScopedFailingCalls;
using testing::Step;

const QByteArray OldContent = QByteArrayLiteral("Bahn;alte Datei\r\n1;L\r\n");

class WindowSave : public HostTest {
protected:
    // A rolled system in a window that last saved to ALPHA.KVX, which holds
    // the old content again.
    TTable* RolledAndNamed() {
        TTable* table = NewWindow();
        host->ButtonAuto->click();
        dialogs.savePaths = {Path()};
        host->Speichernunter1->trigger();
        EXPECT_FALSE(table->Modified());
        dialogs.answers = {Answer::Ok}; // discard the saved system
        host->ButtonAuto->click();
        EXPECT_TRUE(table->Modified());
        WriteFile(QStringLiteral("ALPHA.KVX"), OldContent);
        dialogs.messages.clear();
        return table;
    }
    QString Path() const { return PathOf(QStringLiteral("ALPHA.KVX")); }
    QString Failure(const char* reason) const {
        return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
            .arg(Path(), QString::fromUtf8(reason));
    }
    QStringList Files() const {
        return QDir(folder.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    ScopedFailingCalls failing;
};

struct LateFailure {
    Step step;
    int error;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const LateFailure& c) {
    return out << testing::NameOf(c.step);
}

class WindowSaveFailure : public WindowSave, public ::testing::WithParamInterface<LateFailure> {};

TEST_P(WindowSaveFailure, IsShownAndKeepsTheOldFileAndTheWindowUnsaved) {
    TTable* table = RolledAndNamed();
    injected = {};
    injected.step = GetParam().step;
    injected.error = GetParam().error;
    dialogs.answers = {Answer::Ok};
    host->ButtonSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, Failure(GetParam().reason));
    EXPECT_EQ(injected.calls, 1);
    EXPECT_TRUE(table->Modified());
    EXPECT_EQ(ReadFile(Path()), OldContent);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("ALPHA.KVX")});

    // Once the disk takes it, the save goes through.
    injected = {};
    host->ButtonSave->click();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(table->Modified());
    EXPECT_TRUE(ReadFile(Path()).startsWith("Bahn;Lebenszone;"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WindowSaveFailure,
    ::testing::Values(LateFailure{Step::Sync, EIO, "Ein-/Ausgabefehler"},
                      LateFailure{Step::Close, ENOSPC, "Kein Platz mehr auf dem Datentr\u00e4ger"},
                      LateFailure{Step::Rename, EBUSY, "Die Datei ist belegt"}));

// A folder where no new file may be made, but the file may be written: the
// window asks whether to write into the file, the only way left.
TEST_F(WindowSave, FolderWithoutRoomAsksBeforeWritingIntoTheFile) {
    TTable* table = RolledAndNamed();
    injected = {};
    injected.step = Step::MakeTemporary;
    injected.error = EACCES;

    // No: nothing is written, the error is shown, the window stays unsaved.
    dialogs.answers = {Answer::No, Answer::Ok};
    host->ButtonSave->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Der Ordner erlaubt kein sicheres Speichern. Die Datei direkt "
                             "überschreiben?"));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages[1].text, Failure("Keine Berechtigung"));
    EXPECT_TRUE(table->Modified());
    EXPECT_EQ(ReadFile(Path()), OldContent);

    // Yes: written into the file itself, and saved.
    dialogs.answers = {Answer::Yes};
    host->ButtonSave->click();
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_FALSE(table->Modified());
    EXPECT_TRUE(ReadFile(Path()).startsWith("Bahn;Lebenszone;"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("ALPHA.KVX")});

    // A write into the file that fails is shown like any other.
    dialogs.answers = {Answer::Ok};
    host->ButtonAuto->click();
    dialogs.messages.clear();
    FileSystemCalls().fdatasync = [](int) {
        errno = EIO;
        return -1;
    };
    dialogs.answers = {Answer::Yes, Answer::Ok};
    host->ButtonSave->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, Failure("Ein-/Ausgabefehler"));
    EXPECT_TRUE(table->Modified());
}

} // namespace
} // namespace kelvoran

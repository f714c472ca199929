// Commands that run out of memory: each ends in one German message, and
// every window stays as it was; the map says so in the map.
#include "ui_fixture.h"

#include "document/system_document.h"
#include "storage/system_file.h"
#include "tests/support/memory_limit.h"
#include "ui/edit_menu.h"
#include "ui/system_map.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace kelvoran {
namespace {

using testing::ScopedMemoryLimit;

// Far less than any of the commands below needs for a large sheet, and
// enough for what the test itself does meanwhile.
constexpr std::size_t LittleRoom = std::size_t{8} << 20;

// The 256 rolled systems of the golden file again and again: 24 copies are
// some 200,000 rows of every kind of body, about 5 MB as a system file.
SystemSheet LargeSheet(int copies = 24) {
    const SystemSheet golden =
        ReadSystemFile(QStringLiteral(KELVORAN_GOLDEN_DIR "/seeds-0-to-255.KVX"));
    const int rows = golden.RowCount() - 2;
    SystemSheet sheet;
    sheet.WriteHeaderTexts();
    int cursor = 1;
    std::array<std::string_view, ColumnCount> texts;
    for (int copy = 0; copy < copies; ++copy)
        for (int row = 1; row <= rows; ++row) {
            golden.RowTexts(row, texts);
            sheet.SetRowTexts(texts, cursor);
            sheet.NextRow(cursor);
        }
    return sheet;
}

// A sheet as its system file: what the window holds, compared whole.
QByteArray Bytes(const SystemSheet& sheet) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteSystemText(sheet, buffer);
    return bytes;
}

class OutOfMemory : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // A second window, which no failure of the first may touch.
        other = NewWindow();
        other->Document().Load(
            ReadSystemFile(QStringLiteral(KELVORAN_GOLDEN_DIR "/seeds-around-2-32.KVX")), {});
        otherSheet = Bytes(other->Sheet());
        table = NewWindow();
        table->Document().Load(LargeSheet(), {});
        sheet = Bytes(table->Sheet());
        QCoreApplication::processEvents();
    }

    // The window as the user sees it: nothing of it changed.
    void ExpectUnchanged() const {
        ASSERT_EQ(host->Tables().size(), 2);
        EXPECT_EQ(Bytes(other->Sheet()), otherSheet);
        EXPECT_EQ(Bytes(table->Sheet()), sheet);
        EXPECT_FALSE(table->Modified());
    }

    TTable* other = nullptr;
    TTable* table = nullptr;
    QByteArray otherSheet;
    QByteArray sheet;
};

// What a command is given through.
struct Scene {
    TMDIHost& host;
    ScriptedDialogs& dialogs;
    TTable& table;
    QString folder;
    // Memory the test holds until it ends.
    std::vector<std::unique_ptr<char[]>> held;
    QString PathOf(const char* name) const { return folder + u'/' + QLatin1String(name); }
};

struct CommandCase {
    const char* name;
    std::function<void(Scene&)> prepare; // before the limit
    std::function<void(Scene&)> command; // as the user gives it
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

class OutOfMemoryCommand : public OutOfMemory, public ::testing::WithParamInterface<CommandCase> {};

std::function<void(Scene&)> Export(const char* file) {
    return [file](Scene& t) {
        t.dialogs.exportPaths = {t.PathOf(file)};
        t.host.Exportieren->trigger();
    };
}

// Each command fails with "Nicht genug Arbeitsspeicher." and leaves no file
// and no change behind; both windows stay, and the program goes on.
TEST_P(OutOfMemoryCommand, IsAnErrorThatChangesNothing) {
    SKIP_WITHOUT_MEMORY_LIMITS();
    Scene scene{*host, dialogs, *table, folder.path(), {}};
    if (GetParam().prepare)
        GetParam().prepare(scene);
    dialogs.messages.clear();
    sheet = Bytes(table->Sheet());
    const int undoIndex = table->Document().UndoStack().index();
    dialogs.answers = {Answer::Ok};
    {
        const ScopedMemoryLimit limit(LittleRoom);
        ASSERT_TRUE(limit.Set());
        GetParam().command(scene);
    }
    ASSERT_EQ(dialogs.messages.size(), 1U) << "no message";
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromLatin1(OutOfMemoryText));
    EXPECT_EQ(host->Tables().size(), 2);
    EXPECT_EQ(Bytes(other->Sheet()), otherSheet);
    EXPECT_EQ(Bytes(table->Sheet()), sheet);
    EXPECT_EQ(table->Document().UndoStack().index(), undoIndex);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The window goes on: the next change reaches its sheet.
    EXPECT_TRUE(table->Document().TypeCell(colName, 1, "Neu", QStringLiteral("Eingabe")));
    EXPECT_EQ(table->Sheet().CellText(colName, 1), "Neu");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutOfMemoryCommand,
    ::testing::Values(CommandCase{"ExportJson", {}, Export("A.json")},
                      CommandCase{"ExportCsv", {}, Export("A.csv")},
                      CommandCase{"ExportMarkdown", {}, Export("A.md")},
                      CommandCase{"ExportPdf", {}, Export("A.pdf")},
                      CommandCase{"ExportSvg", {}, Export("A.svg")},
                      CommandCase{"ExportPng", {}, Export("A.png")},
                      CommandCase{"SaveMap",
                                  {},
                                  [](Scene& t) {
                                      t.dialogs.mapPaths = {t.PathOf("A.svg")};
                                      t.host.KarteSpeichernUnter->trigger();
                                  }},
                      CommandCase{"Print", {}, [](Scene& t) { t.host.Drucken->trigger(); }},
                      CommandCase{"Preview", {}, [](Scene& t) { t.host.Seitenansicht->trigger(); }},
                      // 50 million characters on the clipboard, pasted into a cell.
                      CommandCase{"Paste",
                                  [](Scene& t) {
                                      QGuiApplication::clipboard()->setText(
                                          QString(50'000'000, u'x'));
                                      t.table.StringGrid1->setCurrentIndex(
                                          t.table.Model().index(0, colName));
                                  },
                                  [](Scene& t) { t.host.Bearbeiten->Einfuegen->trigger(); }},
                      // The roll replaced the large sheet; undoing it brings that back.
                      // What the large sheet's rows gave back is taken again, as other
                      // work would, so that the copy needs new memory.
                      CommandCase{"UndoOfARoll",
                                  [](Scene& t) {
                                      const std::size_t used = t.table.Sheet().MemoryUsed();
                                      t.dialogs.answers = {Answer::Ok};
                                      t.table.GenerateSystem(7);
                                      for (std::size_t taken = 0; taken < 2 * used; taken += 40)
                                          t.held.push_back(std::make_unique<char[]>(40));
                                  },
                                  [](Scene& t) { t.host.Bearbeiten->Rueckgaengig->trigger(); }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// A file that would leave no room to show it is refused as too large, before
// any window is made for it; without the limit it opens.
TEST_F(OutOfMemory, OpenRefusesAFileThatLeavesNoRoomToShowIt) {
    SKIP_WITHOUT_MEMORY_LIMITS();
    const QString path = WriteFile(QStringLiteral("BETA.KVX"), HeaderLine() + "1;L;;Planet-1\r\n");
    dialogs.answers = {Answer::Ok};
    {
        const ScopedMemoryLimit limit(LittleRoom);
        ASSERT_TRUE(limit.Set());
        host->OpenSystemFile(path);
    }
    ASSERT_EQ(dialogs.messages.size(), 1U);
    EXPECT_EQ(
        dialogs.messages[0].text,
        QStringLiteral("Die Datei ") + path +
            QStringLiteral(" konnte nicht gelesen werden: Die Datei ist zu gro\u00df f\u00fcr "
                           "den Arbeitsspeicher"));
    ExpectUnchanged();
    EXPECT_EQ(host->ActiveTable(), table);
    host->OpenSystemFile(path);
    EXPECT_EQ(host->Tables().size(), 3);
    EXPECT_EQ(host->ActiveTable()->FileName(), path);
}

// A map too large for the memory left is a note in the map, not the end of
// the program; the window goes on, and the next change draws the map again.
TEST_F(OutOfMemory, MapSaysSoInTheMap) {
    SKIP_WITHOUT_MEMORY_LIMITS();
    // Four times the rows: a reading of them takes far more than the room.
    table->Document().Load(LargeSheet(96), {});
    sheet = Bytes(table->Sheet());
    SystemMapView& map = *table->Map;
    map.resize(600, 300);
    map.SheetChanged();
    {
        const ScopedMemoryLimit limit(LittleRoom);
        ASSERT_TRUE(limit.Set());
        EXPECT_TRUE(map.Layout().symbols.empty());
    }
    EXPECT_EQ(map.PaintFailure(),
              QStringLiteral("Karte zu gro\u00df f\u00fcr den Arbeitsspeicher."));
    // Painted, it shows the note on the map's background, and nothing else
    // of the system.
    const QImage picture = map.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(map.Layout().symbols.empty()) << "tried again before anything changed";
    EXPECT_TRUE(dialogs.messages.empty());
    ExpectUnchanged();
    table->Document().Load(
        ReadSystemFile(QStringLiteral(KELVORAN_GOLDEN_DIR "/seeds-around-2-63.KVX")), {});
    EXPECT_TRUE(map.PaintFailure().isEmpty());
    EXPECT_FALSE(map.Layout().symbols.empty());
}

} // namespace
} // namespace kelvoran

// A system document on its own: edits, undo and redo, rolls, reading and
// saving, with no window and no widgets anywhere.
#include "document/system_document.h"

#include "storage/system_file.h"
#include "tests/support/failing_calls.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

std::string Bytes(const SystemSheet& sheet) {
    std::string bytes;
    AppendSystemText(sheet, bytes);
    return bytes;
}

std::string FileContent(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

void UndoAll(SystemDocument& document) {
    while (document.UndoStack().canUndo())
        document.UndoStack().undo();
}

void RedoAll(SystemDocument& document) {
    while (document.UndoStack().canRedo())
        document.UndoStack().redo();
}

TEST(SystemDocument, IsEditedUndoneAndSavedWithoutAWindow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SystemDocument document;
    const std::string empty = Bytes(document.Sheet());
    EXPECT_FALSE(document.Modified());
    EXPECT_TRUE(document.FilePath().isEmpty());
    EXPECT_EQ(document.Sheet().RowCount(), 2);

    // Typing into the trailing row makes it a data row with a new one after.
    EXPECT_TRUE(document.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")));
    EXPECT_EQ(document.Sheet().RowCount(), 3);
    EXPECT_EQ(document.Sheet().CellText(colName, 1), "Heimat");
    EXPECT_TRUE(document.Modified());
    // The same text again changes nothing and is nothing to undo.
    EXPECT_FALSE(document.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")));
    EXPECT_EQ(document.UndoStack().count(), 1);
    EXPECT_TRUE(document.InsertRow(1, QStringLiteral("Zeile einfügen")));
    EXPECT_TRUE(document.TypeCell(colOrbit, 1, "1", QStringLiteral("Eingabe")));
    EXPECT_EQ(document.Sheet().CellText(colName, 2), "Heimat");
    // The trailing row stays; rows out of range are refused.
    EXPECT_FALSE(document.RemoveRow(document.Sheet().RowCount() - 1, QStringLiteral("x")));
    EXPECT_FALSE(document.InsertRow(0, QStringLiteral("x")));
    EXPECT_FALSE(document.TypeCell(colName, 0, "Kopf", QStringLiteral("x")));
    EXPECT_EQ(document.UndoStack().count(), 3);
    EXPECT_EQ(document.UndoStack().undoText(), QStringLiteral("Eingabe"));

    const QString path = folder.filePath(QStringLiteral("HAND.KVX"));
    WriteSystemFile(document, path);
    const std::string saved = Bytes(document.Sheet());
    EXPECT_EQ(FileContent(path), saved);
    EXPECT_EQ(document.FilePath(), path);
    EXPECT_FALSE(document.Modified());

    // Back to the empty sheet and forward to the saved one, cell for cell.
    UndoAll(document);
    EXPECT_EQ(Bytes(document.Sheet()), empty);
    EXPECT_TRUE(document.Modified());
    RedoAll(document);
    EXPECT_EQ(Bytes(document.Sheet()), saved);
    EXPECT_FALSE(document.Modified());

    // Taking the row out and undoing it brings it back where it was.
    EXPECT_TRUE(document.RemoveRow(1, QStringLiteral("Zeile löschen")));
    EXPECT_EQ(document.Sheet().CellText(colName, 1), "Heimat");
    document.UndoStack().undo();
    EXPECT_EQ(Bytes(document.Sheet()), saved);

    // Read into another document: the same sheet, kept there, no history.
    SystemDocument reread;
    ReadSystemFile(reread, path);
    EXPECT_EQ(Bytes(reread.Sheet()), saved);
    EXPECT_EQ(reread.FilePath(), path);
    EXPECT_FALSE(reread.Modified());
    EXPECT_EQ(reread.UndoStack().count(), 0);
}

// The saved state follows the undo stack: what was written counts as saved
// again when undo or redo come back to it, a roll included; a save that
// fails changes nothing of it.
TEST(SystemDocument, ModifiedFollowsEditsUndoRedoRollsAndSaves) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("ALPHA.KVX"));
    const QString other = folder.filePath(QStringLiteral("BETA.KVX"));
    SystemDocument document;
    QList<bool> told;
    QObject::connect(&document, &SystemDocument::ModifiedChanged,
                     [&told](bool modified) { told.append(modified); });
    std::string savedBytes;
    const auto save = [&](const QString& to) {
        WriteSystemFile(document, to);
        savedBytes = FileContent(to);
    };
    testing::ScopedFailingCalls failing;
    const auto failedSave = [&](const QString& to) {
        testing::injected = {};
        testing::injected.step = testing::Step::Sync;
        testing::injected.error = EIO;
        EXPECT_THROW(WriteSystemFile(document, to), FileError);
        EXPECT_EQ(testing::injected.calls, 1);
        testing::injected = {};
    };
    QUndoStack& stack = document.UndoStack();

    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    };
    const std::vector<Step> steps = {
        {"typed", [&] { document.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")); },
         true},
        {"undone", [&] { stack.undo(); }, false},
        {"redone", [&] { stack.redo(); }, true},
        {"saved", [&] { save(path); }, false},
        {"rolled", [&] { GenerateSystem(document, 42); }, true},
        {"roll undone", [&] { stack.undo(); }, false},
        {"roll redone", [&] { stack.redo(); }, true},
        {"save failed", [&] { failedSave(path); }, true},
        {"save under another name failed", [&] { failedSave(other); }, true},
        {"saved under another name", [&] { save(other); }, false},
        {"back before the save", [&] { stack.undo(); }, true},
        {"row inserted", [&] { document.InsertRow(1, QStringLiteral("Zeile einfügen")); }, true},
        {"read", [&] { ReadSystemFile(document, path); }, false},
    };
    bool modified = false;
    QList<bool> expectedTold;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(document.Modified(), step.modified) << step.what;
        if (step.modified != modified)
            expectedTold.append(step.modified);
        modified = step.modified;
        if (std::string_view(step.what).find("failed") != std::string_view::npos) {
            EXPECT_EQ(document.FilePath(), path) << step.what << ": still kept where it was";
            EXPECT_EQ(FileContent(path), savedBytes) << step.what << ": the old file stays";
        }
    }
    EXPECT_EQ(told, expectedTold);
    EXPECT_EQ(document.FilePath(), path);
}

// A roll shows its seed, and undoing it the seed before; what was read has
// none.
TEST(SystemDocument, ARollCarriesItsSeed) {
    SystemDocument document;
    int seedsTold = 0;
    QObject::connect(&document, &SystemDocument::SeedChanged, [&seedsTold] { ++seedsTold; });
    EXPECT_EQ(GenerateSystem(document, 7), 7u);
    const std::string first = Bytes(document.Sheet());
    GenerateSystem(document, 8);
    EXPECT_EQ(document.Seed(), 8u);
    EXPECT_EQ(document.UndoStack().undoText(), QStringLiteral("Automatische Erstellung"));
    document.UndoStack().undo();
    EXPECT_EQ(document.Seed(), 7u);
    EXPECT_EQ(Bytes(document.Sheet()), first);
    document.UndoStack().undo();
    EXPECT_EQ(document.Seed(), std::nullopt);
    EXPECT_EQ(seedsTold, 4);
    // The same seed rolls the same system again.
    SystemDocument again;
    GenerateSystem(again, 7);
    EXPECT_EQ(Bytes(again.Sheet()), first);
    document.Load(SheetOf({"1;L"}), QString());
    EXPECT_EQ(document.Seed(), std::nullopt);
    EXPECT_EQ(document.UndoStack().count(), 0);
}

// Whoever follows the document from its signals alone knows the sheet: each
// change, of whatever kind, ends with Changed, and the rows told to come and
// go add up to the sheet's rows.
TEST(SystemDocument, TellsEveryChangeAndWhereItIs) {
    SystemDocument document(SheetOf({"1;L;;Alpha", "2;L;;Beta"}));
    int rows = document.Sheet().RowCount();
    int pending = 0;
    int changed = 0;
    QObject::connect(&document, &SystemDocument::RowsAboutToBeInserted,
                     [&](int first, int last) { pending = last - first + 1; });
    QObject::connect(&document, &SystemDocument::RowsInserted, [&] { rows += pending; });
    QObject::connect(&document, &SystemDocument::RowsAboutToBeRemoved,
                     [&](int first, int last) { pending = last - first + 1; });
    QObject::connect(&document, &SystemDocument::RowsRemoved, [&] { rows -= pending; });
    QObject::connect(&document, &SystemDocument::Reset,
                     [&] { rows = document.Sheet().RowCount(); });
    QObject::connect(&document, &SystemDocument::Changed, [&] { ++changed; });
    QUndoStack& stack = document.UndoStack();

    struct Change {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Change> changes = {
        {"typed", [&] { document.TypeCell(colName, 1, "Gamma", QStringLiteral("Eingabe")); }},
        {"typed into the trailing row",
         [&] { document.TypeCell(colName, 3, "Delta", QStringLiteral("Eingabe")); }},
        {"row inserted", [&] { document.InsertRow(2, QStringLiteral("Zeile einfügen")); }},
        {"row removed", [&] { document.RemoveRow(1, QStringLiteral("Zeile löschen")); }},
        {"rolled", [&] { GenerateSystem(document, 3); }},
        {"rolled a smaller one", [&] { GenerateSystem(document, 4); }},
        {"undone", [&] { stack.undo(); }},
        {"undone", [&] { stack.undo(); }},
        {"undone", [&] { stack.undo(); }},
        {"undone", [&] { stack.undo(); }},
        {"undone", [&] { stack.undo(); }},
        {"redone", [&] { stack.redo(); }},
        {"redone", [&] { stack.redo(); }},
        {"loaded", [&] { document.Load(SheetOf({"9;L"}), QString()); }},
        {"replaced",
         [&] {
             document.SetSheet(SheetOf({"1", "2", "3"}));
         }},
    };
    for (const Change& change : changes) {
        const std::string before = Bytes(document.Sheet());
        const int changedBefore = changed;
        change.act();
        EXPECT_NE(Bytes(document.Sheet()), before) << change.what << " changed nothing";
        EXPECT_GT(changed, changedBefore) << change.what << " was not told";
        EXPECT_EQ(rows, document.Sheet().RowCount()) << change.what;
    }
}

} // namespace
} // namespace kelvoran

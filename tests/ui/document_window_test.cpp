// A window opened on a document that is held elsewhere: the window shows and
// edits that document, the grid and the map follow it whoever changes it,
// and the document outlives the window.
#include "ui_fixture.h"

#include "document/system_document.h"
#include "tests/support/sheet_fixture.h"
#include "ui/sheet_editor.h"
#include "ui/system_map.h"

#include <QUndoStack>

namespace kelvoran {
namespace {

using testing::SheetOf;

constexpr auto Fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

TEST(DocumentWindow, ShowsAndEditsADocumentHeldElsewhere) {
    ScriptedDialogs dialogs;
    SystemDocument document(SheetOf({"1;L;;Heimat;Planet;5"}));
    {
        TTable window(dialogs, document);
        window.SetCaption(u"Heimat"_qs);
        window.show();
        QAbstractItemModelTester tester(&window.Model(), Fatal);
        EXPECT_EQ(&window.Document(), &document);
        EXPECT_EQ(window.Model().rowCount(), 2);
        EXPECT_EQ(window.Map->Reading().dataRows, 1);

        // Typed in the window, the document changes, undoably.
        const QModelIndex name = window.Model().index(0, colName);
        EXPECT_TRUE(window.Model().setData(name, u"Neu"_qs, Qt::EditRole));
        EXPECT_EQ(document.Sheet().CellText(colName, 1), "Neu");
        EXPECT_TRUE(document.Modified());
        EXPECT_TRUE(window.isWindowModified());
        EXPECT_EQ(document.UndoStack().undoText(), u"Eingabe"_qs);

        // Changed without the window, the grid and the map follow.
        GenerateSystem(document, 42);
        EXPECT_EQ(window.Model().rowCount(), document.Sheet().RowCount() - 1);
        EXPECT_EQ(window.Map->Reading().dataRows, document.Sheet().RowCount() - 2);
        document.UndoStack().undo();
        EXPECT_EQ(window.Model().data(name, Qt::DisplayRole).toString(), u"Neu"_qs);
        EXPECT_EQ(window.Map->Reading().dataRows, 1);
        document.UndoStack().undo();
        EXPECT_FALSE(window.isWindowModified());
        EXPECT_TRUE(window.close()) << "an unchanged document closes without a question";
    }
    EXPECT_TRUE(dialogs.messages.empty());
    // The window is gone, the document stays whole and editable.
    EXPECT_EQ(document.Sheet().CellText(colName, 1), "Heimat");
    EXPECT_TRUE(document.TypeCell(colName, 1, "Ohne Fenster", u"Eingabe"_qs));
    EXPECT_EQ(document.Sheet().CellText(colName, 1), "Ohne Fenster");
}

// Every kind of change reaches the grid's model, told as Qt's models must
// tell it, and the map, through the document alone.
TEST(DocumentWindow, TheGridAndTheMapFollowEveryKindOfChange) {
    ScriptedDialogs dialogs;
    TTable window(dialogs);
    window.show();
    QAbstractItemModelTester tester(&window.Model(), Fatal);
    SystemDocument& document = window.Document();
    const auto mapRows = [&window] { return window.Map->Reading().dataRows; };
    EXPECT_EQ(mapRows(), 0);
    document.TypeCell(colName, 1, "Heimat", u"Eingabe"_qs);
    EXPECT_EQ(mapRows(), 1) << "typed";
    document.InsertRow(1, u"Zeile einfügen"_qs);
    EXPECT_EQ(mapRows(), 2) << "row inserted";
    document.RemoveRow(1, u"Zeile löschen"_qs);
    EXPECT_EQ(mapRows(), 1) << "row removed";
    GenerateSystem(document, 5);
    EXPECT_EQ(mapRows(), document.Sheet().RowCount() - 2) << "rolled";
    GenerateSystem(document, 6);
    EXPECT_EQ(mapRows(), document.Sheet().RowCount() - 2) << "rolled again";
    document.UndoStack().undo();
    EXPECT_EQ(mapRows(), document.Sheet().RowCount() - 2) << "roll undone";
    document.Load(SheetOf({"1", "2", "3"}), QString());
    EXPECT_EQ(mapRows(), 3) << "loaded";
    EXPECT_EQ(window.Model().rowCount(), 4);
}

} // namespace
} // namespace kelvoran

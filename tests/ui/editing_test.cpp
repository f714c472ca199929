// Editing a system through "Bearbeiten": undo and redo, the clipboard for a
// cell and for the whole system, rows in and out, and the keys.
#include "ui_fixture.h"

#include "document/sheet_rows.h"
#include "generator/generator.h"
#include "storage/system_file.h"
#include "ui/cell_text.h"
#include "ui/edit_menu.h"
#include "ui/sheet_editor.h"
#include "ui/window_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>

#include <ostream>
#include <string>

namespace kelvoran {
namespace {

// Drives the host window as a user would, by menu commands, keys, clipboard and typing in the
// grid, and compares the sheet afterwards. Tests built on the shared fixture usually open a file
// of three rows through a scripted dialog, pick a cell, trigger an action and read the sheet as
// saved text, so that undo can be checked byte for byte against the file. Two tables of cases, one
// for commands and one for keys, run the same body over many actions. Model rows count from 0
// without the header, sheet rows count the header as row 0, and the last sheet row is the empty
// one for new input.
constexpr auto Fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

// What the sheet would be saved as.
// As text, so that a failure shows both sides readably.
std::string FileBytes(const SystemSheet& sheet) {
    // AppendSystemText adds to what the string holds, so it has to start empty here for the result
    // to be this sheet alone.
    std::string bytes;
    AppendSystemText(sheet, bytes);
    return bytes;
}

// The data rows as "orbit|name".
QStringList Rows(const SystemSheet& sheet) {
    // Only these two columns are kept, so a change in another column does not show here. Tests
    // that must notice one compare FileBytes.
    QStringList rows;
    // Row 0 is the header and the last row is the trailing one, so both are left out. A sheet with
    // RowCount() 5 gives rows 1 to 3, and a sheet with RowCount() 2 gives an empty list.
    for (int row = 1; row < sheet.RowCount() - 1; ++row)
        rows.append(DecodeCellText(sheet.CellText(colOrbit, row)) + u'|' +
                    DecodeCellText(sheet.CellText(colName, row)));
    return rows;
}

// Rows leaves this row out, so a command that filled it or left no empty row behind would go
// unnoticed without this check.
bool TrailingRowIsEmpty(const SystemSheet& sheet) {
    for (int column = 0; column < ColumnCount; ++column)
        if (!sheet.CellText(column, sheet.RowCount() - 1).empty())
            return false;
    return true;
}

// The clipboard belongs to the application and is shared by the tests, so text put there by one is
// still there for the next. It may be called only while the application object exists.
QClipboard& Clipboard() {
    return *QGuiApplication::clipboard();
}

// Must be exactly what FileBytes gives for the opened sheet, since undo is checked against it: 15
// separators for 16 cells, CR LF after each row, and no line for the trailing row.
const std::string ThreeRows =
    (HeaderLine() + "1;;;Alpha;;;;;;;;;;;;\r\n2;;;Beta;;;;;;;;;;;;\r\n3;;;Gamma;;;;;;;;;;;;\r\n")
        .toStdString();

// Common ground for the editing tests. Commands are triggered through the host's own menu and not
// called on the window, so the tests also cover which window a command reaches and whether it is
// enabled.
class Editing : public HostTest {
protected:
    // A window read from a file of three rows: saved, nothing to undo.
    TTable* OpenThreeRows() {
        // The path has to be queued before Open is triggered, because the scripted dialog answers
        // during the trigger.
        dialogs.openPaths = {
            WriteFile(QStringLiteral("DREI.KVX"), QByteArray::fromStdString(ThreeRows))};
        host->Open->trigger();
        TTable* table = host->ActiveTable();
        // An ASSERT would need a function that returns nothing, so this only records the failure.
        // Callers repeat the check with ASSERT_NE before they use the pointer.
        EXPECT_NE(table, nullptr);
        return table;
    }
    EditMenu& Edit() const { return *host->Bearbeiten; }
    void Undo() const { Edit().Rueckgaengig->trigger(); }
    void Redo() const { Edit().Wiederherstellen->trigger(); }
    // Takes the model's row, one less than the sheet's: model row 2 is read back as sheet row 3.
    // The edit commands act on this current cell.
    static void SelectCell(TTable& table, int modelRow, int column) {
        table.StringGrid1->setCurrentIndex(table.Model().index(modelRow, column));
    }
};

TEST_F(Editing, TypingIsUndoneAndRedoneWithTheTrailingRow) {
    TTable* table = NewWindow();
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig"));
    SheetView& grid = *table->StringGrid1;
    TypeIntoCell(grid, 0, colName, QStringLiteral("Heimat"), true);
    ExpectCellSoon(table->Sheet(), colName, 1, "Heimat");
    TypeIntoCell(grid, 0, colType, QStringLiteral("Planet"), true);
    ExpectCellSoon(table->Sheet(), colType, 1, "Planet");
    // Header, the typed row and a new trailing row. The second text went into the same row, so it
    // added none.
    EXPECT_EQ(table->Sheet().RowCount(), 3);
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Eingabe"));
    EXPECT_TRUE(Edit().Rueckgaengig->isEnabled());
    EXPECT_FALSE(Edit().Wiederherstellen->isEnabled());

    // Takes back only the type. Each committed cell is a step of its own, so the name stays and
    // the sheet still differs from the one it began with.
    Undo();
    EXPECT_EQ(table->Sheet().CellText(colType, 1), "");
    EXPECT_EQ(table->Sheet().CellText(colName, 1), "Heimat");
    EXPECT_TRUE(table->Modified());
    EXPECT_EQ(Edit().Wiederherstellen->text(), QStringLiteral("&Wiederherstellen: Eingabe"));
    // The first text made the trailing row a data row: undone, the row goes.
    Undo();
    EXPECT_EQ(table->Sheet().RowCount(), 2);
    EXPECT_EQ(table->Model().rowCount(), 1);
    EXPECT_TRUE(TrailingRowIsEmpty(table->Sheet()));
    EXPECT_FALSE(table->Modified()) << "back to the sheet the window began with";
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());

    // Two steps were undone, so two are needed to bring both texts back, and with the first one
    // the new trailing row.
    Redo();
    Redo();
    EXPECT_EQ(FileBytes(table->Sheet()),
              (HeaderLine() + ";;;Heimat;Planet;;;;;;;;;;;\r\n").toStdString());
    EXPECT_TRUE(TrailingRowIsEmpty(table->Sheet()));
    EXPECT_TRUE(table->Modified());

    // Saved, the sheet is the file's; undo and redo go away from it and back.
    dialogs.savePaths = {PathOf(QStringLiteral("HAND.KVX"))};
    host->Save->trigger();
    EXPECT_FALSE(table->Modified());
    Undo();
    EXPECT_TRUE(table->Modified());
    Redo();
    EXPECT_FALSE(table->Modified());
    EXPECT_TRUE(table->close()) << "a saved sheet closes without a question";
}

// Undoing an Auto brings the system before it back, cell for cell, and with
// it whether it counted as saved.
TEST_F(Editing, UndoingAnAutoBringsTheOldSystemBack) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    // Auto asks before it replaces the system that is there, so the answer must be waiting before
    // the click.
    dialogs.answers = {Answer::Ok};
    host->ButtonAuto->click();
    const std::string rolled = FileBytes(table->Sheet());
    // If the roll had given the file's own text, the comparisons after undo and redo would prove
    // nothing, so the test stops here.
    ASSERT_NE(rolled, ThreeRows);
    EXPECT_TRUE(table->Modified());
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Automatische Erstellung"));

    Undo();
    EXPECT_EQ(FileBytes(table->Sheet()), ThreeRows);
    EXPECT_FALSE(table->Modified());
    EXPECT_TRUE(host->Status->text().isEmpty()) << "the file's system was not rolled";
    Redo();
    EXPECT_EQ(FileBytes(table->Sheet()), rolled);
    EXPECT_TRUE(table->Modified());
    EXPECT_TRUE(host->Status->text().startsWith(QStringLiteral("Startwert: ")));

    // A typed change before the next Auto comes back with its row.
    const int trailing = table->Sheet().RowCount() - 1;
    // The variable holds a sheet row, the grid wants a model row: with RowCount() 5 the trailing
    // row is sheet row 4 and model row 3. Typing there makes it a data row, which the next roll
    // then has to keep for undo.
    TypeIntoCell(*table->StringGrid1, trailing - 1, colName, QStringLiteral("Notiz"), true);
    ExpectCellSoon(table->Sheet(), colName, trailing, "Notiz");
    const std::string typed = FileBytes(table->Sheet());
    dialogs.answers = {Answer::Ok};
    host->ButtonAuto->click();
    Undo();
    EXPECT_EQ(FileBytes(table->Sheet()), typed);
    EXPECT_TRUE(table->Modified());
    // The history now runs roll, typing, roll. The first undo took back the second roll, this one
    // takes back the typing and its row, which leaves the first roll.
    Undo();
    EXPECT_EQ(FileBytes(table->Sheet()), rolled);
}

// One run of an edit command on the file of three rows. The command is a pointer to a member
// because the cases are built before there is a menu; the test joins it to the host's menu when it
// runs.
struct CommandCase {
    // Also becomes part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    int row; // the current cell's model row; 3 is the trailing row
    int column;
    QAction* EditMenu::*command;
    QString clipboard; // put there first, unless empty
    // In the form that Rows gives, "orbit|name", without the trailing row. An emptied name leaves
    // "2|", an inserted row "|".
    QStringList after;
    // The part after the colon in the texts of both undo and redo.
    QString undoName;
    QString clipboardAfter; // checked unless empty
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the case as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second test base
// beside the one that Editing already has.
class CellAndRowCommand : public Editing, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CellAndRowCommand, ChangesTheSheetAndIsUndoneAndRedone) {
    const CommandCase& c = GetParam();
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    // Has to exist before the command runs, since it checks the signals the model sends while rows
    // change. It also watches the undo and the redo below, and a breach ends the test program at
    // once.
    QAbstractItemModelTester tester(&table->Model(), Fatal);
    // With an empty field the clipboard keeps whatever an earlier test left, so a case that pastes
    // must give its own text.
    if (!c.clipboard.isEmpty())
        Clipboard().setText(c.clipboard);
    SelectCell(*table, c.row, c.column);

    (Edit().*c.command)->trigger();
    EXPECT_EQ(Rows(table->Sheet()), c.after);
    EXPECT_TRUE(TrailingRowIsEmpty(table->Sheet()));
    // The model has no row for the header but does show the trailing row, hence one less than the
    // sheet and not two.
    EXPECT_EQ(table->Model().rowCount(), table->Sheet().RowCount() - 1);
    EXPECT_TRUE(table->Modified());
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: ") + c.undoName);
    if (!c.clipboardAfter.isEmpty()) {
        EXPECT_EQ(Clipboard().text(), c.clipboardAfter);
    }
    // Kept as the whole saved text, so that redo and the written file are compared in all columns
    // and not only the two in Rows.
    const std::string after = FileBytes(table->Sheet());

    Undo();
    EXPECT_EQ(FileBytes(table->Sheet()), ThreeRows);
    // The opened file is the saved state, so undoing the only change must clear the flag as well
    // as restore the text.
    EXPECT_FALSE(table->Modified());
    EXPECT_EQ(Edit().Wiederherstellen->text(), QStringLiteral("&Wiederherstellen: ") + c.undoName);
    Redo();
    EXPECT_EQ(FileBytes(table->Sheet()), after);
    EXPECT_TRUE(table->Modified());

    // What the window shows is what it saves.
    const QString path = PathOf(QStringLiteral("NEU.KVX"));
    dialogs.savePaths = {path};
    // Saving under a new name leaves the opened file alone and shows that the redone sheet, not an
    // earlier one, is written.
    host->Speichernunter1->trigger();
    EXPECT_EQ(ReadFile(path).toStdString(), after);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Rows are model rows: row 1 is Beta, row 3 the trailing row. An inserted row goes above the
// current one, so row 1 gives Alpha, an empty row, Beta. Pasting "4" into row 3 makes it the data
// row "4|", and the test then expects a new empty row below it. Row commands use the current cell
// only for its row, which is why one of them stands in the type column.
INSTANTIATE_TEST_SUITE_P(
    Commands, CellAndRowCommand,
    ::testing::Values(CommandCase{"Clear",
                                  1,
                                  colName,
                                  &EditMenu::Loeschen,
                                  {},
                                  {u"1|Alpha"_qs, u"2|"_qs, u"3|Gamma"_qs},
                                  u"Löschen"_qs,
                                  {}},
                      CommandCase{"Cut",
                                  1,
                                  colName,
                                  &EditMenu::Ausschneiden,
                                  {},
                                  {u"1|Alpha"_qs, u"2|"_qs, u"3|Gamma"_qs},
                                  u"Ausschneiden"_qs,
                                  u"Beta"_qs},
                      CommandCase{"Paste",
                                  1,
                                  colName,
                                  &EditMenu::Einfuegen,
                                  u"Delta"_qs,
                                  {u"1|Alpha"_qs, u"2|Delta"_qs, u"3|Gamma"_qs},
                                  u"Einfügen"_qs,
                                  {}},
                      // A cell copied from a spreadsheet brings its line end.
                      CommandCase{"PasteALineWithItsEnd",
                                  1,
                                  colName,
                                  &EditMenu::Einfuegen,
                                  u"Delta\r\n"_qs,
                                  {u"1|Alpha"_qs, u"2|Delta"_qs, u"3|Gamma"_qs},
                                  u"Einfügen"_qs,
                                  {}},
                      CommandCase{"PasteIntoTheTrailingRow",
                                  3,
                                  colOrbit,
                                  &EditMenu::Einfuegen,
                                  u"4"_qs,
                                  {u"1|Alpha"_qs, u"2|Beta"_qs, u"3|Gamma"_qs, u"4|"_qs},
                                  u"Einfügen"_qs,
                                  {}},
                      CommandCase{"InsertRow",
                                  1,
                                  colName,
                                  &EditMenu::ZeileEinfuegen,
                                  {},
                                  {u"1|Alpha"_qs, u"|"_qs, u"2|Beta"_qs, u"3|Gamma"_qs},
                                  u"Zeile einfügen"_qs,
                                  {}},
                      CommandCase{"InsertRowAtTheEnd",
                                  3,
                                  colName,
                                  &EditMenu::ZeileEinfuegen,
                                  {},
                                  {u"1|Alpha"_qs, u"2|Beta"_qs, u"3|Gamma"_qs, u"|"_qs},
                                  u"Zeile einfügen"_qs,
                                  {}},
                      CommandCase{"DeleteRow",
                                  1,
                                  colType,
                                  &EditMenu::ZeileLoeschen,
                                  {},
                                  {u"1|Alpha"_qs, u"3|Gamma"_qs},
                                  u"Zeile löschen"_qs,
                                  {}},
                      CommandCase{"DeleteTheFirstRow",
                                  0,
                                  colName,
                                  &EditMenu::ZeileLoeschen,
                                  {},
                                  {u"2|Beta"_qs, u"3|Gamma"_qs},
                                  u"Zeile löschen"_qs,
                                  {}},
                      CommandCase{"DeleteTheLastRow",
                                  2,
                                  colName,
                                  &EditMenu::ZeileLoeschen,
                                  {},
                                  {u"1|Alpha"_qs, u"2|Beta"_qs},
                                  u"Zeile löschen"_qs,
                                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editing, RowsComeAndGoInALargeSheetAsWell) {
    // Many rows, so that rows really move.
    QByteArray bytes = HeaderLine();
    // Each line carries all 15 separators, because the saved text is compared with these bytes at
    // the end.
    for (int i = 1; i <= 200; ++i)
        bytes += QByteArray::number(i) + ";;;Planet-" + QByteArray::number(i) + ";;;;;;;;;;;;\r\n";
    dialogs.openPaths = {WriteFile(QStringLiteral("GROSS.KVX"), bytes)};
    host->Open->trigger();
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    QAbstractItemModelTester tester(&table->Model(), Fatal);
    // Model row 99 holds orbit 100. Deleting it leaves 199 rows, and the empty row put in at model
    // row 9 makes 200 again. So orbits 1 to 9 keep their index, 10 to 99 move one down to index 10
    // to 99, and 101 to 200 end at index 100 to 199, where they began.
    SelectCell(*table, 99, colName);
    Edit().ZeileLoeschen->trigger();
    SelectCell(*table, 9, colName);
    Edit().ZeileEinfuegen->trigger();
    const QStringList rows = Rows(table->Sheet());
    ASSERT_EQ(rows.size(), 200);
    EXPECT_EQ(rows[8], u"9|Planet-9"_qs);
    EXPECT_EQ(rows[9], u"|"_qs);
    EXPECT_EQ(rows[10], u"10|Planet-10"_qs);
    EXPECT_EQ(rows[99], u"99|Planet-99"_qs);
    EXPECT_EQ(rows[100], u"101|Planet-101"_qs);
    EXPECT_EQ(rows[199], u"200|Planet-200"_qs);
    // Undo runs backwards: first the empty row goes, then orbit 100 returns. In the other order
    // the stored row numbers would no longer fit.
    Undo();
    Undo();
    EXPECT_EQ(FileBytes(table->Sheet()), bytes.toStdString());
}

TEST_F(Editing, TheTrailingRowIsNotDeleted) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    SelectCell(*table, 3, colName);
    Edit().ZeileLoeschen->trigger();
    EXPECT_EQ(FileBytes(table->Sheet()), ThreeRows);
    // A step that changed nothing would leave the text the same, so the history and the flag are
    // checked too.
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());
    EXPECT_FALSE(table->Modified());
}

// Each roll in the history keeps both systems as plain copies: every cell as
// it was, and in little room, so that many rolls take little memory.
TEST(SheetCopyTest, KeepsEveryCellInLittleRoom) {
    SystemSheet rolled;
    SeededSource source;
    Generator(rolled, source).GenerateSystem(10);
    rolled.SetCellText("a\nb;c", colDataGrid, 3); // what a file may bring
    const SystemSheet copy(rolled);
    // The loops below use the row count of the original for both sheets, so a differing count has
    // to stop the test first.
    ASSERT_EQ(copy.RowCount(), rolled.RowCount());
    for (int row = 0; row < rolled.RowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            ASSERT_EQ(copy.CellText(column, row), rolled.CellText(column, row))
                << column << "," << row;
    // Both sheets must also be written alike, with the odd cell in place.
    EXPECT_EQ(FileBytes(copy), FileBytes(rolled));
    EXPECT_LE(copy.MemoryUsed(), rolled.MemoryUsed());
    const std::size_t fileSize = FileBytes(rolled).size();
    // The limit is set against the size of the saved text and not as a fixed number, so it still
    // holds its meaning when the generator rolls more or fewer rows.
    EXPECT_LT(copy.MemoryUsed(), 4 * fileSize) << copy.MemoryUsed() << " for " << fileSize;
}

// A text that must not get into the cell, whatever the reason. The expected outcome is the same
// for each, so the case needs no more than its name and the text.
struct RefusedPaste {
    const char* name;
    QString text;
};

void PrintTo(const RefusedPaste& c, std::ostream* out) {
    *out << c.name;
}

class PasteRefusal : public Editing, public ::testing::WithParamInterface<RefusedPaste> {};

// A paste passes the checks that typing passes; what the file could not hold
// is refused with the beep, and nothing changes.
TEST_P(PasteRefusal, LeavesTheCellAndTheHistoryAsTheyWere) {
    // The row holds 230 characters in its last cell: with its orbit and the
    // separators 8 remain for the name.
    const QByteArray full = HeaderLine() + "1;;;Alpha;;;;;;;;;;;;" + QByteArray(230, 'x') + "\r\n";
    // The sum behind the 8: one character of orbit, 15 separators and 230 in the last cell make
    // 246, and a row may have 254. "Alpha" does not count, as the paste replaces it. The line end
    // does not count either.
    dialogs.openPaths = {WriteFile(QStringLiteral("VOLL.KVX"), full)};
    host->Open->trigger();
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    // Made before the paste, since a spy counts only signals sent after it exists.
    QSignalSpy refused(&table->Model(), &SheetTableModel::TextRefused);
    SelectCell(*table, 0, colName);
    Clipboard().setText(GetParam().text);
    Edit().Einfuegen->trigger();
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(FileBytes(table->Sheet()), full.toStdString());
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());
    EXPECT_FALSE(table->Modified());

    // Eight characters fit.
    Clipboard().setText(QStringLiteral("12345678"));
    Edit().Einfuegen->trigger();
    EXPECT_EQ(table->Sheet().CellText(colName, 1), "12345678");
    // Still the one from before: the fitting paste raised no refusal, and the refused one did not
    // stop the next from working.
    EXPECT_EQ(refused.count(), 1);
}

// One line end at the end of the text is dropped, as the command cases show, so of the two in
// TwoLineEnds one remains and is refused. Nine characters make a row of 246 + 9 = 255, one too
// many. In the CtrlZ text the escape ends at "y" only because that is no hex digit; a letter from
// a to f there would be read as part of the number.
INSTANTIATE_TEST_SUITE_P(Texts, PasteRefusal,
                         ::testing::Values(RefusedPaste{"Separator", u"a;b"_qs},
                                           RefusedPaste{"LineBreak", u"Zeile 1\nZeile 2"_qs},
                                           RefusedPaste{"TwoLineEnds", u"a\r\n\r\n"_qs},
                                           RefusedPaste{"CtrlZ", u"x\x1Ay"_qs},
                                           RefusedPaste{"OutsideWindows1252", u"Ω"_qs},
                                           RefusedPaste{"RowOver254", u"123456789"_qs}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editing, CopiedCellPastesIntoAnother) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    SelectCell(*table, 0, colName);
    Edit().Kopieren->trigger();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("Alpha"));
    EXPECT_FALSE(table->Modified()) << "copying changes nothing";
    // Another row and another column, so that the text can only have come through the clipboard.
    SelectCell(*table, 2, colType);
    Edit().Einfuegen->trigger();
    EXPECT_EQ(table->Sheet().CellText(colType, 3), "Alpha");
}

// With a cell's editor open, the clipboard works on the editor's text; what
// is typed there becomes one change when the editor closes.
TEST_F(Editing, ClipboardGoesToAnOpenCellEditor) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    // The last argument leaves the editor open with "Mo" in it and not yet committed, so the cell
    // stays empty until Return.
    QLineEdit* editor = TypeIntoCell(*table->StringGrid1, 1, colType, QStringLiteral("Mo"), false);
    ASSERT_NE(editor, nullptr);
    Clipboard().setText(QStringLiteral("nd"));
    Edit().Einfuegen->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("Mond"));
    // The separator is turned away by the line edit itself and not by the model, so this watches
    // the editor's signal where the paste tests watch TextRefused. The whole text is refused, the
    // "1" as well.
    QSignalSpy rejected(editor, &QLineEdit::inputRejected);
    Clipboard().setText(QStringLiteral(";1"));
    Edit().Einfuegen->trigger();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(editor->text(), QStringLiteral("Mond"));
    EXPECT_EQ(table->Sheet().CellText(colType, 2), "") << "nothing committed yet";
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());

    // Typing and pasting inside the editor reach the history as one step named like typed input,
    // not as a paste.
    QTest::keyClick(editor, Qt::Key_Return);
    ExpectCellSoon(table->Sheet(), colType, 2, "Mond");
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Eingabe"));
}

TEST_F(Editing, SystemGoesToTheClipboardAsTextAndTable) {
    // The first line stops after five cells, so the copy has to fill the row up to 16. The second
    // has a tab inside a cell and text in the last column, which would land in the wrong column if
    // a cell were lost or added.
    dialogs.openPaths = {
        WriteFile(QStringLiteral("KLEIN.KVX"),
                  HeaderLine() + "1;L;;A<&>B;Planet\r\n2;;;Tab\there;;;;;;;;;;;;x\r\n")};
    host->Open->trigger();
    ASSERT_NE(host->ActiveTable(), nullptr);
    Edit().SystemKopieren->trigger();
    const QMimeData* data = Clipboard().mimeData();
    ASSERT_NE(data, nullptr);

    // In the order of the columns. The headers are the first line of the copied text, so a renamed
    // or moved column has to be changed here too.
    const QStringList headers{u"Bahn"_qs,          u"Lebenszone"_qs,
                              u"Begleiter"_qs,     u"Name"_qs,
                              u"Typ"_qs,           u"Größe"_qs,
                              u"Atmosphäre"_qs,    u"Hydrografik"_qs,
                              u"Klimatyp"_qs,      u"Bevölkerungsgrad"_qs,
                              u"Siedlungstyp"_qs,  u"Justizgrad"_qs,
                              u"Kriminalität"_qs,  u"Service"_qs,
                              u"Verfügbarkeit"_qs, u"Datenraster"_qs};
    // Every row has its 16 cells; a tab in a cell would move the rest.
    EXPECT_EQ(data->text(), headers.join(u'\t') + u'\n' + u"1\tL\t\tA<&>B\tPlanet"_qs +
                                QString(11, u'\t') + u'\n' + u"2\t\t\tTab here"_qs +
                                QString(11, u'\t') + u"\tx\n"_qs);

    // The same copy offered in a second format. Here markup characters in a cell must be escaped,
    // while the plain text keeps them as they are.
    const QString html = data->html();
    EXPECT_TRUE(html.startsWith(u"<table")) << ToStd(html);
    EXPECT_EQ(html.count(u"<tr>"), 3) << "the header and two rows, not the trailing row";
    EXPECT_EQ(html.count(u"<th>"), ColumnCount);
    // 2 times 16 is 32: the short first row has its empty cells here as well.
    EXPECT_EQ(html.count(u"<td>"), 2 * ColumnCount);
    EXPECT_TRUE(html.contains(u"<th>Größe</th>"));
    EXPECT_TRUE(html.contains(u"<td>A&lt;&amp;&gt;B</td><td>Planet</td>"));
    EXPECT_TRUE(html.contains(u"<td>Tab here</td>"));
}

TEST_F(Editing, CommandsWaitForASystemWindow) {
    QList<QAction*> commands;
    // Taken from the menu and not listed by name, so that a new command is covered as soon as it
    // is added.
    for (QAction* action : Edit().actions())
        if (!action->isSeparator())
            commands.append(action);
    // Guards the loops below against an empty or partly filled menu. Adding or removing a command
    // means changing this number.
    ASSERT_EQ(commands.size(), 12);
    for (QAction* action : commands)
        EXPECT_FALSE(action->isEnabled()) << ToStd(action->text());
    // A disabled QAction ignores trigger(), so with no window to work on nothing may happen, and
    // no window may appear.
    for (QAction* action : commands)
        action->trigger();
    EXPECT_EQ(host->TableCount(), 0);

    TTable* table = NewWindow();
    for (QAction* action : commands) {
        // Those wait for a change to undo or redo, and a roll's seed.
        if (action != Edit().Rueckgaengig && action != Edit().Wiederherstellen &&
            action != Edit().StartwertKopieren) {
            EXPECT_TRUE(action->isEnabled()) << ToStd(action->text());
        }
    }
    EXPECT_TRUE(table->close());
    // Closing leaves the window to a deferred delete, which has to run before the menu is checked
    // without it.
    FlushDeferredDeletes();
    EXPECT_FALSE(Edit().Kopieren->isEnabled());
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());
}

// Each window has its own history: undo acts on the active one.
TEST_F(Editing, EachWindowUndoesItsOwnChanges) {
    TTable* first = OpenThreeRows();
    ASSERT_NE(first, nullptr);
    SelectCell(*first, 0, colName);
    Edit().Loeschen->trigger();
    TTable* second = NewWindow();
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());
    // No answer is queued, unlike in the tests that roll over a file's rows: this window is new
    // and has no system to lose.
    host->ButtonAuto->click();
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Automatische Erstellung"));

    // The menu is shared, so activating a window has to switch its undo text and its target to
    // that window's history.
    host->MdiArea->setActiveSubWindow(first);
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Löschen"));
    Undo();
    EXPECT_EQ(FileBytes(first->Sheet()), ThreeRows);
    // 2 is an empty sheet, header and trailing row, so more than that means the roll is still
    // there.
    EXPECT_GT(second->Sheet().RowCount(), 2) << "the other window's roll stays";
}

// One key and the command it must reach. Just one of the three action pointers is set, because the
// commands belong to three different classes. The helpers below fill the members by position, so a
// new or moved member has to be changed there too.
struct KeyCase {
    const char* name;
    // The platform's first key for a standard command, `key` where it has
    // none or for a command that has no standard key.
    QKeySequence::StandardKey standard;
    QKeyCombination key;
    QAction* TMDIHost::*hostAction; // or
    QAction* EditMenu::*editAction; // or
    QAction* WindowMenu::*windowAction;
    // What must be in the history before the key is pressed. Undo and redo are disabled without
    // it, and a disabled action does not answer to its key.
    enum { Nothing, Undoable, Redoable } history;
    bool saveDialog; // answered with cancel
    bool openDialog;
    bool discardQuestion; // answered with cancel

    // Known only once the application runs.
    QKeySequence Sequence() const {
        // value(0) gives an empty sequence when the list is empty, where an index would be out of
        // range. The test then stops at its check for an empty key.
        return standard == QKeySequence::UnknownKey ? QKeySequence(key)
                                                    : StandardKeys(standard, {key}).value(0);
    }
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class StandardKey : public Editing, public ::testing::WithParamInterface<KeyCase> {};

// The keys reach their commands from the grid, each one alone (a key bound
// twice would reach none).
TEST_P(StandardKey, ReachesItsCommandFromTheGrid) {
    const KeyCase& c = GetParam();
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    // A second window, so that the command for the next window has one to go to. Opening it takes
    // the active place, which is why the first is activated again.
    NewWindow();
    host->MdiArea->setActiveSubWindow(table);
    host->activateWindow();
    // Qt delivers shortcuts only to the active window, so without this wait the key could be lost
    // and the test fail for no fault of the binding.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    SelectCell(*table, 1, colName);
    // Clears "Beta" to give undo something to do. For redo the same step is then taken back.
    if (c.history != KeyCase::Nothing)
        Edit().Loeschen->trigger();
    if (c.history == KeyCase::Redoable)
        Undo();
    // An empty optional is a dialog closed with cancel. The command still counts as triggered, and
    // no file is written or opened.
    if (c.saveDialog)
        dialogs.savePaths = {std::nullopt};
    if (c.openDialog)
        dialogs.openPaths = {std::nullopt};
    if (c.discardQuestion)
        dialogs.answers = {Answer::Cancel};

    // The window action is taken when the other two are null, so a case that sets none of the
    // three would go through a null member pointer.
    QAction* action = c.hostAction   ? host.get()->*c.hostAction
                      : c.editAction ? host->Bearbeiten->*c.editAction
                                     : host->FensterListe->*c.windowAction;
    const QKeySequence key = c.Sequence();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(action->shortcuts().contains(key)) << ToStd(key.toString());
    // Counts only what the key causes, since the setup above has already triggered some of the
    // same actions.
    QSignalSpy triggered(action, &QAction::triggered);
    table->StringGrid1->setFocus();
    QTest::keySequence(table->StringGrid1, key);
    EXPECT_EQ(triggered.count(), 1) << ToStd(key.toString());
}

// For commands whose standard key is expected on the platform, so that no fallback has to be
// named.
constexpr QKeyCombination NoKey{};

// The fallback comes last because few host commands need one. The history stays at Nothing, as
// these commands do not depend on it.
KeyCase HostKey(const char* name, QKeySequence::StandardKey key, QAction* TMDIHost::*action,
                bool saveDialog = false, bool openDialog = false, QKeyCombination fallback = {}) {
    return {name,       key,        fallback, action, nullptr, nullptr, KeyCase::Nothing,
            saveDialog, openDialog, false};
}
// The enum has no name, so its type is taken from one of its values.
KeyCase EditKey(const char* name, QKeySequence::StandardKey standard, QKeyCombination key,
                QAction* EditMenu::*action, decltype(KeyCase::Nothing) history = KeyCase::Nothing,
                bool discardQuestion = false) {
    return {name, standard, key, nullptr, action, nullptr, history, false, false, discardQuestion};
}
// UnknownKey makes Sequence() use the given key directly, since these keys are bound without a
// standard command.
KeyCase WindowKey(const char* name, QKeyCombination key, QAction* WindowMenu::*action) {
    return {name,   QKeySequence::UnknownKey, key,   nullptr, nullptr,
            action, KeyCase::Nothing,         false, false,   false};
}

// SaveAs and Quit have no standard key on some platforms, hence their fallbacks. Save expects no
// dialog because the window was opened from a file and has its path. F5 would replace the file's
// rows, so its question is answered with cancel. Two keys lead to the same command for clearing
// and for closing, and each is pressed in a case of its own.
INSTANTIATE_TEST_SUITE_P(
    Keys, StandardKey,
    ::testing::Values(
        HostKey("New", QKeySequence::New, &TMDIHost::New),
        HostKey("Open", QKeySequence::Open, &TMDIHost::Open, false, true),
        HostKey("Save", QKeySequence::Save, &TMDIHost::Save),
        HostKey("SaveAs", QKeySequence::SaveAs, &TMDIHost::Speichernunter1, true, false,
                Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        HostKey("Quit", QKeySequence::Quit, &TMDIHost::Quit, false, false, Qt::CTRL | Qt::Key_Q),
        EditKey("Undo", QKeySequence::Undo, NoKey, &EditMenu::Rueckgaengig, KeyCase::Undoable),
        EditKey("Redo", QKeySequence::Redo, NoKey, &EditMenu::Wiederherstellen, KeyCase::Redoable),
        EditKey("Cut", QKeySequence::Cut, NoKey, &EditMenu::Ausschneiden),
        EditKey("Copy", QKeySequence::Copy, NoKey, &EditMenu::Kopieren),
        EditKey("Paste", QKeySequence::Paste, NoKey, &EditMenu::Einfuegen),
        EditKey("Delete", QKeySequence::Delete, NoKey, &EditMenu::Loeschen),
        EditKey("Backspace", QKeySequence::UnknownKey, Qt::Key_Backspace, &EditMenu::Loeschen),
        EditKey("F5", QKeySequence::UnknownKey, Qt::Key_F5, &EditMenu::AutomatischeErstellung,
                KeyCase::Nothing, true),
        WindowKey("CtrlF4", Qt::CTRL | Qt::Key_F4, &WindowMenu::Schliessen),
        WindowKey("CtrlW", Qt::CTRL | Qt::Key_W, &WindowMenu::Schliessen),
        WindowKey("CtrlTab", Qt::CTRL | Qt::Key_Tab, &WindowMenu::NaechstesFenster)),
    [](const auto& info) { return std::string(info.param.name); });

// Inside an open cell editor, Delete and Backspace edit its text.
TEST_F(Editing, DeleteKeysBelongToAnOpenCellEditor) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    // The window has to be active so that the menu's shortcuts are live and compete with the
    // editor. Otherwise the keys would reach the editor in any case.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QLineEdit* editor =
        TypeIntoCell(*table->StringGrid1, 1, colType, QStringLiteral("Mond"), false);
    ASSERT_NE(editor, nullptr);
    QSignalSpy cleared(Edit().Loeschen, &QAction::triggered);
    // The cursor is at the end: Backspace makes "Mon", Home goes to the front, and Delete takes
    // the "M", which leaves "on".
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), QStringLiteral("on"));
    EXPECT_EQ(cleared.count(), 0);
}

} // namespace
} // namespace kelvoran

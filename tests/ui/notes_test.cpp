// The notes in the system window, through the real widgets: typing a note
// into the panel, undo and redo of what was typed, the panel following the
// grid's current row, notes moving with their rows and marked in the grid,
// the message about notes that lost their rows, the players' view, and the
// notes through the JSON export and import.
#include "document/system_document.h"
#include "storage/windows1252.h"
#include "tests/support/sheet_fixture.h"
#include "ui/edit_menu.h"
#include "ui/notes_panel.h"
#include "ui/system_map.h"
#include "ui_fixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUndoStack>

namespace kelvoran {
namespace {

using testing::SheetOf;

class Notes : public HostTest {
protected:
    // A window on a small system with the notes panel shown.
    TTable* WindowWithSystem() {
        host->New->trigger();
        TTable* table = host->ActiveTable();
        table->Document().SetSheet(SheetOf({"Z;;;Sonne-1;Sonne;Ha G", "5;;;Gasriese-1;Gasriese;gG",
                                            ";;180;Begleiter-1;Mond;4;keine;0%",
                                            "6;;;Planet-1;Planet;7;standard;40%;5;6;Hom"}));
        if (!host->Notizen->isChecked())
            host->Notizen->trigger();
        QCoreApplication::processEvents();
        return table;
    }

    template <typename T> static T* Part(TTable* table, const char* name) {
        T* part = table->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(part, nullptr) << name;
        return part;
    }

    // Clicks "Bearbeiten" of the row's note and types into it.
    static void TypeRowNote(TTable* table, const QString& text) {
        auto* edit = Part<QPushButton>(table, "ZeilennotizBearbeiten");
        auto* editor = Part<QPlainTextEdit>(table, "ZeilennotizText");
        if (!editor->isVisible())
            edit->click();
        ASSERT_TRUE(editor->isVisible());
        editor->moveCursor(QTextCursor::End);
        // A line break is the Return key.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);
            TypeText(editor, lines[i]);
        }
    }
};

TEST_F(Notes, TheViewMenuShowsThePanelInEveryWindowAndRemembersIt) {
    EXPECT_EQ(host->Notizen->text(), QStringLiteral("&Notizen"));
    EXPECT_EQ(host->Spieleransicht->text(), QStringLiteral("S&pieleransicht"));
    ASSERT_FALSE(host->Notizen->isChecked()) << "hidden at first";
    host->New->trigger();
    TTable* first = host->ActiveTable();
    host->New->trigger();
    TTable* second = host->ActiveTable();
    for (TTable* table : {first, second})
        EXPECT_FALSE(table->Notes->isVisibleTo(table));
    host->Notizen->trigger();
    host->Spieleransicht->trigger();
    for (TTable* table : {first, second}) {
        EXPECT_TRUE(table->Notes->isVisibleTo(table));
        EXPECT_TRUE(table->PlayersView());
    }
    // The next start shows the panel again, but the game master's view.
    TMDIHost again(dialogs);
    EXPECT_TRUE(again.Notizen->isChecked());
    EXPECT_FALSE(again.Spieleransicht->isChecked());
}

TEST_F(Notes, TypingIsOneUndoStepAndThePanelFollowsTheCurrentRow) {
    TTable* table = WindowWithSystem();
    SystemDocument& document = table->Document();
    auto* panel = Part<NotesPanel>(table, "Notizen");
    ASSERT_TRUE(panel->isVisible());
    auto* editor = Part<QPlainTextEdit>(table, "ZeilennotizText");
    auto* view = Part<QTextBrowser>(table, "ZeilennotizAnsicht");

    table->SelectRow(4);
    EXPECT_EQ(panel->Row(), 4);
    EXPECT_EQ(Part<QLabel>(table, "NotizZeile")->text(),
              QStringLiteral("Zeile 4 „Planet-1“ (Planet)"));
    const int steps = document.UndoStack().count();
    TypeRowNote(table, QStringLiteral("# Hafen\nÄrger im *Dock*"));
    EXPECT_EQ(document.Notes().Row(4).note.text, "# Hafen\nÄrger im *Dock*");
    EXPECT_TRUE(document.Notes().Row(4).note.hidden) << "the game master's unless marked";
    EXPECT_EQ(document.UndoStack().count(), steps + 1) << "one step for all the keys";
    EXPECT_TRUE(table->Modified());
    // Done: shown rendered, the Markdown marks gone.
    Part<QPushButton>(table, "ZeilennotizBearbeiten")->click();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Hafen\nÄrger im Dock"));

    // Another row shows its own (empty) note, and back.
    table->SelectRow(2);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    TypeRowNote(table, QStringLiteral("Riese"));
    EXPECT_EQ(document.UndoStack().count(), steps + 2) << "another note, another step";
    table->SelectRow(4);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("# Hafen\nÄrger im *Dock*"));

    host->Bearbeiten->Rueckgaengig->trigger();
    EXPECT_EQ(document.Notes().Row(2).note.text, "");
    EXPECT_EQ(host->Bearbeiten->Rueckgaengig->text(), QStringLiteral("&Rückgängig: Notiz"));
    host->Bearbeiten->Rueckgaengig->trigger();
    EXPECT_EQ(document.Notes().Row(4).note.text, "");
    EXPECT_TRUE(view->toPlainText().isEmpty()) << "the panel shows the undone note";
    EXPECT_FALSE(table->Modified());
    host->Bearbeiten->Wiederherstellen->trigger();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("# Hafen\nÄrger im *Dock*"));

    // The marks, each a step of its own.
    Part<QCheckBox>(table, "ZeilennotizSpielleitung")->click();
    EXPECT_FALSE(document.Notes().Row(4).note.hidden);
    Part<QCheckBox>(table, "ZeileSpielleitung")->click();
    EXPECT_TRUE(document.Notes().Row(4).hidden);
    Part<QCheckBox>(table, "SystemSpielleitung")->click();
    EXPECT_TRUE(document.Notes().SystemHidden());
    EXPECT_EQ(document.UndoStack().count(), steps + 4);
}

TEST_F(Notes, MoveWithInsertedAndRemovedRowsAndAreMarkedInTheGrid) {
    TTable* table = WindowWithSystem();
    SystemDocument& document = table->Document();
    SheetTableModel& model = table->Model();
    const auto marked = [&] {
        std::vector<int> rows; // sheet rows
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, 0).data(SheetTableModel::NoteMarkRole).toBool())
                rows.push_back(r + 1);
        return rows;
    };
    table->SelectRow(3);
    TypeRowNote(table, QStringLiteral("Mondbasis"));
    EXPECT_EQ(marked(), std::vector<int>{3});
    EXPECT_EQ(model.index(2, colName).data().toString(), QStringLiteral("Begleiter-1"))
        << "the cell's text stays";

    table->SelectRow(2);
    host->Bearbeiten->ZeileEinfuegen->trigger();
    EXPECT_EQ(document.Notes().Row(4).note.text, "Mondbasis");
    EXPECT_EQ(marked(), std::vector<int>{4});
    table->SelectRow(4);
    EXPECT_EQ(Part<QPlainTextEdit>(table, "ZeilennotizText")->toPlainText(),
              QStringLiteral("Mondbasis"));

    table->SelectRow(1);
    host->Bearbeiten->ZeileLoeschen->trigger();
    EXPECT_EQ(document.Notes().Row(3).note.text, "Mondbasis");
    EXPECT_EQ(marked(), std::vector<int>{3});
    // Its own row taken out, the note goes with it, and comes back with undo.
    table->SelectRow(3);
    host->Bearbeiten->ZeileLoeschen->trigger();
    EXPECT_TRUE(marked().empty());
    host->Bearbeiten->Rueckgaengig->trigger();
    EXPECT_EQ(marked(), std::vector<int>{3});

    // The map marks the body of a row with a note, and only that one.
    table->Map->resize(600, 200);
    const MapLayout& layout = table->Map->Layout();
    for (const MapSymbol& symbol : layout.symbols)
        EXPECT_EQ(symbol.noted, symbol.row == 3) << symbol.row;
}

TEST_F(Notes, TheColumnMenuMarksAColumnForTheGameMaster) {
    TTable* table = WindowWithSystem();
    QHeaderView* header = table->StringGrid1->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(colPopulation) + 2, header->height() / 2);
    emit header->customContextMenuRequested(at);
    ASSERT_EQ(table->MenuColumn(), colPopulation);
    EXPECT_FALSE(table->SpalteVerborgen->isChecked());
    table->SpalteVerborgen->trigger();
    table->ColumnMenu->close();
    EXPECT_TRUE(table->Document().Notes().ColumnHidden(colPopulation));
    emit header->customContextMenuRequested(at);
    EXPECT_TRUE(table->SpalteVerborgen->isChecked());
    table->ColumnMenu->close();
    host->Bearbeiten->Rueckgaengig->trigger();
    EXPECT_FALSE(table->Document().Notes().ColumnHidden(colPopulation));
}

TEST_F(Notes, NotesThatLostTheirRowsAreSaidOnceAndListed) {
    const QString path =
        WriteFile(QStringLiteral("ALPHA.KVX"), HeaderLine() + "1;L;;Planet-1;Planet;5\r\n");
    WriteFile(QStringLiteral("ALPHA.KVX.notizen"), QByteArrayLiteral("{ kaputt"));
    dialogs.openPaths = {path};
    dialogs.answers = {Answer::Ok};
    int windowsWhenShown = -1;
    dialogs.onMessage = [&](const ScriptedDialogs::Message&) {
        windowsWhenShown = host->TableCount();
    };
    host->Open->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1U);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(windowsWhenShown, 1) << "after the window opened";
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    auto* list = Part<QListWidget>(table, "NotizenOhneZeile");
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("kaputt")));
    EXPECT_TRUE(
        Part<QLabel>(table, "NotizHerkunft")->text().startsWith(QStringLiteral("Herkunft: ")));
    // Edited and deleted through the list, undoably.
    QListWidgetItem* item = list->item(0);
    item->setText(QStringLiteral("gerettet"));
    ASSERT_EQ(table->Document().Notes().Unplaced().size(), 1U);
    EXPECT_EQ(table->Document().Notes().Unplaced()[0].text, "gerettet");
    Part<QPushButton>(table, "NotizOhneZeileLoeschen")->click();
    EXPECT_TRUE(table->Document().Notes().Unplaced().empty());
    host->Bearbeiten->Rueckgaengig->trigger();
    ASSERT_EQ(table->Document().Notes().Unplaced().size(), 1U);
    EXPECT_EQ(table->Document().Notes().Unplaced()[0].text, "gerettet");
    EXPECT_GE(Part<NotesPanel>(table, "Notizen")
                  ->Tabs->indexOf(Part<NotesPanel>(table, "Notizen")->UnplacedPage),
              0);
    // Editing and the next window ask nothing more.
    host->New->trigger();
    EXPECT_EQ(dialogs.messages.size(), 1U);
}

// Outside the players' view the grid shows the game master what the players
// will not see: the cells of a hidden row or column in a muted colour, a
// hidden column's name in italics, each with the tooltip "Nur Spielleitung";
// the texts stay as they are, and the marks follow undo and the view.
TEST_F(Notes, TheGameMasterSeesHiddenRowsAndColumnsMarkedInTheGrid) {
    TTable* table = WindowWithSystem();
    SystemDocument& document = table->Document();
    SheetTableModel& model = table->Model();
    SheetView& grid = *table->StringGrid1;
    QHeaderView& header = *grid.horizontalHeader();
    table->resize(1400, 600);
    QCoreApplication::processEvents();
    const auto texts = [&] {
        QStringList all;
        for (int c = 0; c < ColumnCount; ++c) {
            all.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int r = 0; r < model.rowCount(); ++r)
                all.append(model.index(r, c).data().toString());
        }
        return all;
    };
    // Where each cell and column name is marked; rows are sheet rows.
    const auto expectMarks = [&](std::vector<int> hiddenRows, int hiddenColumn) {
        for (int c = 0; c < ColumnCount; ++c) {
            const bool column = c == hiddenColumn;
            EXPECT_EQ(model.headerData(c, Qt::Horizontal, SheetTableModel::HiddenMarkRole).toBool(),
                      column)
                << c;
            EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                      column ? QStringLiteral("Nur Spielleitung") : QString())
                << c;
            for (int r = 0; r < model.rowCount(); ++r) {
                const bool marked =
                    column || std::count(hiddenRows.begin(), hiddenRows.end(), r + 1);
                EXPECT_EQ(model.index(r, c).data(SheetTableModel::HiddenMarkRole).toBool(), marked)
                    << "row " << r + 1 << " column " << c;
                EXPECT_EQ(model.index(r, c).data(Qt::ToolTipRole).toString(),
                          marked ? QStringLiteral("Nur Spielleitung") : QString());
            }
        }
    };
    // The darkest ink of a cell: its text's colour, on the white base.
    const auto darkest = [&](int row, int column) {
        const QImage image =
            grid.viewport()->grab(grid.visualRect(model.index(row, column))).toImage();
        int least = 255;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                least = std::min(least, qGray(image.pixel(x, y)));
        return least;
    };
    const auto section = [&](int column) {
        return header
            .grab(QRect(header.sectionViewportPosition(column), 0, header.sectionSize(column),
                        header.height()))
            .toImage();
    };
    const QStringList before = texts();
    const int plainInk = darkest(1, colName);
    const QImage plainName = section(colPopulation);
    const QImage otherName = section(colName);
    ASSERT_LT(plainInk, 60) << "the name of row 2 is drawn in the text's colour";

    table->SelectRow(2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    Part<QCheckBox>(table, "ZeileSpielleitung")->click();
    ASSERT_TRUE(document.Notes().Row(2).hidden);
    document.SetColumnHidden(colPopulation, true, QStringLiteral("x"));
    // The views were told, so they paint the marks without a reset.
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant>& call) {
        return call.at(2).value<QList<int>>().contains(SheetTableModel::HiddenMarkRole);
    }));
    // The moon goes with its gas giant, for the players as here.
    expectMarks({2, 3}, colPopulation);
    EXPECT_EQ(texts(), before);
    // Muted, still readable; the selected row is moved off first, as its
    // highlight has a text colour of its own.
    grid.setCurrentIndex(model.index(0, 0));
    grid.clearSelection();
    const int mutedInk = darkest(1, colName);
    EXPECT_GT(mutedInk, plainInk + 40);
    EXPECT_LT(mutedInk, 200);
    EXPECT_NE(section(colPopulation), plainName) << "the hidden column's name is in italics";
    EXPECT_EQ(section(colName), otherName);

    // In the players' view the hidden ones are not shown, and nothing is
    // marked; back, the marks are there again.
    host->Spieleransicht->trigger();
    expectMarks({}, -1);
    host->Spieleransicht->trigger();
    expectMarks({2, 3}, colPopulation);
    // Undone, the marks go and the grid looks as before.
    host->Bearbeiten->Rueckgaengig->trigger();
    expectMarks({2, 3}, -1);
    host->Bearbeiten->Rueckgaengig->trigger();
    expectMarks({}, -1);
    EXPECT_EQ(darkest(1, colName), plainInk);
    EXPECT_EQ(section(colPopulation), plainName);
    // A hidden system: the players see none of its rows.
    document.SetSystemHidden(true, QStringLiteral("x"));
    expectMarks({1, 2, 3, 4}, -1);
}

TEST_F(Notes, ThePlayersViewHidesSecretsAndRefusesEdits) {
    TTable* table = WindowWithSystem();
    SystemDocument& document = table->Document();
    document.SetRowHidden(2, true, QStringLiteral("x")); // the gas giant, and its moon with it
    document.SetColumnHidden(colPopulation, true, QStringLiteral("x"));
    document.SetRowNote(1, Note{"Geheimnis der Sonne", true}, QStringLiteral("x"));
    document.SetRowNote(4, Note{"Offen über den Planeten", false}, QStringLiteral("x"));
    document.SetSystemNote(Note{"Systemgeheimnis", true}, QStringLiteral("x"));
    const SystemSheet sheetBefore = document.Sheet();
    const int steps = document.UndoStack().count();
    SheetView& grid = *table->StringGrid1;

    host->Spieleransicht->trigger();
    ASSERT_TRUE(table->PlayersView());
    for (int r = 0; r < table->Model().rowCount(); ++r)
        EXPECT_EQ(grid.isRowHidden(r), r == 1 || r == 2) << "sheet row " << r + 1;
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(grid.isColumnHidden(c), c == colPopulation) << c;
    // Only the note the players may read is marked.
    EXPECT_FALSE(table->Model().index(0, 0).data(SheetTableModel::NoteMarkRole).toBool());
    EXPECT_TRUE(table->Model().index(3, 0).data(SheetTableModel::NoteMarkRole).toBool());
    // The map leaves out the hidden body and what hangs under it.
    table->Map->resize(600, 200);
    std::vector<std::string> names;
    for (const MapSymbol& symbol : table->Map->Layout().symbols)
        if (symbol.body)
            names.emplace_back(symbol.body->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Sonne-1", "Planet-1"}));
    for (const MapSymbol& symbol : table->Map->Layout().symbols)
        EXPECT_EQ(symbol.noted, symbol.row == 2) << "the planet, row 2 of the players' map";
    // Clicks on the map still name the document's rows.
    const MapSymbol* planet = table->Map->Layout().SymbolOfRow(2);
    ASSERT_NE(planet, nullptr);
    QTest::mouseClick(table->Map, Qt::LeftButton, {},
                      QPointF(planet->shape.CentreX(), planet->shape.CentreY()).toPoint());
    EXPECT_EQ(grid.currentIndex().row(), 3);

    // Notes: the players' one shows, the secret ones do not.
    auto* rowView = Part<QTextBrowser>(table, "ZeilennotizAnsicht");
    EXPECT_EQ(rowView->toPlainText(), QStringLiteral("Offen über den Planeten"));
    table->SelectRow(1);
    EXPECT_TRUE(rowView->toPlainText().isEmpty());
    EXPECT_TRUE(Part<QTextBrowser>(table, "SystemnotizAnsicht")->toPlainText().isEmpty());
    EXPECT_FALSE(Part<QPushButton>(table, "ZeilennotizBearbeiten")->isVisible());
    EXPECT_FALSE(Part<QCheckBox>(table, "ZeileSpielleitung")->isVisible());

    // Nothing edits: typing, the edit commands, a click on the note.
    grid.setFocus();
    grid.setCurrentIndex(table->Model().index(0, colName));
    TypeText(&grid, QStringLiteral("X"));
    EXPECT_EQ(grid.Delegate()->OpenEditor(), nullptr);
    EXPECT_FALSE(table->Model().Type(table->Model().index(0, colName), QStringLiteral("Y"),
                                     QStringLiteral("Eingabe")));
    for (QAction* action :
         {host->Bearbeiten->Einfuegen, host->Bearbeiten->Loeschen, host->Bearbeiten->Ausschneiden,
          host->Bearbeiten->ZeileEinfuegen, host->Bearbeiten->ZeileLoeschen,
          host->Bearbeiten->Rueckgaengig, host->Bearbeiten->AutomatischeErstellung,
          host->Bearbeiten->SystemKopieren})
        EXPECT_FALSE(action->isEnabled()) << ToStd(action->text());
    EXPECT_FALSE(host->ButtonAuto->isEnabled());
    QTest::mouseClick(rowView->viewport(), Qt::LeftButton);
    EXPECT_FALSE(Part<QPlainTextEdit>(table, "ZeilennotizText")->isVisible());
    EXPECT_EQ(document.UndoStack().count(), steps);
    EXPECT_EQ(document.Sheet().RowCount(), sheetBefore.RowCount());

    // A hidden system shows the players none of its rows and notes.
    table->SelectRow(4);
    document.SetSystemHidden(true, QStringLiteral("x"));
    for (int r = 0; r + 1 < table->Model().rowCount(); ++r)
        EXPECT_TRUE(grid.isRowHidden(r)) << "sheet row " << r + 1;
    EXPECT_TRUE(table->Map->Layout().symbols.empty());
    EXPECT_TRUE(rowView->toPlainText().isEmpty());
    document.UndoStack().undo();
    EXPECT_FALSE(grid.isRowHidden(3));

    // A window opened in the view is in it too; leaving it shows everything.
    host->New->trigger();
    EXPECT_TRUE(host->ActiveTable()->PlayersView());
    host->Spieleransicht->trigger();
    EXPECT_FALSE(table->PlayersView());
    for (int r = 0; r < table->Model().rowCount(); ++r)
        EXPECT_FALSE(grid.isRowHidden(r)) << r;
    EXPECT_FALSE(grid.isColumnHidden(colPopulation));
    host->BringToFront(table);
    EXPECT_TRUE(host->Bearbeiten->Rueckgaengig->isEnabled());
}

TEST_F(Notes, TheJsonExportCarriesTheNotesBackIntoAWindow) {
    TTable* table = WindowWithSystem();
    SystemDocument& document = table->Document();
    document.SetRowNote(3, Note{"# Mond\n- kalt; still", false}, QStringLiteral("x"));
    document.SetRowHidden(2, true, QStringLiteral("x"));
    document.SetSystemNote(Note{"System", true}, QStringLiteral("x"));
    document.SetColumnHidden(colCrime, true, QStringLiteral("x"));
    const SystemNotes notes = document.Notes();
    const QString path = folder.filePath(QStringLiteral("ALPHA.json"));
    dialogs.exportPaths = {path};
    host->Exportieren->trigger();
    ASSERT_TRUE(QFile::exists(path));

    dialogs.openPaths = {path};
    host->Open->trigger();
    TTable* opened = host->ActiveTable();
    ASSERT_NE(opened, table);
    EXPECT_EQ(opened->Document().Notes(), notes);
    EXPECT_EQ(opened->Sheet().RowCount(), table->Sheet().RowCount());
    EXPECT_FALSE(opened->Modified());
    EXPECT_TRUE(opened->FileName().isEmpty()) << "saved as a system file, never over the JSON";
}

} // namespace
} // namespace kelvoran

// What the status bar says after a command or a refused text, Ctrl+Y, and
// the context menus of the grid's cells, the map's bodies and the seed.
#include "ui_fixture.h"

#include "generator/system_sheet.h"
#include "map/map_layout.h"
#include "ui/edit_menu.h"
#include "ui/system_map.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>

#include <string>

namespace kelvoran {
namespace {

// The clipboard belongs to the application and keeps its content from one step to the next, so
// each test that pastes sets the text first.
QClipboard& Clipboard() {
    return *QGuiApplication::clipboard();
}

// As the right button does it, at a point of the widget.
void RightClick(QWidget& widget, QPoint at) {
    // The event carries the point twice, in the widget's own coordinates and in those of the
    // screen, and both have to name the same spot. `sendEvent` delivers it before it returns and
    // leaves ownership here, so the event can live on the stack and callers can check the menu at
    // once. That works only for a menu that opens without blocking.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &event);
}

// Separators become "-", so that one list comparison checks the entries, their order and their
// grouping. The "&" of a mnemonic stays in the text and has to be part of what a test expects.
QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The open helpers put a path into the scripted dialogs and then trigger the host's real action,
// so a test takes the same way through the program as a user. Rows are counted in two ways here:
// model row 0 is the first data row, which is row 1 of the sheet, because the sheet counts its
// header as row 0.
class Feedback : public HostTest {
protected:
    EditMenu& Edit() const { return *host->Bearbeiten; }
    QString Message() const { return host->Statusbar->currentMessage(); }

    // A window read from a file whose first row has room for 8 more
    // characters: 230 in its last cell, its orbit and the separators.
    TTable* OpenFullRow() {
        dialogs.openPaths = {WriteFile(QStringLiteral("VOLL.KVX"), FullRow())};
        host->Open->trigger();
        TTable* table = host->ActiveTable();
        // A function that returns a value cannot use `ASSERT_NE`, so this only records the
        // failure. Callers have to assert the pointer themselves before they use it.
        EXPECT_NE(table, nullptr);
        return table;
    }
    // The orbit takes 1 character, the 15 separators 15 and the last cell 230, which makes 246. Of
    // the 254 allowed, 8 are left for the name. "Alpha" uses 5 of them, but a paste onto that cell
    // replaces it and so has all 8.
    static QByteArray FullRow() {
        return HeaderLine() + "1;;;Alpha;;;;;;;;;;;;" + QByteArray(230, 'x') + "\r\n";
    }

    TTable* OpenThreeRows() {
        dialogs.openPaths = {WriteFile(
            QStringLiteral("DREI.KVX"),
            HeaderLine() +
                "1;;;Alpha;;;;;;;;;;;;\r\n2;;;Beta;;;;;;;;;;;;\r\n3;;;Gamma;;;;;;;;;;;;\r\n")};
        host->Open->trigger();
        TTable* table = host->ActiveTable();
        EXPECT_NE(table, nullptr);
        return table;
    }

    static void SelectCell(TTable& table, int modelRow, int column) {
        table.StringGrid1->setCurrentIndex(table.Model().index(modelRow, column));
    }

    // Opens the grid's menu on a cell and returns it, or nothing.
    QMenu* CellMenuAt(TTable& table, int modelRow, int column) const {
        // `visualRect` answers in coordinates of the viewport, not of the whole view with its
        // headers, so the click has to go to the viewport too. The result depends on the menu's
        // visibility alone: a caller must hide the menu before the next call, or one left open
        // would pass for a new one.
        SheetView& grid = *table.StringGrid1;
        const QRect cell = grid.visualRect(grid.model()->index(modelRow, column));
        RightClick(*grid.viewport(), cell.center());
        return Edit().CellMenu->isVisible() ? Edit().CellMenu : nullptr;
    }
};

struct Refusal {
    const char* name;
    QString text;
    QString message;
};

void PrintTo(const Refusal& c, std::ostream* out) {
    *out << c.name;
}

// Feedback is already a gtest fixture, so the parameter comes in through `WithParamInterface`;
// `TestWithParam` would bring in a second `Test` base.
class RefusedText : public Feedback, public ::testing::WithParamInterface<Refusal> {};

// A refused text says why in the status bar, whether it comes into the cell
// itself (a paste onto the cell) or into its open editor.
TEST_P(RefusedText, SaysWhyInTheStatusBar) {
    TTable* table = OpenFullRow();
    ASSERT_NE(table, nullptr);
    // Opening the file leaves no message, so the one expected below can only come from the paste.
    EXPECT_EQ(Message(), QString());

    SelectCell(*table, 0, colName);
    Clipboard().setText(GetParam().text);
    Edit().Einfuegen->trigger();
    EXPECT_EQ(Message(), GetParam().message) << "pasted onto the cell";
    EXPECT_EQ(table->Sheet().CellText(colName, 1), "Alpha");

    // Both pastes give the same message. Without clearing it here, the check on the editor would
    // pass on the text left by the first paste.
    host->Statusbar->clearMessage();
    QLineEdit* editor = TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("Mo"), false);
    ASSERT_NE(editor, nullptr);
    Edit().Einfuegen->trigger();
    // A paste is refused as a whole: of "a;b" not even the "a" reaches the editor.
    EXPECT_EQ(editor->text(), QStringLiteral("Mo"));
    EXPECT_EQ(Message(), GetParam().message) << "pasted into the editor";
}

// "123456789" has 9 characters, one more than the name has room for: 246 + 9 = 255. In the editor
// it comes on top of "Mo", which makes 257. "Zeile 1\nZeile 2" with its 15 characters would be too
// long as well, yet the line break is the reason expected, so the order of the checks matters. The
// other texts fit the row and can be refused only for their characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedText,
    ::testing::Values(
        Refusal{"Separator", u"a;b"_qs, u"„;“ kann eine Systemdatei nicht speichern"_qs},
        Refusal{"LineBreak", u"Zeile 1\nZeile 2"_qs,
                u"Einen Zeilenumbruch kann eine Systemdatei nicht speichern"_qs},
        Refusal{"CarriageReturn", u"a\rb"_qs,
                u"Einen Zeilenumbruch kann eine Systemdatei nicht speichern"_qs},
        Refusal{"CtrlZ", u"x\x1Ay"_qs, u"Strg+Z kann eine Systemdatei nicht speichern"_qs},
        Refusal{"OutsideWindows1252", u"Ω"_qs,
                u"Zeichen außerhalb von Windows-1252 kann eine Systemdatei nicht speichern"_qs},
        Refusal{"RowOver254", u"123456789"_qs,
                u"Eine Zeile von mehr als 254 Zeichen kann eine Systemdatei nicht speichern"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// A keystroke the editor refuses says why as well.
TEST_F(Feedback, ARefusedKeystrokeSaysWhy) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    QLineEdit* editor = TypeIntoCell(*table->StringGrid1, 0, colType, QStringLiteral("a;"), false);
    ASSERT_NE(editor, nullptr);
    // Keystrokes are judged one by one, unlike a paste: the "a" stays and only the ";" is refused.
    EXPECT_EQ(editor->text(), QStringLiteral("a"));
    EXPECT_EQ(Message(), u"„;“ kann eine Systemdatei nicht speichern"_qs);
}

// The message goes after a few seconds, and the seed shows again.
TEST_F(Feedback, TheSeedComesBackAfterAMessage) {
    TTable* table = NewWindow();
    ASSERT_TRUE(table->GenerateSystem(42));
    EXPECT_EQ(host->Status->text(), QStringLiteral("Startwert: 42"));
    EXPECT_TRUE(host->Status->isVisible());

    Edit().SystemKopieren->trigger();
    EXPECT_EQ(Message(), QStringLiteral("System kopiert"));
    EXPECT_FALSE(host->Status->isVisible()) << "the message stands in its place";
    // The wait handles events, which the timer of the message needs in order to fire. It ends as
    // soon as the message is gone; the 10 seconds are only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Message().isEmpty(); }, 10000));
    EXPECT_TRUE(host->Status->isVisible());
    EXPECT_EQ(host->Status->text(), QStringLiteral("Startwert: 42"));
}

TEST_F(Feedback, SavingExportingAndCopyingSayWhatTheyDid) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    const QString saved = PathOf(QStringLiteral("NEU.KVX"));
    dialogs.savePaths = {saved};
    host->Speichernunter1->trigger();
    EXPECT_EQ(Message(), QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(saved));

    // Saving again gives the same text as "Speichern unter" did, so the old message has to go
    // first. Only one save path was scripted: this second save has to use the name the window took
    // over from the first.
    host->Statusbar->clearMessage();
    host->Save->trigger();
    EXPECT_EQ(Message(), QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(saved));

    const QString exported = PathOf(QStringLiteral("drei.json"));
    dialogs.exportPaths = {exported};
    host->Exportieren->trigger();
    EXPECT_EQ(Message(), QStringLiteral("Exportiert: ") + QDir::toNativeSeparators(exported));
    EXPECT_TRUE(QFile::exists(exported));

    const QString picture = PathOf(QStringLiteral("drei.png"));
    dialogs.mapPaths = {picture};
    host->KarteSpeichernUnter->trigger();
    EXPECT_EQ(Message(), QStringLiteral("Karte gespeichert: ") + QDir::toNativeSeparators(picture));

    SelectCell(*table, 1, colName);
    Edit().Kopieren->trigger();
    EXPECT_EQ(Message(), QStringLiteral("Zelle kopiert"));
    Edit().Ausschneiden->trigger();
    EXPECT_EQ(Message(), QStringLiteral("Zelle ausgeschnitten"));
    EXPECT_EQ(Clipboard().text(), QStringLiteral("Beta"));
    Edit().SystemKopieren->trigger();
    EXPECT_EQ(Message(), QStringLiteral("System kopiert"));

    // A cancelled dialog did nothing and says nothing.
    host->Statusbar->clearMessage();
    // An empty optional stands for a dialog the user cancelled. The status bar was cleared just
    // before, as "System kopiert" would otherwise still be there.
    dialogs.exportPaths = {std::nullopt};
    host->Exportieren->trigger();
    EXPECT_EQ(Message(), QString());
}

// The seed is copied from Bearbeiten and from its own menu in the status bar,
// and only where there is one.
TEST_F(Feedback, TheSeedIsCopiedFromTheMenuAndTheStatusBar) {
    EXPECT_FALSE(Edit().StartwertKopieren->isEnabled());
    TTable* table = NewWindow();
    EXPECT_FALSE(Edit().StartwertKopieren->isEnabled()) << "nothing rolled yet";
    RightClick(*host->Status, host->Status->rect().center());
    EXPECT_FALSE(host->StatusMenu->isVisible()) << "no seed to copy";

    // This is 2^64 - 1, the largest seed an unsigned 64-bit number can hold. Passed through a
    // signed type on its way to the text, it would come out as -1.
    ASSERT_TRUE(table->GenerateSystem(18446744073709551615ULL));
    ASSERT_TRUE(Edit().StartwertKopieren->isEnabled());
    // Emptying the clipboard makes sure that the text found below was put there by the command.
    Clipboard().clear();
    Edit().StartwertKopieren->trigger();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(Message(), QStringLiteral("Startwert kopiert: 18446744073709551615"));

    host->Statusbar->clearMessage();
    RightClick(*host->Status, host->Status->rect().center());
    ASSERT_TRUE(host->StatusMenu->isVisible());
    host->StatusMenu->hide();
    // Also while a message stands over the seed.
    Edit().SystemKopieren->trigger();
    ASSERT_FALSE(host->Status->isVisible());
    // The message hides the seed's label, so this click goes to the status bar itself, which has
    // to open the same menu.
    RightClick(*host->Statusbar, host->Statusbar->rect().center());
    ASSERT_TRUE(host->StatusMenu->isVisible());
    // The menu holds the very action of Bearbeiten, not a copy, so whether it is enabled and what
    // it does cannot differ between the two places.
    EXPECT_EQ(host->StatusMenu->actions(), QList<QAction*>{Edit().StartwertKopieren});
    EXPECT_EQ(Edit().StartwertKopieren->text(), QStringLiteral("S&tartwert kopieren"));
    host->StatusMenu->hide();

    // Another window without a roll has no seed to copy.
    NewWindow();
    EXPECT_FALSE(Edit().StartwertKopieren->isEnabled());
    EXPECT_EQ(host->Status->text(), QString());
}

TEST_F(Feedback, CtrlYRedoesAsTheRedoKeysDo) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    host->activateWindow();
    // Shortcuts of a window act only while it is active, so the key sent below would have no
    // effect before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    EXPECT_TRUE(Edit().Wiederherstellen->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Redo))
        EXPECT_TRUE(Edit().Wiederherstellen->shortcuts().contains(key)) << ToStd(key.toString());

    TypeIntoCell(*table->StringGrid1, 0, colType, QStringLiteral("Mond"), true);
    ExpectCellSoon(table->Sheet(), colType, 1, "Mond");
    Edit().Rueckgaengig->trigger();
    EXPECT_EQ(table->Sheet().CellText(colType, 1), "");

    // The key goes to the window rather than to a widget, so it has to find the action through
    // Qt's shortcut handling.
    QTest::keyClick(host->windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(table->Sheet().CellText(colType, 1), "Mond");
}

// The grid's menu holds Bearbeiten's own entries, which act on the clicked
// cell, of the clicked window, and are undone as from Bearbeiten.
TEST_F(Feedback, TheCellMenuActsOnTheClickedCell) {
    TTable* first = OpenThreeRows();
    ASSERT_NE(first, nullptr);
    // The new window becomes the active one, and the first keeps its current cell in row 0. The
    // right click on row 1 therefore has to change both the active window and the current cell
    // before an entry acts.
    TTable* other = NewWindow();
    ASSERT_EQ(host->ActiveTable(), other);
    SelectCell(*first, 0, colName);

    QMenu* menu = CellMenuAt(*first, 1, colName);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(*menu),
              (QStringList{u"&Ausschneiden"_qs, u"&Kopieren"_qs, u"&Einfügen"_qs, u"&Löschen"_qs,
                           u"-"_qs, u"&Zeile einfügen"_qs, u"Zeile l&öschen"_qs}));
    // The separator counts as an entry too: Einfügen is 2, Löschen 3, the separator 4 and Zeile
    // löschen 6.
    const QList<QAction*> entries = menu->actions();
    EXPECT_EQ(entries[0], Edit().Ausschneiden);
    EXPECT_EQ(entries[6], Edit().ZeileLoeschen);
    EXPECT_EQ(host->ActiveTable(), first) << "the clicked window acts";
    EXPECT_EQ(first->StringGrid1->currentIndex(), first->Model().index(1, colName));

    entries[3]->trigger(); // Löschen
    menu->hide();
    EXPECT_EQ(first->Sheet().CellText(colName, 2), "");
    EXPECT_EQ(first->Sheet().CellText(colName, 1), "Alpha");
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Löschen"));
    Edit().Rueckgaengig->trigger();
    EXPECT_EQ(first->Sheet().CellText(colName, 2), "Beta");

    // Model row 2 is Gamma. Deleting it takes the sheet from 5 rows to 4, and Beta stays in sheet
    // row 2.
    menu = CellMenuAt(*first, 2, colType);
    ASSERT_NE(menu, nullptr);
    menu->actions()[6]->trigger(); // Zeile löschen
    menu->hide();
    EXPECT_EQ(first->Sheet().RowCount(), 4) << "the header, two rows and the trailing row";
    EXPECT_EQ(first->Sheet().CellText(colName, 2), "Beta");

    menu = CellMenuAt(*first, 0, colName);
    ASSERT_NE(menu, nullptr);
    Clipboard().setText(QStringLiteral("Sonne"));
    menu->actions()[2]->trigger(); // Einfügen
    menu->hide();
    EXPECT_EQ(first->Sheet().CellText(colName, 1), "Sonne");
    EXPECT_EQ(other->Sheet().RowCount(), 2) << "the other window is untouched";
}

TEST_F(Feedback, TheCellMenuOpensOnCellsOnly) {
    TTable* table = OpenThreeRows();
    ASSERT_NE(table, nullptr);
    SheetView& grid = *table->StringGrid1;
    SelectCell(*table, 0, colName);
    // Below the last row.
    const QRect last = grid.visualRect(grid.model()->index(grid.model()->rowCount() - 1, 0));
    RightClick(*grid.viewport(), QPoint(last.center().x(), last.bottom() + 20));
    EXPECT_FALSE(Edit().CellMenu->isVisible());
    EXPECT_EQ(grid.currentIndex(), table->Model().index(0, colName));
}

// A body's menu makes its row the grid's current row and copies its name.
TEST_F(Feedback, TheBodyMenuSelectsTheRowAndCopiesTheName) {
    dialogs.openPaths = {WriteFile(QStringLiteral("SONNE.KVX"),
                                   HeaderLine() + "Z;;;Sonne-1;Sonne;Ha F;;;;;;;;;;\r\n"
                                                  "1;L;;Planet-1;Planet;3;keine;0%;;;;;;;;\r\n"
                                                  "2;L;;Gamma;Planet;5;standard;40%;;;;;;;;\r\n")};
    host->Open->trigger();
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    SystemMapView& map = *table->Map;
    SheetView& grid = *table->StringGrid1;
    SelectCell(*table, 0, colType);
    // The map counts rows as the sheet does: row 3 is Gamma, the third line after the header, and
    // the same body is row 2 in the grid's model.
    const MapSymbol* symbol = map.Layout().SymbolOfRow(3);
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(symbol->body, nullptr);
    const QPoint at(static_cast<int>(symbol->shape.CentreX()),
                    static_cast<int>(symbol->shape.CentreY()));

    RightClick(map, at);
    ASSERT_TRUE(map.BodyMenu->isVisible());
    EXPECT_EQ(Texts(*map.BodyMenu), (QStringList{u"&Zeile auswählen"_qs, u"&Namen kopieren"_qs}));
    EXPECT_EQ(map.MenuRow(), 3);
    map.NameKopieren->trigger();
    map.BodyMenu->hide();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("Gamma"));
    EXPECT_EQ(Message(), QStringLiteral("Name kopiert: Gamma"));
    EXPECT_EQ(grid.currentIndex().row(), 0) << "copying selects nothing";

    RightClick(map, at);
    ASSERT_TRUE(map.BodyMenu->isVisible());
    map.ZeileAuswaehlen->trigger();
    map.BodyMenu->hide();
    // Only the row follows the body. The column stays at `colType`, which was selected before the
    // click.
    EXPECT_EQ(grid.currentIndex(), table->Model().index(2, colType));

    // Beside every body there is no menu.
    RightClick(map, QPoint(map.width() - 2, map.height() - 2));
    EXPECT_FALSE(map.BodyMenu->isVisible());
}

} // namespace
} // namespace kelvoran

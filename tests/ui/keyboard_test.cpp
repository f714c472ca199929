// The keyboard stays with the window the user works in: Tab and Shift+Tab
// move between the cells of the grid, Alt and a menu's letter open the menu
// also from a cell editor, and no key from a cell editor ends the program
// without asking about unsaved windows. The keys go in through the main
// window's platform window, as the desktop delivers them, so that they reach
// whichever widget has the focus, and the shortcuts and menus see them.
#include "ui_fixture.h"

#include "ui/dialogs.h"
#include "ui/edit_menu.h"
#include "ui/system_map.h"

#include <QApplication>
#include <QWindow>

#include <string>
#include <vector>

namespace kelvoran {
namespace {

// Two data rows and the trailing row: 48 cells to walk.
QByteArray TwoRows(const QString& name) {
    return HeaderLine() + "1;;;" + name.toLatin1() + ";;;;;;;;;;;;\r\n2;;;" + name.toLatin1() +
           " II;;;;;;;;;;;;\r\n";
}

class Keyboard : public HostTest {
protected:
    // `count` windows read from files, the last one active and the main
    // window the active window of the desktop.
    std::vector<TTable*> OpenWindows(int count) {
        std::vector<TTable*> tables;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("SYS%1").arg(i);
            dialogs.openPaths = {WriteFile(name + QStringLiteral(".KVX"), TwoRows(name))};
            host->Open->trigger();
            tables.push_back(host->ActiveTable());
        }
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        return tables;
    }

    // Makes the window the active one with the focus in its grid, at a cell.
    void WorkIn(TTable& table, int modelRow, int column) const {
        host->BringToFront(&table);
        table.StringGrid1->setFocus();
        table.StringGrid1->setCurrentIndex(table.Model().index(modelRow, column));
    }

    QWindow* Desktop() const { return host->windowHandle(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(Desktop(), key, modifiers);
    }
    void Type(const std::string& text) const {
        for (const char c : text)
            QTest::keyClick(Desktop(), c);
    }

    // Whether the focus is in the window's grid (or in its cell editor).
    static bool FocusIn(const TTable& table) {
        const QWidget* focus =
            table.isActiveWindow() ? QApplication::focusWidget() : table.window()->focusWidget();
        return focus && (focus == table.StringGrid1 || table.StringGrid1->isAncestorOf(focus));
    }
};

enum class Arrangement { Maximised, Tiled, Cascaded };

struct WalkCase {
    const char* name;
    int windows;
    bool typed;
    Arrangement arrangement = Arrangement::Maximised;
    // The keys reach the main window while another window of the program is
    // the active one, as keys sent to a window directly do.
    bool inactive = false;
};

class TabWalk : public Keyboard, public ::testing::WithParamInterface<WalkCase> {};

// The cell after (row, column) in reading order, wrapping at the ends of the
// grid as at the ends of a row.
QModelIndex Neighbour(const QAbstractItemModel& model, const QModelIndex& at, bool forward) {
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    int position = at.row() * columns + at.column() + (forward ? 1 : -1);
    position = (position + rows * columns) % (rows * columns);
    return model.index(position / columns, position % columns);
}

// Every cell of every window, Tab forwards and Shift+Tab backwards, each key
// ending what was typed into the cell when the case types: the window stays
// the active one, the focus stays in its grid and the cell moves on by one.
TEST_P(TabWalk, KeepsTheWindowAndMovesToTheNextCell) {
    const WalkCase& c = GetParam();
    const std::vector<TTable*> tables = OpenWindows(c.windows);
    if (c.arrangement == Arrangement::Tiled)
        host->Nebeneinander1->trigger();
    if (c.arrangement == Arrangement::Cascaded)
        host->berlappend1->trigger();
    QWidget elsewhere;
    if (c.inactive) {
        elsewhere.show();
        elsewhere.activateWindow();
        if (!QTest::qWaitForWindowActive(&elsewhere))
            GTEST_SKIP() << "the desktop keeps the main window active";
    }
    std::vector<std::string> faults;
    int typedCount = 0;
    for (TTable* table : tables) {
        for (const bool forward : {true, false}) {
            const SheetTableModel& model = table->Model();
            // Start at the first or the last cell, and go once round and one
            // row further, over both ends of the grid.
            const int steps = model.rowCount() * ColumnCount + ColumnCount;
            WorkIn(*table, forward ? 0 : model.rowCount() - 1, forward ? 0 : ColumnCount - 1);
            for (int step = 0; step < steps && faults.size() < 10; ++step) {
                const QModelIndex from = table->StringGrid1->currentIndex();
                const std::string where =
                    ToStd(table->windowTitle()) + " row " + std::to_string(from.row()) +
                    " column " + std::to_string(from.column()) + (forward ? " Tab" : " Shift+Tab");
                const std::string text = "k" + std::to_string(++typedCount);
                if (c.typed)
                    Type(text);
                Press(forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
                // Text typed into the trailing row has added a row after it.
                const QModelIndex expected = Neighbour(model, from, forward);
                if (host->ActiveTable() != table)
                    faults.push_back(where + ": active window became " +
                                     (host->ActiveTable()
                                          ? ToStd(host->ActiveTable()->windowTitle())
                                          : std::string("none")));
                if (!FocusIn(*table))
                    faults.push_back(where + ": focus left the grid");
                if (table->StringGrid1->currentIndex() != expected)
                    faults.push_back(where + ": went to row " +
                                     std::to_string(table->StringGrid1->currentIndex().row()) +
                                     " column " +
                                     std::to_string(table->StringGrid1->currentIndex().column()));
                if (c.typed && table->Sheet().CellText(from.column(), from.row() + 1) != text)
                    faults.push_back(where + ": typed text not in the cell");
                if (faults.size() >= 10 || host->ActiveTable() != table)
                    break;
            }
            if (c.inactive) {
                host->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
                if (host->ActiveTable() != table)
                    faults.push_back(ToStd(table->windowTitle()) +
                                     ": other window after activation");
                if (!FocusIn(*table))
                    faults.push_back(ToStd(table->windowTitle()) +
                                     ": focus elsewhere after activation");
                elsewhere.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
            }
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TabWalk,
    ::testing::Values(WalkCase{"TwoWindows", 2, false}, WalkCase{"TwoWindowsTyped", 2, true},
                      WalkCase{"ThreeWindows", 3, false}, WalkCase{"ThreeWindowsTyped", 3, true},
                      WalkCase{"TiledTyped", 3, true, Arrangement::Tiled},
                      WalkCase{"CascadedTyped", 3, true, Arrangement::Cascaded},
                      WalkCase{"InactiveTyped", 3, true, Arrangement::Maximised, true},
                      WalkCase{"InactiveTiledTyped", 3, true, Arrangement::Tiled, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MenuCase {
    const char* name;
    Qt::Key letter;
    QMenu* TMDIHost::*menu;
};

class MenuLetter : public Keyboard, public ::testing::WithParamInterface<MenuCase> {
protected:
    QMenu* Menu() const {
        const MenuCase& c = GetParam();
        return c.menu ? host.get()->*c.menu : host->Bearbeiten;
    }
};

// With text typed into a cell, Alt and the letter open the menu, every time;
// Escape closes it and gives the keyboard back to the cell's editor, where
// the text is still, and Tab then writes it into the cell, in the same window.
TEST_P(MenuLetter, OpensItsMenuFromACellEditor) {
    const std::vector<TTable*> tables = OpenWindows(3);
    TTable* table = tables[1];
    host->BringToFront(table);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int row = attempt % 3;
        WorkIn(*table, row, colType);
        const std::string text = "Mond" + std::to_string(attempt);
        Type(text);
        ASSERT_NE(table->StringGrid1->Delegate()->OpenEditor(), nullptr);
        Press(GetParam().letter, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), Menu()) << "attempt " << attempt;
        for (int escapes = 0; escapes < 3 && !FocusIn(*table); ++escapes)
            Press(Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(FocusIn(*table)) << "attempt " << attempt;
        Press(Qt::Key_Tab);
        EXPECT_EQ(table->Sheet().CellText(colType, row + 1), text) << "attempt " << attempt;
        EXPECT_EQ(host->ActiveTable(), table);
        EXPECT_TRUE(FocusIn(*table));
        // Tab opened the next cell's editor.
        Press(Qt::Key_Escape);
    }
}

// Also right after a click on a cell, from the grid without an editor; and
// the keyboard comes back to the grid.
TEST_P(MenuLetter, OpensItsMenuAfterAClickOnACell) {
    const std::vector<TTable*> tables = OpenWindows(2);
    TTable* table = tables.front();
    host->BringToFront(table);
    SheetView& grid = *table->StringGrid1;
    const QModelIndex cell = table->Model().index(1, colName);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(cell).center());
    ASSERT_EQ(grid.currentIndex(), cell);
    Press(GetParam().letter, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), Menu());
    for (int escapes = 0; escapes < 3 && !FocusIn(*table); ++escapes)
        Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(FocusIn(*table));
    Press(Qt::Key_Tab);
    EXPECT_EQ(host->ActiveTable(), table);
    EXPECT_EQ(grid.currentIndex(), table->Model().index(1, colName + 1));
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuLetter,
                         ::testing::Values(MenuCase{"Projekt", Qt::Key_P, &TMDIHost::Projekt},
                                           MenuCase{"Bearbeiten", Qt::Key_B, nullptr},
                                           MenuCase{"Ansicht", Qt::Key_A, &TMDIHost::Ansicht}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AltCase {
    const char* name;
    // Pressed after text was typed into a cell; each alone, Alt with nothing.
    std::vector<QKeyCombination> keys;
};

class AltTap : public Keyboard, public ::testing::WithParamInterface<AltCase> {};

// A tap on Alt lends the keyboard to the menu bar. When the menu bar is done
// with it, it goes back to the cell's editor, with the text typed so far, and
// the next Tab ends the typing in the same window.
TEST_P(AltTap, GivesTheKeyboardBackToTheCell) {
    const std::vector<TTable*> tables = OpenWindows(3);
    TTable* table = tables[1];
    WorkIn(*table, 1, colType);
    Type("Eis");
    for (const QKeyCombination key : GetParam().keys)
        Press(key.key(), key.keyboardModifiers());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(FocusIn(*table));
    Type("berg");
    Press(Qt::Key_Tab);
    EXPECT_EQ(host->ActiveTable(), table);
    EXPECT_TRUE(FocusIn(*table));
    EXPECT_EQ(table->Sheet().CellText(colType, 2), "Eisberg");
    EXPECT_EQ(table->StringGrid1->currentIndex(), table->Model().index(1, colType + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AltTap,
    ::testing::Values(
        AltCase{"ThenEscape", {QKeyCombination(Qt::Key_Alt), QKeyCombination(Qt::Key_Escape)}},
        AltCase{"ThenAlt", {QKeyCombination(Qt::Key_Alt), QKeyCombination(Qt::Key_Alt)}},
        // The menu opened by its letter, closed again, and the menu bar left.
        AltCase{"ThenMenuAndBack",
                {QKeyCombination(Qt::Key_Alt), QKeyCombination(Qt::Key_P),
                 QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::Key_Escape)}},
        AltCase{"AltPAndBack",
                {Qt::ALT | Qt::Key_P, QKeyCombination(Qt::Key_Escape),
                 QKeyCombination(Qt::Key_Escape)}}),
    [](const auto& info) { return std::string(info.param.name); });

// A command chosen by the menu's letters from a cell's editor writes the
// text into the cell first; the keyboard then comes back to the grid.
TEST_F(Keyboard, MenuCommandFromAnEditorGivesTheKeyboardBackToTheGrid) {
    const std::vector<TTable*> tables = OpenWindows(3);
    TTable* table = tables[1];
    WorkIn(*table, 1, colType);
    Type("Eis");
    // Bearbeiten, System kopieren.
    Press(Qt::Key_B, Qt::AltModifier);
    Press(Qt::Key_S);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(table->Sheet().CellText(colType, 2), "Eis");
    EXPECT_TRUE(FocusIn(*table));
    Press(Qt::Key_Tab);
    EXPECT_EQ(host->ActiveTable(), table);
    EXPECT_EQ(table->StringGrid1->currentIndex(), table->Model().index(1, colType + 1));
}

// A tap on Alt lends the keyboard to the menu bar; a click on the map then
// writes the editor's text into its cell and closes the editor, so the menu
// bar, when done, has nothing to give the keyboard back to and keeps it.
// Tab and Shift+Tab from there go to the window the user works in, not along
// the main window's widgets to the first system window.
TEST_F(Keyboard, TabFromTheMenuBarGoesToTheWindowInUse) {
    const std::vector<TTable*> tables = OpenWindows(3);
    TTable* table = tables[1];
    for (const bool forward : {true, false}) {
        WorkIn(*table, 1, colType);
        Type(forward ? "Eis" : "Mond");
        Press(Qt::Key_Alt);
        emit table->Map->RowClicked(2);
        Press(Qt::Key_Escape);
        EXPECT_EQ(table->Sheet().CellText(colType, 2), forward ? "Eis" : "Mond");
        Press(forward ? Qt::Key_Tab : Qt::Key_Backtab,
              forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(host->ActiveTable(), table) << (forward ? "Tab" : "Shift+Tab");
        EXPECT_TRUE(FocusIn(*table)) << (forward ? "Tab" : "Shift+Tab");
    }
}

struct QuitCase {
    const char* name;
    // Pressed after text was typed into a cell of the second window.
    std::vector<QKeyCombination> keys;
};

class QuitFromEditor : public Keyboard, public ::testing::WithParamInterface<QuitCase> {};

// Two windows with typed, unsaved text; the second still has its editor
// open. Every way to quit asks about both, in turn, each in front; Cancel on
// the second keeps the program and both windows open.
TEST_P(QuitFromEditor, AsksAboutEveryUnsavedWindowFirst) {
    const std::vector<TTable*> tables = OpenWindows(2);
    WorkIn(*tables[0], 0, colType);
    Type("Eis");
    Press(Qt::Key_Return);
    WorkIn(*tables[1], 1, colType);
    Type("Wasser");
    ASSERT_NE(tables[1]->StringGrid1->Delegate()->OpenEditor(), nullptr);
    std::vector<const TTable*> inFront;
    dialogs.onMessage = [&](const ScriptedDialogs::Message&) {
        inFront.push_back(host->ActiveTable());
    };
    dialogs.answers = {Answer::No, Answer::Cancel};

    for (const QKeyCombination key : GetParam().keys)
        Press(key.key(), key.keyboardModifiers());

    EXPECT_EQ(dialogs.Texts(), (QStringList{SaveChangesQuestion(QStringLiteral("SYS1.KVX")),
                                            SaveChangesQuestion(QStringLiteral("SYS2.KVX"))}));
    EXPECT_EQ(inFront, (std::vector<const TTable*>{tables[0], tables[1]}));
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->TableCount(), 2);
    EXPECT_EQ(tables[1]->Sheet().CellText(colType, 2), "Wasser");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QuitFromEditor,
    ::testing::Values(QuitCase{"CtrlQ", {Qt::CTRL | Qt::Key_Q}},
                      // The menu's letters: Projekt, then Beenden.
                      QuitCase{"AltPThenB", {Qt::ALT | Qt::Key_P, QKeyCombination(Qt::Key_B)}},
                      // A tap on Alt, then the letters as if typed into the cell.
                      QuitCase{"AltThenPThenB",
                               {QKeyCombination(Qt::Key_Alt), QKeyCombination(Qt::Key_P),
                                QKeyCombination(Qt::Key_B)}},
                      // Up from the menu's first entry wraps round to its last, Beenden.
                      QuitCase{"AltPUpReturn",
                               {Qt::ALT | Qt::Key_P, QKeyCombination(Qt::Key_Up),
                                QKeyCombination(Qt::Key_Return)}}),
    [](const auto& info) { return std::string(info.param.name); });

// After a tap on Alt the editor stays open, also when the user goes on to
// another window from there: its text is the first window's only change.
// Quitting writes it into the cell and asks about that window.
TEST_F(Keyboard, QuitAsksAboutTextLeftInAnotherWindowsEditor) {
    const std::vector<TTable*> tables = OpenWindows(2);
    WorkIn(*tables[0], 0, colType);
    Type("Eis");
    Press(Qt::Key_Alt);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(host->ActiveTable(), tables[1]);
    EXPECT_TRUE(FocusIn(*tables[1]));
    std::vector<const TTable*> inFront;
    dialogs.onMessage = [&](const ScriptedDialogs::Message&) {
        inFront.push_back(host->ActiveTable());
    };
    dialogs.answers = {Answer::Cancel};
    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Texts(), QStringList{SaveChangesQuestion(QStringLiteral("SYS1.KVX"))});
    EXPECT_EQ(inFront, std::vector<const TTable*>{tables[0]});
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(tables[0]->Sheet().CellText(colType, 1), "Eis");
}

} // namespace
} // namespace kelvoran

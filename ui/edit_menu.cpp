/*
 * Builds the edit menu and the grid's cell menu from one set of actions and routes each click to
 * the active system window. Commands are small functions that take the window; they run through
 * one place that looks the window up and shows what they throw. The owner has to call Update
 * whenever the active window, its seed or the players' view changes, since that sets the enabled
 * states and picks the undo history. The undo group then reports changes within that history by
 * itself.
 */
#include "edit_menu.h"

#include "dialogs.h"
#include "document/system_document.h"
#include "sheet_editor.h"
#include "sheet_view.h"
#include "table.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoGroup>
#include <QUndoStack>

#include <optional>
#include <utility>

namespace kelvoran {

QList<QKeySequence> StandardKeys(QKeySequence::StandardKey command,
                                 std::initializer_list<QKeyCombination> keys) {
    // The platform's bindings come first, since Qt shows the first shortcut of a list in the menu;
    // an extra key is appended only where the platform does not have it already.
    QList<QKeySequence> all = QKeySequence::keyBindings(command);
    for (const QKeyCombination key : keys)
        if (!all.contains(QKeySequence(key)))
            all.append(QKeySequence(key));
    return all;
}

EditMenu::EditMenu(Dialogs& dialogs, std::function<TTable*()> activeTable, QWidget* parent)
    : QMenu(parent), dialogs_(dialogs), activeTable_(std::move(activeTable)),
      history_(new QUndoGroup(this)) {
    setTitle(QStringLiteral("&Bearbeiten"));
    // Turns a SheetEditor method into a command on a window. The editor is looked up at each run,
    // so nothing here holds on to the window of an earlier click.
    const auto editor = [](void (SheetEditor::*edit)()) {
        return [edit](TTable& table) { (table.Editor().*edit)(); };
    };
    // Without a system window, the other window's history is undone.
    const auto history = [this, editor](void (SheetEditor::*edit)(), bool undo) {
        // With a system window the undo goes through its SheetEditor, not straight to the stack;
        // the group is used directly only when there is no such window.
        return [this, run = editor(edit), undo] {
            if (activeTable_())
                Run(run);
            else if (undo)
                history_->undo();
            else
                history_->redo();
        };
    };
    // Undo and Redo get their texts from UpdateUndoTexts, and they stay out of `commands_` because
    // their state depends on the history as well.
    Rueckgaengig = addAction(QString());
    connect(Rueckgaengig, &QAction::triggered, this, history(&SheetEditor::Undo, true));
    Rueckgaengig->setShortcuts(QKeySequence::Undo);
    Wiederherstellen = addAction(QString());
    connect(Wiederherstellen, &QAction::triggered, this, history(&SheetEditor::Redo, false));
    // Ctrl+Y as well, the key that other desktops give Redo.
    Wiederherstellen->setShortcuts(StandardKeys(QKeySequence::Redo, {Qt::CTRL | Qt::Key_Y}));
    addSeparator();
    Ausschneiden = AddCommand(QStringLiteral("&Ausschneiden"), editor(&SheetEditor::Cut));
    Ausschneiden->setShortcuts(QKeySequence::Cut);
    Kopieren = AddCommand(QStringLiteral("&Kopieren"), editor(&SheetEditor::Copy));
    Kopieren->setShortcuts(QKeySequence::Copy);
    Einfuegen = AddCommand(QStringLiteral("&Einfügen"), editor(&SheetEditor::Paste));
    Einfuegen->setShortcuts(QKeySequence::Paste);
    Loeschen = AddCommand(QStringLiteral("&Löschen"), editor(&SheetEditor::Clear));
    // Backspace clears the cell as Delete does; inside a cell's editor both
    // keys are the editor's.
    QList<QKeySequence> clearKeys = QKeySequence::keyBindings(QKeySequence::Delete);
    clearKeys.append(QKeySequence(Qt::Key_Backspace));
    Loeschen->setShortcuts(clearKeys);
    addSeparator();
    SystemKopieren =
        AddCommand(QStringLiteral("&System kopieren"), editor(&SheetEditor::CopySystem));
    StartwertKopieren =
        AddCommand(QStringLiteral("S&tartwert kopieren"), [](TTable& table) { table.CopySeed(); });
    addSeparator();
    ZeileEinfuegen = AddCommand(QStringLiteral("&Zeile einfügen"), editor(&SheetEditor::InsertRow));
    ZeileLoeschen = AddCommand(QStringLiteral("Zeile l&öschen"), editor(&SheetEditor::DeleteRow));
    addSeparator();
    AutomatischeErstellung = AddCommand(QStringLiteral("A&utomatische Erstellung"),
                                        [](TTable& table) { table.GenerateSystem(); });
    AutomatischeErstellung->setShortcut(QKeySequence(Qt::Key_F5));
    ErstellenMitStartwert = addAction(QStringLiteral("Erstellen &mit Startwert..."));
    connect(ErstellenMitStartwert, &QAction::triggered, this,
            &EditMenu::ErstellenMitStartwertClick);
    // This action calls its own slot instead of going through AddCommand, so it has to be put in
    // the list by hand or Update would not enable and disable it.
    commands_.append(ErstellenMitStartwert);

    CellMenu = new QMenu(this);
    CellMenu->setObjectName(QStringLiteral("Zellenmenue"));
    CellMenu->addActions({Ausschneiden, Kopieren, Einfuegen, Loeschen});
    CellMenu->addSeparator();
    CellMenu->addActions({ZeileEinfuegen, ZeileLoeschen});

    connect(history_, &QUndoGroup::canUndoChanged, this, &EditMenu::UpdateUndoTexts);
    connect(history_, &QUndoGroup::canRedoChanged, this, &EditMenu::UpdateUndoTexts);
    connect(history_, &QUndoGroup::undoTextChanged, this, &EditMenu::UpdateUndoTexts);
    connect(history_, &QUndoGroup::redoTextChanged, this, &EditMenu::UpdateUndoTexts);
    // Starts with everything disabled, as no window is open yet. This does not call
    // `activeTable_`, which the owner may not be able to answer during construction.
    Update(nullptr);
}

QAction* EditMenu::AddCommand(const QString& text, const std::function<void(TTable&)>& command) {
    QAction* action = addAction(text);
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    commands_.append(action);
    return action;
}

// The window is looked up when the command runs, not when the menu was last updated. Without one
// the command is dropped silently.
void EditMenu::Run(const std::function<void(TTable&)>& command) {
    TTable* table = activeTable_();
    if (!table)
        return;
    try {
        command(*table);
    } catch (...) {
        ShowCurrentFailure(dialogs_);
    }
}

void EditMenu::ErstellenMitStartwertClick() {
    Run([this](TTable& table) {
        table.CommitOpenEditor();
        // The optional is tested, not the number, so a seed of 0 rolls like any other and only a
        // cancelled dialog does nothing.
        if (const std::optional<std::uint64_t> seed = dialogs_.AskSeed(table.Document().Seed()))
            table.GenerateSystem(*seed);
    });
}

void EditMenu::Update(TTable* active, QUndoStack* otherHistory) {
    active_ = active;
    // The players' view changes nothing: only copying what it shows of a
    // cell is left. "System kopieren" would copy the hidden rows as well,
    // and the seed would roll them again.
    const bool editable = active && !active->PlayersView();
    for (QAction* action : std::as_const(commands_))
        action->setEnabled(action == Kopieren ? active != nullptr : editable);
    // Comes after the loop, which has just set this action by `editable` alone; it needs a seed to
    // copy as well.
    StartwertKopieren->setEnabled(editable && active->Document().Seed().has_value());
    QUndoStack* stack = active ? &active->Document().UndoStack() : otherHistory;
    // A group accepts only a stack it knows as the active one. Adding a stack again changes
    // nothing, so this can run on every update.
    if (stack)
        history_->addStack(stack);
    history_->setActiveStack(stack);
    // Called directly because switching the players' view leaves the active stack as it is, and
    // then the group sends no signal.
    UpdateUndoTexts();
}

void EditMenu::ShowCellMenu(SheetView& grid, const QPoint& pos) {
    const QModelIndex cell = grid.indexAt(pos);
    if (!cell.isValid())
        return;
    // The menu's commands work on the current cell, so the clicked one has to become it before the
    // menu opens.
    grid.setCurrentIndex(cell);
    CellMenu->popup(grid.viewport()->mapToGlobal(pos));
}

void EditMenu::UpdateUndoTexts() {
    // "&Rückgängig: Eingabe" names what would be undone; alone when nothing is.
    const auto label = [](const QString& command, const QString& what) {
        return what.isEmpty() ? command : command + QStringLiteral(": ") + what;
    };
    Rueckgaengig->setText(label(QStringLiteral("&Rückgängig"), history_->undoText()));
    Wiederherstellen->setText(label(QStringLiteral("&Wiederherstellen"), history_->redoText()));
    // A sector window's history is undone as ever; a system window's not
    // in the players' view.
    const bool editable = !(active_ && active_->PlayersView());
    Rueckgaengig->setEnabled(editable && history_->canUndo());
    Wiederherstellen->setEnabled(editable && history_->canRedo());
}

} // namespace kelvoran

#pragma once

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <initializer_list>

class QPoint;
class QUndoGroup;
class QUndoStack;

namespace kelvoran {

class Dialogs;
class SheetView;
class TTable;

// The platform's keys for a standard command and these, each once: keys the
// program offers everywhere, also where the platform has none (plain X11 has
// no key for Save as).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey command,
                                 std::initializer_list<QKeyCombination> keys = {});

// "&Bearbeiten": undo and redo, the clipboard and clearing for the current
// cell, the whole system to the clipboard, rows in and out, and the rolls.
// Everything acts on the active system window and is disabled without one;
// undo and redo follow that window's own history and name what they would
// undo ("Rückgängig: Eingabe").
class EditMenu final : public QMenu {
    Q_OBJECT
public:
    EditMenu(Dialogs& dialogs, std::function<TTable*()> activeTable, QWidget* parent);

    QAction* Rueckgaengig;
    QAction* Wiederherstellen;
    QAction* Ausschneiden;
    QAction* Kopieren;
    QAction* Einfuegen;
    QAction* Loeschen;
    QAction* SystemKopieren;
    QAction* StartwertKopieren; // enabled while the active window shows a seed
    QAction* ZeileEinfuegen;
    QAction* ZeileLoeschen;
    QAction* AutomatischeErstellung;
    QAction* ErstellenMitStartwert;

    // The grid's menu on its cells: the clipboard, clearing and the rows, the
    // menu's own entries, so that they are enabled and undone alike.
    QMenu* CellMenu;

    // Follows the active system window, none when `active` is null. Another
    // window's history (a sector's) takes undo and redo while no system
    // window is active.
    void Update(TTable* active, QUndoStack* otherHistory = nullptr);
    // Opens CellMenu on the cell at `pos` of the grid's viewport, which
    // becomes the current cell; nothing off the cells.
    void ShowCellMenu(SheetView& grid, const QPoint& pos);

    void ErstellenMitStartwertClick();

private:
    QAction* AddCommand(const QString& text, const std::function<void(TTable&)>& command);
    void UpdateUndoTexts();
    // Whatever a command throws is shown in a "Fehler" dialog.
    void Run(const std::function<void(TTable&)>& command);

    Dialogs& dialogs_;
    std::function<TTable*()> activeTable_;
    QUndoGroup* history_;
    QList<QAction*> commands_;
    QPointer<TTable> active_; // the window the commands were last set for
};

} // namespace kelvoran

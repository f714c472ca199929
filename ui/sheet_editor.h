#pragma once

#include "generator/system_sheet.h"
#include "sheet_model.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QMimeData;
class QUndoStack;
class QWidget;

namespace kelvoran {

class SheetView;

// The sheet as a spreadsheet or a text takes it: the header row and the data
// rows, cells split by tabs, rows ended by line feeds. A tab or line break in
// a cell (a file may bring them) becomes a blank, so that every cell stays in
// its column.
QString SheetAsTabText(const SystemSheet& sheet);
// The same as an HTML table, the header row as table heads.
QString SheetAsHtml(const SystemSheet& sheet);
// Both, for the clipboard.
QMimeData* SheetAsMimeData(const SystemSheet& sheet);

// What "Einfügen" makes of the clipboard's text for one cell: a single line
// copied from a spreadsheet or a text brings its line end along, which is
// dropped; everything else stays for the cell's checks.
QString PastedCellText(QString text);

// The editing of one system window: every change of its sheet that the user
// makes goes through here onto the window's undo stack, so that it can be
// undone, and the stack's clean state is what the window counts as saved.
// The cell commands act on the grid's current cell; text still open in the
// cell's editor is committed first or, for the clipboard, edited there.
class SheetEditor final : public QObject {
    Q_OBJECT
public:
    SheetEditor(SheetTableModel& model, SheetView& view, QObject* parent);

    QUndoStack& Stack() const { return *stack_; }
    // Whether the sheet differs from what was last read or written.
    bool Modified() const;
    // The sheet was written: as it is now, it is saved.
    void MarkSaved();
    // A sheet read from a file has no history to go back to.
    void Forget();

    // The seed of the roll now shown, nothing when the sheet was not rolled.
    std::optional<std::uint64_t> Seed() const { return seed_; }
    // Shows a rolled system in place of the current one, undoably.
    void ShowRoll(SystemSheet rolled, std::uint64_t seed);

    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    // The whole sheet to the clipboard, as text and as a table.
    void CopySystem();
    // An empty row above the current one (above the trailing row when there
    // is no current cell); the current cell moves into it.
    void InsertRow();
    // Takes out the current row; the trailing empty row stays.
    void DeleteRow();

signals:
    void SeedChanged();

private:
    // Typing and the cell commands reach the sheet the same way, through the
    // model's checks; a refused text beeps there and changes nothing.
    bool WriteCurrentCell(const QString& text, const QString& name);
    void Typed(const CellChange& change);
    void ShowSeed(std::optional<std::uint64_t> seed);
    QWidget* OpenEditor() const;

    SheetTableModel& model_;
    SheetView& view_;
    QUndoStack* stack_;
    std::optional<std::uint64_t> seed_;
    QString typedName_;
};

} // namespace kelvoran

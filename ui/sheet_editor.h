#pragma once

#include "generator/system_sheet.h"
#include "sheet_model.h"

#include <QObject>
#include <QString>

class QMimeData;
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

// The editing of one system window: the commands of the Bearbeiten menu on
// the grid's current cell and row, each an undoable change of the window's
// document. Text still open in the cell's editor is committed first or, for
// the clipboard, edited there.
class SheetEditor final : public QObject {
    Q_OBJECT
public:
    SheetEditor(SheetTableModel& model, SheetView& view, QObject* parent);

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
    // What a clipboard command did, for the status bar.
    void Done(const QString& message);

private:
    // Typing and the cell commands reach the sheet the same way, through the
    // model's checks; a refused text beeps there and changes nothing.
    bool WriteCurrentCell(const QString& text, const QString& name);
    QWidget* OpenEditor() const;

    SheetTableModel& model_;
    SheetView& view_;
};

} // namespace kelvoran

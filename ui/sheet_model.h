#pragma once

#include "generator/system_sheet.h"
#include "sheet_rows.h"

#include <QAbstractTableModel>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// What setData changed: one cell's text before and after, in sheet rows, and
// whether the typed row was the trailing one, which made it a data row.
struct CellChange {
    int column = 0;
    int row = 0;
    std::string before;
    std::string after;
    bool rowAdded = false;
};

// Shows a SystemSheet to a QTableView. Row 0 of the sheet, the header row,
// is the horizontal header; model row r is sheet row r + 1, so the trailing
// empty row is the model's last row. The model holds its sheet: every change
// of the sheet goes through the model, which tells the views.
class SheetTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetTableModel(QObject* parent = nullptr);
    explicit SheetTableModel(SystemSheet sheet, QObject* parent = nullptr);

    const SystemSheet& Sheet() const { return sheet_; }

    // Puts another sheet in place of the shown one in one reset: for a sheet
    // read from a file, which has nothing in common with the shown one.
    void SetSheet(SystemSheet sheet);
    // Puts a freshly rolled sheet in place of the shown one, telling the views
    // only what changed (the rows added or dropped at the end, then one change
    // over the rows both have), so that they keep their scroll position and
    // current cell.
    void ShowRolledSheet(SystemSheet sheet);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes typed text into the sheet. Refuses, with a beep, what the system
    // file could not hold. Typing into the trailing empty row makes it a data
    // row, followed by a new empty row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The changes that undo and redo make, in sheet rows (1 is the first data
    // row), unchecked: they put back what was there or had passed setData.
    void WriteCell(int column, int row, std::string_view text);
    // See InsertSheetRows and RemoveSheetRows.
    void InsertRows(int at, std::span<const RowCells> rows);
    std::vector<RowCells> RemoveRows(int at, int count);

signals:
    // setData refused a text (after the beep).
    void TextRefused();
    // setData changed a cell: first what changed, then that it did.
    void CellTyped(const kelvoran::CellChange& change);
    void TextTyped();

private:
    SystemSheet sheet_;
};

} // namespace kelvoran

#pragma once

#include "generator/system_sheet.h"

#include <QAbstractTableModel>

#include <functional>

namespace kelvoran {

// Shows a SystemSheet to a QTableView. Row 0 of the sheet, the header row,
// is the horizontal header; model row r is sheet row r + 1, so the trailing
// empty row is the model's last row. The model owns nothing but a reference
// to the sheet and follows it as its observer.
class SheetTableModel final : public QAbstractTableModel, private SheetObserver {
    Q_OBJECT
public:
    explicit SheetTableModel(SystemSheet& sheet, QObject* parent = nullptr);
    ~SheetTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes typed text into the sheet. Refuses, with a beep, what the system
    // file could not hold. Typing counts as a change worth saving (Modified),
    // and typing into the trailing empty row makes it a data row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // For changes too large to follow cell by cell (reading a big file): the
    // sheet is changed without telling the view, which then starts afresh.
    void ChangeWholesale(const std::function<void()>& change);

signals:
    // setData refused a text (after the beep).
    void TextRefused();

public:
    // Called when generation asks to see its finished rows at once.
    std::function<void()> OnRepaintRequested;

private:
    void RowCountAboutToChange(int oldCount, int newCount) override;
    void RowCountChanged(int oldCount, int newCount) override;
    void CellChanged(int column, int row) override;
    void RepaintRequested() override;

    SystemSheet& sheet_;
    bool inserting_ = false;
    bool removing_ = false;
};

} // namespace kelvoran

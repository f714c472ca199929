#include "sheet_model.h"

#include "cell_text.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace kelvoran {

SheetTableModel::SheetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

SheetTableModel::SheetTableModel(SystemSheet sheet, QObject* parent)
    : QAbstractTableModel(parent), sheet_(std::move(sheet)) {}

void SheetTableModel::SetSheet(SystemSheet sheet) {
    beginResetModel();
    sheet_ = std::move(sheet);
    endResetModel();
}

void SheetTableModel::ShowRolledSheet(SystemSheet sheet) {
    // Sheet rows 1..count-1 are model rows 0..count-2.
    const int oldRows = rowCount();
    const int newRows = sheet.RowCount() - 1;
    // The rows only one of the two sheets has come and go at the end. Until
    // the change below, the rows both have still hold the old texts, as the
    // views were told.
    if (newRows < oldRows) {
        beginRemoveRows({}, newRows, oldRows - 1);
        sheet_.SetRowCount(newRows + 1);
        endRemoveRows();
    } else if (newRows > oldRows) {
        beginInsertRows({}, oldRows, newRows - 1);
        sheet_.SetRowCount(newRows + 1);
        std::array<std::string_view, ColumnCount> texts;
        for (int row = oldRows + 1; row <= newRows; ++row) {
            sheet.RowTexts(row, texts);
            sheet_.SetRowTexts(texts, row);
        }
        endInsertRows();
    }
    sheet_ = std::move(sheet);
    const int common = std::min(oldRows, newRows);
    emit dataChanged(index(0, 0), index(common - 1, ColumnCount - 1),
                     {Qt::DisplayRole, Qt::EditRole});
}

int SheetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : sheet_.RowCount() - 1;
}

int SheetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return DecodeCellText(sheet_.CellText(index.column(), index.row() + 1));
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return DecodeCellText(sheet_.CellText(section, 0));
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int column = index.column();
    const int row = index.row() + 1;
    const QString text = value.toString();
    const auto bytes = EncodeCellText(text);
    if (!bytes || CheckCellText(sheet_, column, row, text) != CellRefusal::None) {
        QApplication::beep();
        emit TextRefused();
        return false;
    }
    if (*bytes == sheet_.CellText(column, row))
        return true;
    CellChange change{column, row, std::string(sheet_.CellText(column, row)), *bytes, false};
    sheet_.SetCellText(*bytes, column, row);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // What is typed into the trailing empty row would be left out of the file:
    // the row becomes a data row and a new empty row follows.
    if (row == sheet_.RowCount() - 1 && !bytes->empty()) {
        const int added = rowCount();
        beginInsertRows({}, added, added);
        sheet_.SetRowCount(sheet_.RowCount() + 1);
        endInsertRows();
        change.rowAdded = true;
    }
    emit CellTyped(change);
    emit TextTyped();
    return true;
}

void SheetTableModel::WriteCell(int column, int row, std::string_view text) {
    const QModelIndex cell = index(row - 1, column);
    if (!cell.isValid())
        return;
    sheet_.SetCellText(text, column, row);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}

void SheetTableModel::InsertRows(int at, std::span<const RowCells> rows) {
    if (rows.empty() || at < 1 || at > sheet_.RowCount() - 1)
        return;
    const int first = at - 1;
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    InsertSheetRows(sheet_, at, rows);
    endInsertRows();
}

std::vector<RowCells> SheetTableModel::RemoveRows(int at, int count) {
    if (count <= 0 || at < 1 || at + count > sheet_.RowCount() - 1)
        return {};
    const int first = at - 1;
    beginRemoveRows({}, first, first + count - 1);
    std::vector<RowCells> removed = RemoveSheetRows(sheet_, at, count);
    endRemoveRows();
    return removed;
}

} // namespace kelvoran

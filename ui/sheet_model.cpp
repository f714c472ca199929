#include "sheet_model.h"

#include "cell_text.h"

#include <QApplication>

namespace kelvoran {

SheetTableModel::SheetTableModel(SystemSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent), sheet_(sheet) {
    sheet_.SetObserver(this);
}

SheetTableModel::~SheetTableModel() {
    if (sheet_.Observer() == this)
        sheet_.SetObserver(nullptr);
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
    sheet_.SetCellText(*bytes, column, row);
    sheet_.Modified = true;
    // What is typed into the trailing empty row would be left out of the file:
    // the row becomes a data row and a new empty row follows.
    if (row == sheet_.RowCount() - 1 && !bytes->empty()) {
        int cursor = row;
        sheet_.NextRow(cursor);
    }
    return true;
}

void SheetTableModel::ChangeWholesale(const std::function<void()>& change) {
    beginResetModel();
    sheet_.SetObserver(nullptr);
    struct Restore {
        SheetTableModel* model;
        ~Restore() {
            model->sheet_.SetObserver(model);
            model->endResetModel();
        }
    } restore{this};
    change();
}

void SheetTableModel::RowCountAboutToChange(int oldCount, int newCount) {
    // Sheet rows 1..count-1 are model rows 0..count-2.
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount - 1, newCount - 2);
        inserting_ = true;
    } else if (newCount < oldCount) {
        beginRemoveRows({}, newCount - 1, oldCount - 2);
        removing_ = true;
    }
}

void SheetTableModel::RowCountChanged(int, int) {
    if (inserting_) {
        inserting_ = false;
        endInsertRows();
    }
    if (removing_) {
        removing_ = false;
        endRemoveRows();
    }
}

void SheetTableModel::CellChanged(int column, int row) {
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    const QModelIndex changed = index(row - 1, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void SheetTableModel::RepaintRequested() {
    if (OnRepaintRequested)
        OnRepaintRequested();
}

} // namespace kelvoran

#include "sheet_model.h"

#include "cell_text.h"

#include <QApplication>

#include <algorithm>
#include <iterator>

#include <utility>

namespace kelvoran {

SheetTableModel::SheetTableModel(QObject* parent) : SheetTableModel(*new SystemDocument(), parent) {
    document_->setParent(this);
}

SheetTableModel::SheetTableModel(SystemSheet sheet, QObject* parent)
    : SheetTableModel(*new SystemDocument(std::move(sheet)), parent) {
    document_->setParent(this);
}

SheetTableModel::SheetTableModel(SystemDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(&document) {
    Observe();
}

// The document speaks in sheet rows; sheet row r is model row r - 1.
void SheetTableModel::Observe() {
    SystemDocument* document = document_;
    connect(document, &SystemDocument::RowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first - 1, last - 1); });
    connect(document, &SystemDocument::RowsInserted, this, [this] { endInsertRows(); });
    connect(document, &SystemDocument::RowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first - 1, last - 1); });
    connect(document, &SystemDocument::RowsRemoved, this, [this] { endRemoveRows(); });
    connect(document, &SystemDocument::AboutToReset, this, [this] { beginResetModel(); });
    connect(document, &SystemDocument::Reset, this, [this] { endResetModel(); });
    connect(document, &SystemDocument::CellsChanged, this,
            [this](int first, int last, int firstColumn, int lastColumn) {
                emit dataChanged(index(first - 1, firstColumn), index(last - 1, lastColumn),
                                 {Qt::DisplayRole, Qt::EditRole});
            });
    connect(document, &SystemDocument::NotesChanged, this, &SheetTableModel::UpdateNoteMarks);
    // Rows that come or go move the marks with them; the views move the rows.
    connect(document, &SystemDocument::RowsInserted, this, &SheetTableModel::UpdateNoteMarks);
    connect(document, &SystemDocument::RowsRemoved, this, &SheetTableModel::UpdateNoteMarks);
    connect(document, &SystemDocument::Reset, this, &SheetTableModel::UpdateNoteMarks);
    UpdateNoteMarks();
}

void SheetTableModel::SetPlayersView(bool on) {
    readOnly_ = on;
    UpdateNoteMarks();
}

void SheetTableModel::UpdateNoteMarks() {
    std::vector<int> marked;
    for (const SystemNotes::Entry& entry : document_->Notes().Rows())
        if (Marked(entry.notes.note))
            marked.push_back(entry.row);
    if (marked == markedRows_)
        return;
    // The rows marked before or now; a few, as notes go.
    std::vector<int> changed;
    std::set_symmetric_difference(marked.begin(), marked.end(), markedRows_.begin(),
                                  markedRows_.end(), std::back_inserter(changed));
    markedRows_ = std::move(marked);
    for (const int row : changed)
        if (row - 1 < rowCount())
            emit dataChanged(index(row - 1, 0), index(row - 1, ColumnCount - 1), {NoteMarkRole});
}

int SheetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Sheet().RowCount() - 1;
}

int SheetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == NoteMarkRole)
        return Marked(document_->Notes().Row(index.row() + 1).note);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return DecodeCellText(Sheet().CellText(index.column(), index.row() + 1));
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return DecodeCellText(Sheet().CellText(section, 0));
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (readOnly_)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    return role == Qt::EditRole && Type(index, value.toString(), QStringLiteral("Eingabe"));
}

bool SheetTableModel::Type(const QModelIndex& index, const QString& text, const QString& name) {
    if (readOnly_ ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int column = index.column();
    const int row = index.row() + 1;
    const auto bytes = EncodeCellText(text);
    CellRefusal why = CheckCellText(Sheet(), column, row, text);
    if (why == CellRefusal::None && !bytes)
        why = CellRefusal::NotEncodable;
    if (why != CellRefusal::None) {
        QApplication::beep();
        emit TextRefused(why);
        return false;
    }
    if (document_->TypeCell(column, row, *bytes, name))
        emit TextTyped();
    return true;
}

} // namespace kelvoran

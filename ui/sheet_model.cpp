/*
 * Presents a system document's sheet to Qt views as an editable table and marks what has notes or
 * is hidden from the players. Document signals are turned into the model's own row, reset and data
 * signals, with sheet row r as model row r - 1 because headerData serves the header.
 * UpdateNoteMarks keeps the last known marks, compares them with the notes after a change and
 * announces the differences. Edits go through Type, which checks the text and then hands it to the
 * document; cell texts are read from the document when asked.
 */
#include "sheet_model.h"

#include "cell_text.h"
#include "storage/players_view.h"

#include <QApplication>

#include <algorithm>
#include <iterator>

#include <utility>

namespace kelvoran {

// Creates its own document and becomes its parent, so that the document is deleted with the model.
SheetTableModel::SheetTableModel(QObject* parent) : SheetTableModel(*new SystemDocument(), parent) {
    document_->setParent(this);
}

SheetTableModel::SheetTableModel(SystemSheet sheet, QObject* parent)
    : SheetTableModel(*new SystemDocument(std::move(sheet)), parent) {
    document_->setParent(this);
}

// The document stays with its owner and must live as long as the model reads it.
SheetTableModel::SheetTableModel(SystemDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(&document) {
    Observe();
}

// The document speaks in sheet rows; sheet row r is model row r - 1.
void SheetTableModel::Observe() {
    SystemDocument* document = document_;
    // Qt wants the begin call before the rows change and the end call after, so the document's
    // signals come in such pairs; sheet rows 3 to 4 are announced as model rows 2 to 3.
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
    // Qt runs a signal's slots in the order they were connected, so the end call above has
    // finished before marks are compared and dataChanged goes out.
    connect(document, &SystemDocument::RowsRemoved, this, &SheetTableModel::UpdateNoteMarks);
    connect(document, &SystemDocument::Reset, this, &SheetTableModel::UpdateNoteMarks);
    connect(document, &SystemDocument::CellsChanged, this, &SheetTableModel::UpdateNoteMarks);
    UpdateNoteMarks();
}

void SheetTableModel::SetPlayersView(bool on) {
    // Set first, since UpdateNoteMarks reads it: turned on, it empties the hidden marks.
    readOnly_ = on;
    UpdateNoteMarks();
}

namespace {

// The rows in one of the two ascending lists and not in the other.
std::vector<int> ChangedRows(const std::vector<int>& before, const std::vector<int>& now) {
    // Rows 2 and 5 before, 2 and 7 now, give 5 and 7: one mark to take off, one to put on.
    std::vector<int> changed;
    std::set_symmetric_difference(before.begin(), before.end(), now.begin(), now.end(),
                                  std::back_inserter(changed));
    return changed;
}

} // namespace

void SheetTableModel::UpdateNoteMarks() {
    const SystemNotes& notes = document_->Notes();
    std::vector<int> marked;
    bool anyHidden = notes.SystemHidden();
    for (const SystemNotes::Entry& entry : notes.Rows()) {
        if (Marked(entry.notes.note))
            marked.push_back(entry.row);
        anyHidden = anyHidden || entry.notes.hidden;
    }
    // What the players do not see: a row marked, what hangs under it (a
    // hidden planet's moons), every row of a hidden system. Its cells tell
    // what hangs under what, so this follows typing too.
    std::vector<int> hidden;
    if (anyHidden && !readOnly_) {
        // PlayersRows gives the rows that stay visible, in ascending order as the walk needs, and
        // the gaps are collected, leaving out the header and the trailing row. With RowCount 7 and
        // rows 1 and 4 shown, 2, 3 and 5 are hidden.
        const std::vector<int> shown = PlayersRows(Sheet(), notes);
        auto next = shown.begin();
        for (int row = 1; row < Sheet().RowCount() - 1; ++row) {
            if (next != shown.end() && *next == row)
                ++next;
            else
                hidden.push_back(row);
        }
    }
    std::uint16_t columns = 0;
    // One bit for each column: columns 1 and 3 hidden give 10. The mask has 16 bits, so
    // ColumnCount must not pass 16.
    for (int c = 0; c < ColumnCount; ++c)
        if (!readOnly_ && document_->Notes().ColumnHidden(c))
            columns |= static_cast<std::uint16_t>(1U << c);
    // The rows marked before or now; a few, as notes go.
    const std::vector<int> changedNotes = ChangedRows(markedRows_, marked);
    const std::vector<int> changedHidden = ChangedRows(hiddenRows_, hidden);
    // A mask going from 10 to 2 leaves 8, so column 3 alone is announced.
    const std::uint16_t changedColumns = columns ^ hiddenColumns_;
    // Stored before anything is emitted, because a view may answer dataChanged by calling data at
    // once, which reads these fields.
    markedRows_ = std::move(marked);
    hiddenRows_ = std::move(hidden);
    hiddenColumns_ = columns;
    const auto tell = [this](const std::vector<int>& rows, int role) {
        // A row marked before may be gone after a removal, and has no index to announce.
        for (const int row : rows)
            if (row - 1 < rowCount())
                emit dataChanged(index(row - 1, 0), index(row - 1, ColumnCount - 1), {role});
    };
    tell(changedNotes, NoteMarkRole);
    tell(changedHidden, HiddenMarkRole);
    for (int c = 0; c < ColumnCount; ++c)
        if (changedColumns & (1U << c)) {
            if (rowCount() > 0)
                emit dataChanged(index(0, c), index(rowCount() - 1, c), {HiddenMarkRole});
            emit headerDataChanged(Qt::Horizontal, c, c);
        }
}

bool SheetTableModel::ColumnMarked(int column) const {
    return (hiddenColumns_ >> column) & 1U;
}

bool SheetTableModel::HiddenMarked(int sheetRow, int column) const {
    // A hidden column marks its cells in every row, the trailing one too; hiddenRows_ is
    // ascending, as binary_search needs.
    return ColumnMarked(column) ||
           std::binary_search(hiddenRows_.begin(), hiddenRows_.end(), sheetRow);
}

namespace {

QString HiddenMarkText() {
    return QStringLiteral("Nur Spielleitung");
}

} // namespace

int SheetTableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a table. A sheet of 6 rows shows 5, the trailing empty row among
    // them.
    return parent.isValid() ? 0 : Sheet().RowCount() - 1;
}

int SheetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    // Asked for every cell painted: most sheets have nothing hidden, and
    // the answer is there before the index is checked.
    if (role == HiddenMarkRole && hiddenRows_.empty() && hiddenColumns_ == 0)
        return false;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == NoteMarkRole)
        return Marked(document_->Notes().Row(index.row() + 1).note);
    if (role == HiddenMarkRole)
        return HiddenMarked(index.row() + 1, index.column());
    if (role == Qt::ToolTipRole)
        return HiddenMarked(index.row() + 1, index.column()) ? QVariant(HiddenMarkText())
                                                             : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return DecodeCellText(Sheet().CellText(index.column(), index.row() + 1));
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == HiddenMarkRole)
        return ColumnMarked(section);
    if (role == Qt::ToolTipRole)
        return ColumnMarked(section) ? QVariant(HiddenMarkText()) : QVariant();
    if (role != Qt::DisplayRole)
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
    // Checked here as well as in flags, since the edit commands call Type without asking flags.
    if (readOnly_ ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int column = index.column();
    const int row = index.row() + 1;
    const auto bytes = EncodeCellText(text);
    CellRefusal why = CheckCellText(Sheet(), column, row, text);
    // A refusal by CheckCellText comes before NotEncodable; once none is left, bytes holds a value
    // and may be dereferenced below.
    if (why == CellRefusal::None && !bytes)
        why = CellRefusal::NotEncodable;
    if (why != CellRefusal::None) {
        QApplication::beep();
        emit TextRefused(why);
        return false;
    }
    // TextTyped follows what TypeCell reports; the result is true in both cases, as the text was
    // accepted.
    if (document_->TypeCell(column, row, *bytes, name))
        emit TextTyped();
    return true;
}

} // namespace kelvoran

#include "sheet_view.h"

#include "cell_text.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QValidator>

namespace kelvoran {

namespace {

constexpr int RowHeight = 15;

// Accepts a text while it brings into the cell nothing the system file could
// not hold; QLineEdit then refuses the keystroke and reports inputRejected.
class CellValidator final : public QValidator {
public:
    CellValidator(const SystemSheet& sheet, int column, int row, QObject* parent)
        : QValidator(parent), sheet_(sheet), column_(column), row_(row) {}

    State validate(QString& input, int&) const override {
        return CheckCellText(sheet_, column_, row_, input) == CellRefusal::None ? Acceptable
                                                                                : Invalid;
    }

private:
    const SystemSheet& sheet_;
    int column_;
    int row_;
};

} // namespace

QFont GridFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    // The face's smallest size, 8 points at 96 dpi, which is what a cell
    // height of 8 pixels gave: small enough for a 15-pixel row.
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

CellDelegate::CellDelegate(const SystemSheet& sheet, QObject* parent)
    : QStyledItemDelegate(parent), sheet_(sheet) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(GridFont());
    // Row r of the model is row r + 1 of the sheet.
    editor->setValidator(new CellValidator(sheet_, index.column(), index.row() + 1, editor));
    connect(editor, &QLineEdit::inputRejected, editor, [] { QApplication::beep(); });
    openEditor_ = editor;
    return editor;
}

void CellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (openEditor_ == editor)
        openEditor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

SheetView::SheetView(const SystemSheet& sheet, QWidget* parent)
    : QTableView(parent), delegate_(new CellDelegate(sheet, this)) {
    setItemDelegate(delegate_);
    setFont(GridFont());
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragEnabled(false);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* columns = horizontalHeader();
    columns->setFont(GridFont());
    columns->setSectionsMovable(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header is row 0 of the grid and as high as the other rows.
    columns->setFixedHeight(RowHeight + 2);
}

void SheetView::CommitOpenEditor() {
    QWidget* editor = delegate_->OpenEditor();
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace kelvoran

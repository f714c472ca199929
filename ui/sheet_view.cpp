#include "sheet_view.h"

#include "cell_text.h"
#include "sheet_model.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHoverEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QValidator>

#include <algorithm>
#include <optional>
#include <vector>

namespace kelvoran {

namespace {

constexpr int RowHeight = 15;

// Accepts a text while it brings into the cell nothing the system file could
// not hold; QLineEdit then refuses the keystroke and reports inputRejected.
// The sheet is asked of the model at every check: the model may have been
// given another sheet since the editor opened.
class CellValidator final : public QValidator {
public:
    CellValidator(const QModelIndex& index, QObject* parent) : QValidator(parent), index_(index) {}

    State validate(QString& input, int&) const override {
        const auto* model = qobject_cast<const SheetTableModel*>(index_.model());
        // A cell that is gone takes the editor with it; setData checks again.
        if (!model || !index_.isValid())
            return Acceptable;
        // Row r of the model is row r + 1 of the sheet.
        return CheckCellText(model->Sheet(), index_.column(), index_.row() + 1, input) ==
                       CellRefusal::None
                   ? Acceptable
                   : Invalid;
    }

private:
    QPersistentModelIndex index_;
};

QPalette::ColorGroup ColorGroupOf(const QStyleOptionViewItem& option) {
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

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

CellDelegate::CellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const CellDelegate::LaidOutText& CellDelegate::LaidOut(const QString& text,
                                                       const QFont& font) const {
    if (font != textsFont_ || texts_.size() >= MaxCachedTexts) {
        texts_.clear();
        textsFont_ = font;
        lineHeight_ = QFontMetricsF(font).height();
    }
    auto found = texts_.constFind(text);
    if (found == texts_.constEnd()) {
        // A lone LF from a loaded file breaks the line, as in the standard
        // delegate.
        QString shown = text;
        const auto lines = shown.count(u'\n') + 1;
        shown.replace(u'\n', QChar::LineSeparator);
        QStaticText laidOut(shown);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font);
        // Cut to whole pixels, as Qt's item views do when they centre text.
        const qreal width = laidOut.size().width();
        found = texts_.insert(
            text, {laidOut, static_cast<int>(static_cast<qreal>(lines) * lineHeight_), width});
    }
    return *found;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QPalette::ColorGroup group = ColorGroupOf(option);
    const bool selected = option.state & QStyle::State_Selected;
    // Unselected cells show the viewport's base, which the view has painted.
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const LaidOutText& laidOut = LaidOut(text, option.font);
        // The standard delegate's margin: the focus frame's and one pixel.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QPoint at(option.rect.left() + margin,
                        option.rect.top() + (option.rect.height() - laidOut.height) / 2);
        // Most texts fit their cell and need no clip; the painter's state is
        // changed only where it differs, as saving it for every cell of a
        // page costs more than drawing the text.
        const bool fits = laidOut.height <= option.rect.height() &&
                          static_cast<qreal>(margin) + laidOut.width <= option.rect.width();
        if (!fits) {
            painter->save();
            painter->setClipRect(option.rect, Qt::IntersectClip);
        }
        if (painter->font() != option.font)
            painter->setFont(option.font);
        const QColor& color =
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        if (painter->pen().color() != color || painter->pen().style() != Qt::SolidLine)
            painter->setPen(color);
        painter->drawStaticText(at, laidOut.text);
        if (!fits)
            painter->restore();
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            option.palette.color(focusGroup, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(GridFont());
    editor->setValidator(new CellValidator(index, editor));
    connect(editor, &QLineEdit::inputRejected, editor, [] { QApplication::beep(); });
    openEditor_ = editor;
    return editor;
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
    // A tap on Alt lends the keyboard to the menu bar, which gives it back to
    // the widget it took it from when it is done. The editor stays open for
    // it, with its text: closed here, it could not take the keyboard back,
    // which would stay in the menu bar, where the letters typed next open
    // menus and choose their entries and the next Tab takes it on to the
    // first system window. A command chosen meanwhile commits the text first.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason)
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

void CellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (openEditor_ == editor)
        openEditor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

SheetView::SheetView(QWidget* parent) : QTableView(parent), delegate_(new CellDelegate(this)) {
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

// What every cell of one paint shares.
struct SheetView::CellPainting {
    QStyleOptionViewItem option; // the view's, given each cell's rect and state in turn
    QStyle::State state;         // of a cell that is neither selected nor current
    QPalette::ColorGroup group;  // the palette's colour group for such a cell
    const QStyle* style;
    QModelIndex current;
    bool focus; // the current cell shows its focus
    // Whether the style's row panel for such a cell paints nothing, asked of
    // the style once per paint, when the first such cell comes.
    std::optional<bool> plainPanelEmpty;
};

namespace {

// Whether the style paints nothing for a cell's row panel in this state.
// Asked by painting it once into a transparent picture of the cell's size.
bool RowPanelIsEmpty(const QStyle* style, QStyleOptionViewItem option, const QWidget* widget) {
    QImage picture(option.rect.size().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    option.rect.moveTo(0, 0);
    {
        QPainter painter(&picture);
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, widget);
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (std::any_of(line, line + picture.width(), [](QRgb pixel) { return pixel != 0; }))
            return false;
    }
    return true;
}

} // namespace

bool SheetView::PaintsItsOwnCells() const {
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    return isLeftToRight() && showGrid() && gridStyle() == Qt::SolidLine &&
           !alternatingRowColors() && state() != DraggingState && !rows->sectionsHidden() &&
           !columns->sectionsHidden() && !rows->sectionsMoved() && !columns->sectionsMoved();
}

// As QTableView paints a cell, but on the one option of the paint.
void SheetView::PaintCell(QPainter& painter, CellPainting& painting,
                          const QModelIndex& index) const {
    QStyleOptionViewItem& option = painting.option;
    option.state = painting.state;
    QPalette::ColorGroup group = painting.group;
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (index == hovered_)
        option.state |= QStyle::State_MouseOver;
    if (painting.state & QStyle::State_Enabled) {
        if (index.flags() & Qt::ItemIsEnabled) {
            group = QPalette::Normal;
        } else {
            option.state &= ~QStyle::State_Enabled;
            group = QPalette::Disabled;
        }
    }
    option.palette.setCurrentColorGroup(group);
    if (painting.focus && index == painting.current)
        option.state |= QStyle::State_HasFocus;

    const bool plain = option.state == painting.state && group == painting.group;
    if (plain && !painting.plainPanelEmpty)
        painting.plainPanelEmpty = RowPanelIsEmpty(painting.style, option, this);
    if (!plain || !*painting.plainPanelEmpty)
        painting.style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void SheetView::paintEvent(QPaintEvent* event) {
    if (!PaintsItsOwnCells()) {
        QTableView::paintEvent(event);
        return;
    }
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    const QAbstractItemModel* cells = model();
    QPainter painter(viewport());
    if (!cells || !itemDelegate() || rows->count() == 0 || columns->count() == 0)
        return;

    CellPainting painting;
    initViewItemOption(&painting.option);
    painting.state = painting.option.state;
    // Every cell is given a colour group; an enabled view's is Normal.
    painting.group = painting.state & QStyle::State_Enabled
                         ? QPalette::Normal
                         : painting.option.palette.currentColorGroup();
    painting.style = style();
    painting.current = currentIndex();
    painting.focus = (hasFocus() || viewport()->hasFocus()) && painting.current.isValid();

    const QColor gridColor = QColor::fromRgba(static_cast<QRgb>(
        painting.style->styleHint(QStyle::SH_Table_GridLineColor, &painting.option, this)));
    const QPen gridPen(gridColor, 1, Qt::SolidLine);
    const bool leftTopLines = painting.style->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines,
                                                        &painting.option, this) != 0;

    // The last pixel of the last column and of the last row.
    const int lastX = columns->length() - columns->offset() - 1;
    const int lastY = rows->length() - rows->offset() - 1;
    // A cell that reaches into several rectangles of the region is painted
    // once, in the first: the painter is clipped to the whole region, and a
    // text drawn twice would come out darker at its antialiased edges.
    const int firstRow = std::max(rows->visualIndexAt(0), 0);
    int lastRow = rows->visualIndexAt(viewport()->height());
    if (lastRow == -1)
        lastRow = rows->count() - 1;
    const int firstColumn = std::max(columns->visualIndexAt(0), 0);
    int lastColumn = columns->visualIndexAt(viewport()->width());
    if (lastColumn == -1)
        lastColumn = columns->count() - 1;
    const int columnsSeen = lastColumn - firstColumn + 1;
    std::vector<bool> painted(
        static_cast<std::size_t>(std::max(0, lastRow - firstRow + 1) * columnsSeen));

    for (QRect dirty : event->region()) {
        dirty.setRight(std::min(dirty.right(), lastX));
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (!dirty.isValid())
            continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        if (top == -1 || top > bottom)
            continue;

        // The cells, each one pixel narrower and lower than its section: the
        // grid line takes the last.
        for (int row = top; row <= bottom; ++row) {
            const int y = rows->sectionViewportPosition(row);
            const int height = rows->sectionSize(row) - 1;
            for (int column = left; column <= right; ++column) {
                const int bit = (row - firstRow) * columnsSeen + column - firstColumn;
                if (bit < 0 || bit >= static_cast<int>(painted.size()) ||
                    painted[static_cast<std::size_t>(bit)])
                    continue;
                painted[static_cast<std::size_t>(bit)] = true;
                const QModelIndex index = cells->index(row, column, rootIndex());
                if (!index.isValid())
                    continue;
                painting.option.rect = QRect(columns->sectionViewportPosition(column), y,
                                             columns->sectionSize(column) - 1, height);
                PaintCell(painter, painting, index);
            }
        }

        // The grid lines across the rectangle, as filled one-pixel rectangles:
        // the same pixels as QTableView's pen, in a fraction of the time. A
        // line of one pixel's length the pen draws elsewhere; that one is
        // left to the pen.
        const QPen before = painter.pen();
        painter.setPen(gridPen);
        for (int row = top; row <= bottom; ++row) {
            const int y = rows->sectionViewportPosition(row) + rows->sectionSize(row) - 1;
            if (dirty.width() > 1)
                painter.fillRect(QRect(dirty.left(), y, dirty.width(), 1), gridColor);
            else
                painter.drawLine(QLineF(dirty.left(), y, dirty.right(), y).translated(0.5, 0.5));
        }
        for (int column = left; column <= right; ++column) {
            const int x =
                columns->sectionViewportPosition(column) + columns->sectionSize(column) - 1;
            if (dirty.height() > 1)
                painter.fillRect(QRect(x, dirty.top(), 1, dirty.height()), gridColor);
            else
                painter.drawLine(QLineF(x, dirty.top(), x, dirty.bottom()).translated(0.5, 0.5));
        }
        // Some styles draw the lines at the top and left also where no
        // header is beside them.
        if (leftTopLines && columns->isHidden()) {
            const int y = rows->sectionViewportPosition(top);
            if (y == dirty.top())
                painter.drawLine(dirty.left(), y, dirty.right(), y);
        }
        if (leftTopLines && rows->isHidden()) {
            const int x = columns->sectionViewportPosition(left);
            if (x == dirty.left())
                painter.drawLine(x, dirty.top(), x, dirty.bottom());
        }
        painter.setPen(before);
    }
}

bool SheetView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        hovered_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        hovered_ = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void SheetView::CommitOpenEditor() {
    QWidget* editor = delegate_->OpenEditor();
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace kelvoran

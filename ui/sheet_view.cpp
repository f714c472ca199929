#include "sheet_view.h"

#include "cell_text.h"
#include "render/map_painter.h"
#include "sheet_model.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QValidator>

#include <algorithm>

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
        refusal_ = CheckCellText(model->Sheet(), index_.column(), index_.row() + 1, input);
        return refusal_ == CellRefusal::None ? Acceptable : Invalid;
    }

    // Why the last text checked was refused.
    CellRefusal Refusal() const { return refusal_; }

private:
    QPersistentModelIndex index_;
    mutable CellRefusal refusal_ = CellRefusal::None;
};

// The text of what the players will not see: between the text's colour and
// the background's, so it reads in light and dark palettes alike, less
// strongly than the rest.
QColor MutedColor(const QPalette& palette, QPalette::ColorGroup group) {
    const QColor text = palette.color(group, QPalette::Text);
    const QColor base = palette.color(group, QPalette::Base);
    const auto mix = [](int a, int b) { return (a * 11 + b * 9) / 20; };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
                  mix(text.blue(), base.blue()));
}

// The grid's header: a column marked "Nur Spielleitung" has its name in
// italics (its tooltip, from the model, says why).
class SheetHeader final : public QHeaderView {
public:
    explicit SheetHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        if (!model() || !model()
                             ->headerData(section, orientation(), SheetTableModel::HiddenMarkRole)
                             .toBool()) {
            QHeaderView::paintSection(painter, rect, section);
            return;
        }
        painter->save();
        QFont italic = font();
        italic.setItalic(true);
        painter->setFont(italic);
        QHeaderView::paintSection(painter, rect, section);
        painter->restore();
    }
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
        // A selected cell keeps the highlight's text, which the muted one
        // would not read on.
        const QColor color = selected ? option.palette.color(group, QPalette::HighlightedText)
                             : index.data(SheetTableModel::HiddenMarkRole).toBool()
                                 ? MutedColor(option.palette, group)
                                 : option.palette.color(group, QPalette::Text);
        if (painter->pen().color() != color || painter->pen().style() != Qt::SolidLine)
            painter->setPen(color);
        painter->drawStaticText(at, laidOut.text);
        if (!fits)
            painter->restore();
    }

    // A row with a note: a small triangle in the top left corner of its
    // first cell.
    if (index.column() == 0 && index.data(SheetTableModel::NoteMarkRole).toBool()) {
        const int side = std::max(4, option.rect.height() / 2);
        const QPoint corner = option.rect.topLeft();
        const QPoint triangle[] = {corner, corner + QPoint(side, 0), corner + QPoint(0, side)};
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(NoteMarkColor());
        painter->drawPolygon(triangle, 3);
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
    auto* validator = new CellValidator(index, editor);
    editor->setValidator(validator);
    // createEditor is const for Qt; telling why is no change of the delegate.
    auto* self = const_cast<CellDelegate*>(this);
    connect(editor, &QLineEdit::inputRejected, self, [self, validator] {
        QApplication::beep();
        emit self->TextRefused(validator->Refusal());
    });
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

    setHorizontalHeader(new SheetHeader(this));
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

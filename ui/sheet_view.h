#pragma once

#include "cell_text.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kelvoran {

// Paints the cells of the grid and opens their editor. A cell is painted as
// the standard delegate paints it (background, selection, focus), but its
// text is drawn from laid-out texts kept between paints, left-aligned,
// vertically centred and cut off at the cell's edge: scrolling through a
// large sheet then does no text layout for the texts seen before.
//
// The editor is a frameless line editor that refuses, with a beep, every
// keystroke or paste that the system file could not hold. The delegate knows
// its open editor so that the view can commit it on demand.
class CellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Past this many texts the kept layouts are dropped and gathered anew.
    static constexpr qsizetype MaxCachedTexts = 4096;

    explicit CellDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    QWidget* OpenEditor() const { return openEditor_; }
    // How many laid-out texts are kept.
    qsizetype CachedTexts() const { return texts_.size(); }

signals:
    // The open editor refused a keystroke or a paste (after the beep), and why.
    void TextRefused(kelvoran::CellRefusal why);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct LaidOutText {
        QStaticText text;
        int height; // of its lines without leading: what is centred in the cell
        qreal width;
    };
    const LaidOutText& LaidOut(const QString& text, const QFont& font) const;

    mutable QHash<QString, LaidOutText> texts_;
    mutable QFont textsFont_; // the font the kept texts were laid out in
    mutable qreal lineHeight_ = 0;
    mutable QPointer<QWidget> openEditor_;
};

// The grid of a system window: row 0 of the sheet as the header, no row
// numbers, 15-pixel rows, one cell selected at a time, edited by typing.
class SheetView final : public QTableView {
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent);

    // Text still open in a cell editor counts as typed: writes it into the
    // sheet and closes the editor. Does nothing when no editor is open.
    void CommitOpenEditor();
    CellDelegate* Delegate() const { return delegate_; }

private:
    CellDelegate* delegate_;
};

// The grid's font: MS Sans Serif, bold, or the desktop's sans-serif face.
QFont GridFont();

} // namespace kelvoran

#pragma once

#include "generator/system_sheet.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kelvoran {

// Opens a frameless line editor on a cell that refuses, with a beep, every
// keystroke or paste that the system file could not hold. Knows its open
// editor so that the view can commit it on demand.
class CellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(const SystemSheet& sheet, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    QWidget* OpenEditor() const { return openEditor_; }

private:
    const SystemSheet& sheet_;
    mutable QPointer<QWidget> openEditor_;
};

// The grid of a system window: row 0 of the sheet as the header, no row
// numbers, 15-pixel rows, one cell selected at a time, edited by typing.
class SheetView final : public QTableView {
    Q_OBJECT
public:
    SheetView(const SystemSheet& sheet, QWidget* parent);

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

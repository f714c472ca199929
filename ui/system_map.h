#pragma once

#include "generator/system_reading.h"
#include "map/map_layout.h"
#include "render/map_painter.h"

#include <QString>
#include <QWidget>

class QAction;
class QMenu;

#include <optional>
#include <utility>
#include <vector>

namespace kelvoran {

class SystemDocument;

// A row's values as a tooltip shows them: one line "Header: Wert" per cell
// that is not empty, in column order, the headers as the sheet's row 0 holds
// them (the program's own where that is empty).
QString RowToolTip(const CellRow& header, const CellRow& cells);

// The system map of a window, below its grid. Draws the reading of the
// window's document; reads and lays out again, before the next paint,
// whenever the sheet or the size changed, so an edit shows at once. Pointing at a
// symbol shows its row's values, clicking it reports its row.
class SystemMapView final : public QWidget {
    Q_OBJECT
public:
    // The sheet must outlive the view; SheetChanged tells it of changes.
    explicit SystemMapView(const SystemSheet& sheet, QWidget* parent = nullptr);
    // Follows every change of the document, which must outlive the view.
    explicit SystemMapView(const SystemDocument& document, QWidget* parent = nullptr);

    // The sheet changed: it is read again before the next paint.
    void SheetChanged();
    // The cells of sheet rows firstRow..lastRow changed, and nothing else.
    // Typing into a cell of a large sheet then reads just its row again,
    // where that gives what reading the whole sheet would.
    void CellsChanged(int firstRow, int lastRow);
    // The players' view: the map drawn from the players' sheet, without the
    // rows hidden from them and what hangs under those. Rows it reports and
    // is given stay the document's. Only for a view on a document.
    void SetPlayersView(bool on);
    // Marks the body of a sheet row (0 for none).
    void SetHighlightedRow(int row);
    int HighlightedRow() const { return highlighted_; }

    // Up to date with the sheet and the view's size.
    const SystemReading& Reading();
    const MapLayout& Layout();
    // The tooltip at a point of the view: a symbol's row, elsewhere the
    // map's note where the map has no room for it; empty otherwise.
    QString ToolTipAt(QPoint point);
    // The note the map has no room for, as the status bar shows it while
    // the pointer is on the map; empty where the map shows it or has none.
    QString NoteOutside();
    // What the map shows instead of the system when reading or laying it out
    // ran out of memory ("Karte zu gro\u00df f\u00fcr den Arbeitsspeicher."); empty
    // otherwise. Until the sheet or the size changes the map is not tried
    // again, and meanwhile it has no symbols.
    const QString& PaintFailure() const { return paintFailure_; }

    // The menu a body's symbol opens with the right button: its row made the
    // grid's current row, its name to the clipboard.
    QMenu* BodyMenu;
    QAction* ZeileAuswaehlen;
    QAction* NameKopieren;
    // The sheet row the menu was opened on, 0 before it was.
    int MenuRow() const { return menuRow_; }

    QSize sizeHint() const override { return {400, 150}; }
    QSize minimumSizeHint() const override { return {60, 40}; }

signals:
    // A symbol was clicked: the row it stands for.
    void RowClicked(int row);
    // The note the map has no room for changed (empty: there is none now).
    void NoteOutsideChanged(const QString& note);
    // What a command of the body menu did, for the status bar.
    void StatusMessage(const QString& message);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The sheet the map is drawn from: the document's, or the players' one.
    const SystemSheet& Shown() const { return playersSheet_ ? *playersSheet_ : sheet_; }
    // A row of the document as a row of the shown sheet, and back (0 for
    // none).
    int ShownRow(int row) const;
    int DocumentRow(int row) const;
    // The symbols whose rows have notes the map may show.
    void MarkNotes(MapLayout& layout) const;

    const SystemSheet& sheet_;
    const SystemDocument* document_ = nullptr;
    std::optional<SystemSheet> playersSheet_;
    std::vector<int> playersRows_; // the document's row of each players' row
    bool notesOnly_ = false;       // a change of notes and nothing else
    const FontTextMetrics metrics_;
    std::optional<SystemReading> reading_;
    std::optional<MapLayout> layout_;
    QString paintFailure_;
    const MapLayout noLayout_; // the layout of a map that ran out of memory
    int highlighted_ = 0;
    QString noteOutside_;
    // What the document changed since its last Changed(): the rows whose
    // cells changed, and whether nothing else did.
    std::optional<std::pair<int, int>> changedRows_;
    bool cellsOnly_ = true;
    int menuRow_ = 0;
    QString menuName_; // the body's name when its menu opened

    void TellStatusBar(const QString& text);
    // Forgets the reading and the layout, and whether they ran out of memory.
    void Forget();
    // Gives back what the map holds and notes that it did not fit.
    void RanOutOfMemory();
};

} // namespace kelvoran

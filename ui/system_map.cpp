#include "system_map.h"

#include "document/system_document.h"
#include "storage/players_view.h"
#include "storage/windows1252.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStatusTipEvent>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <new>

namespace kelvoran {

QString RowToolTip(const CellRow& header, const CellRow& cells) {
    QStringList lines;
    for (int c = 0; c < ColumnCount; ++c) {
        const std::string_view value = cells.Cell(c);
        if (value.empty())
            continue;
        const std::string_view name =
            header.Cell(c).empty() ? HeaderTexts[static_cast<std::size_t>(c)] : header.Cell(c);
        lines.append(DecodeWindows1252(name) + QStringLiteral(": ") + DecodeWindows1252(value));
    }
    return lines.join(u'\n');
}

SystemMapView::SystemMapView(const SystemSheet& sheet, QWidget* parent)
    : QWidget(parent), sheet_(sheet), metrics_(MapFont()) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Systemkarte"));

    BodyMenu = new QMenu(this);
    BodyMenu->setObjectName(QStringLiteral("Koerpermenue"));
    ZeileAuswaehlen = BodyMenu->addAction(QStringLiteral("&Zeile auswählen"));
    NameKopieren = BodyMenu->addAction(QStringLiteral("&Namen kopieren"));
    connect(ZeileAuswaehlen, &QAction::triggered, this, [this] {
        if (menuRow_ > 0)
            emit RowClicked(menuRow_);
    });
    connect(NameKopieren, &QAction::triggered, this, [this] {
        QGuiApplication::clipboard()->setText(menuName_);
        emit StatusMessage(QStringLiteral("Name kopiert: ") + menuName_);
    });
}

SystemMapView::SystemMapView(const SystemDocument& document, QWidget* parent)
    : SystemMapView(document.Sheet(), parent) {
    document_ = &document;
    // Notes alone change only the marks, except in the players' view,
    // where they hide rows.
    connect(&document, &SystemDocument::NotesChanged, this, [this] { notesOnly_ = true; });
    // Changed() ends every change; what came before it says whether only
    // cells changed, so that a typed cell reads just its rows again. Any
    // other kind of change, one that is to come included, reads everything.
    connect(&document, &SystemDocument::CellsChanged, this, [this](int first, int last, int, int) {
        if (!cellsOnly_)
            return;
        changedRows_ = changedRows_ ? std::pair{std::min(changedRows_->first, first),
                                                std::max(changedRows_->second, last)}
                                    : std::pair{first, last};
    });
    for (const auto signal :
         {&SystemDocument::RowsAboutToBeInserted, &SystemDocument::RowsAboutToBeRemoved})
        connect(&document, signal, this, [this] { cellsOnly_ = false; });
    connect(&document, &SystemDocument::AboutToReset, this, [this] { cellsOnly_ = false; });
    connect(&document, &SystemDocument::Changed, this, [this] {
        if (cellsOnly_ && changedRows_)
            CellsChanged(changedRows_->first, changedRows_->second);
        else if (cellsOnly_ && notesOnly_ && !playersSheet_ && layout_) {
            MarkNotes(*layout_);
            update();
        } else
            SheetChanged();
        changedRows_.reset();
        cellsOnly_ = true;
        notesOnly_ = false;
    });
}

void SystemMapView::SetPlayersView(bool on) {
    if (!document_ || on == playersSheet_.has_value())
        return;
    if (on)
        playersSheet_.emplace();
    else
        playersSheet_.reset();
    SheetChanged();
}

void SystemMapView::Forget() {
    reading_.reset();
    layout_.reset();
    paintFailure_.clear();
}

void SystemMapView::RanOutOfMemory() {
    Forget();
    paintFailure_ = QStringLiteral("Karte zu gro\u00df f\u00fcr den Arbeitsspeicher.");
}

void SystemMapView::SheetChanged() {
    Forget();
    if (playersSheet_) {
        PlayersSystem players = ForPlayers(document_->Sheet(), document_->Notes());
        playersSheet_ = std::move(players.sheet);
        playersRows_ = std::move(players.sourceRows);
    }
    update();
}

int SystemMapView::ShownRow(int row) const {
    if (!playersSheet_ || row <= 0)
        return row;
    const auto found = std::lower_bound(playersRows_.begin(), playersRows_.end(), row);
    return found != playersRows_.end() && *found == row
               ? static_cast<int>(found - playersRows_.begin()) + 1
               : 0;
}

int SystemMapView::DocumentRow(int row) const {
    if (!playersSheet_ || row <= 0)
        return row;
    return row <= static_cast<int>(playersRows_.size())
               ? playersRows_[static_cast<std::size_t>(row - 1)]
               : 0;
}

void SystemMapView::MarkNotes(MapLayout& layout) const {
    if (!document_)
        return;
    const SystemNotes& notes = document_->Notes();
    for (MapSymbol& symbol : layout.symbols) {
        const Note& note = notes.Row(DocumentRow(symbol.row)).note;
        // The players see the mark of a note they may read.
        symbol.noted = !note.text.empty() && !(playersSheet_ && note.hidden);
    }
}

void SystemMapView::CellsChanged(int firstRow, int lastRow) {
    if (playersSheet_ || !paintFailure_.isEmpty() || !reading_) {
        SheetChanged();
        return;
    }
    bool readAgain = false;
    try {
        readAgain = ReadRowsAgain(*reading_, sheet_, firstRow, lastRow);
    } catch (const std::bad_alloc&) {
        // Half read again; the next paint reads it all.
    }
    if (!readAgain) {
        SheetChanged();
        return;
    }
    layout_.reset();
    update();
}

void SystemMapView::SetHighlightedRow(int row) {
    if (row == highlighted_)
        return;
    const int before = ShownRow(highlighted_);
    highlighted_ = row;
    row = ShownRow(row);
    // Without a layout the whole map is repainted anyway. With one, only the
    // marks move: paging through a large sheet, whose rows are mostly not on
    // the map, then repaints none of it.
    if (!layout_) {
        update();
        return;
    }
    update(QRegion(HighlightBounds(*layout_, before)) + HighlightBounds(*layout_, row));
}

const SystemReading& SystemMapView::Reading() {
    if (!reading_)
        reading_ = ReadSystem(Shown());
    return *reading_;
}

const MapLayout& SystemMapView::Layout() {
    if (!paintFailure_.isEmpty())
        return noLayout_;
    // A hidden view learns of its new size only when it is shown again.
    if (!layout_ || layout_->width != width() || layout_->height != height()) {
        layout_.reset();
        try {
            layout_ = LayoutSystemMap(Reading(), metrics_, width(), height());
        } catch (const std::bad_alloc&) {
            // What was built is given back; the map says why it is empty,
            // and the window and the program go on.
            RanOutOfMemory();
            return noLayout_;
        }
        MarkNotes(*layout_);
        const QString outside = layout_->NoteInMap() ? QString() : DecodeWindows1252(layout_->note);
        if (outside != noteOutside_) {
            noteOutside_ = outside;
            if (underMouse())
                TellStatusBar(outside);
            emit NoteOutsideChanged(outside);
        }
    }
    return *layout_;
}

void SystemMapView::TellStatusBar(const QString& text) {
    // As a status tip, which goes up to the main window's status bar.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(this, &tip);
}

QString SystemMapView::NoteOutside() {
    Layout();
    return noteOutside_;
}

QString SystemMapView::ToolTipAt(QPoint point) {
    const MapLayout& layout = Layout();
    const int row = layout.RowAt(point.x(), point.y());
    const MapSymbol* symbol = row > 0 ? layout.SymbolOfRow(row) : nullptr;
    if (!symbol || !symbol->body)
        return noteOutside_;
    return RowToolTip(Reading().header, symbol->body->cells);
}

bool SystemMapView::event(QEvent* event) {
    // While the pointer is on the map, the status bar shows what the map
    // has no room to say.
    if (event->type() == QEvent::Enter && !NoteOutside().isEmpty())
        TellStatusBar(noteOutside_);
    else if (event->type() == QEvent::Leave && !noteOutside_.isEmpty())
        TellStatusBar({});
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // As rich text with the lines kept, so that a cell's own "<" or
            // "&" shows as it is.
            QString html = text.toHtmlEscaped();
            html.replace(u'\n', QStringLiteral("<br>"));
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p style=\"white-space:pre\">") + html +
                                   QStringLiteral("</p>"),
                               this);
        }
        return true;
    }
    return QWidget::event(event);
}

void SystemMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const MapColors colors = MapColors::ForPalette(palette());
    const MapLayout& layout = Layout();
    if (paintFailure_.isEmpty()) {
        try {
            PaintSystemMap(painter, layout, colors, ShownRow(highlighted_));
            return;
        } catch (const std::bad_alloc&) {
            RanOutOfMemory();
            painter.restore(); // what the painting saved
        }
    }
    painter.fillRect(rect(), colors.background);
    painter.setPen(colors.text);
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     paintFailure_);
}

void SystemMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    if (const int row = DocumentRow(Layout().RowAt(at.x(), at.y())); row > 0)
        emit RowClicked(row);
}

void SystemMapView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (Layout().RowAt(at.x(), at.y()) > 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void SystemMapView::contextMenuEvent(QContextMenuEvent* event) {
    const MapLayout& layout = Layout();
    const int row = layout.RowAt(event->pos().x(), event->pos().y());
    const MapSymbol* symbol = row > 0 ? layout.SymbolOfRow(row) : nullptr;
    if (!symbol || !symbol->body) {
        event->ignore();
        return;
    }
    // Kept now: the sheet may change while the menu is open.
    menuRow_ = DocumentRow(row);
    menuName_ = DecodeWindows1252(symbol->body->Name());
    NameKopieren->setEnabled(!menuName_.isEmpty());
    BodyMenu->popup(event->globalPos());
}

void SystemMapView::resizeEvent(QResizeEvent* event) {
    // At another size the map may fit in memory again.
    if (!paintFailure_.isEmpty())
        Forget();
    layout_.reset();
    QWidget::resizeEvent(event);
}

} // namespace kelvoran

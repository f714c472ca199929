/*
 * Shows one sector as a hex map in an MDI window and turns clicks, keys and menu choices into
 * changes of the sector's document. SectorMapView paints from its own map data, which the
 * document's signals keep current, and reports the user's wishes through signals; SectorWindow
 * answers these, asks through the dialogs and edits the document, whose signals bring the change
 * back to the map. Both hold a flag for the players' view: the map then draws filtered data, and
 * the window refuses its editing commands. Cells still being typed in open system windows are
 * committed before the sector is saved or a system is discarded.
 */
#include "sector_window.h"

#include "document/sector_document.h"
#include "document/system_document.h"
#include "formats/file_formats.h"
#include "notes_panel.h"
#include "recent_files.h"
#include "render/sector_painter.h"
#include "sector_io.h"
#include "storage/notes_file.h"
#include "storage/players_view.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "table.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScrollBar>
#include <QSplitter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kelvoran {

namespace {

// One step in and one step out cancel each other, as long as the size limits do not cut in: 20
// becomes 25, and 25 becomes 20 again.
constexpr double ZoomStep = 1.25;

// The singular stands for exactly 1; zero takes the plural, as in "0 Sterne", "1 Stern", "2
// Sterne".
QString Counted(int count, const QString& one, const QString& many) {
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

QString Number(HexCoord hex) {
    return QString::fromStdString(HexNumber(hex));
}

// The marks of a hex on the game master's map: whether its system or a row
// of it has a note, and whether the whole system is only for the game master.
void MarkNotes(SectorMapHex& shown, const SystemNotes& notes) {
    const auto written = [](const Note& note) { return !note.text.empty(); };
    // The system's note and the rows' notes count only when they have text, while an unplaced
    // entry sets the mark by being there at all.
    shown.noted =
        written(notes.SystemNote()) || !notes.Unplaced().empty() ||
        std::any_of(notes.Rows().begin(), notes.Rows().end(),
                    [&](const SystemNotes::Entry& row) { return written(row.notes.note); });
    shown.hidden = notes.SystemHidden();
}

// A name in a menu entry's text, where "&" marks the access letter: the
// name's own "&" shows as typed and takes no letter.
QString InMenu(const std::string& name) {
    return QString::fromStdString(name).replace(u'&', QStringLiteral("&&"));
}

} // namespace

// Counts of zero are listed too, so the line keeps the same five counts in the same order. One
// star and three planets give "1 Stern, 3 Planeten, 0 Gasriesen, 0 Asteroidengürtel, 0
// Raumstationen, unbewohnt".
QString SummaryLine(const SystemSummary& summary) {
    QStringList parts = {
        Counted(summary.stars, QStringLiteral("Stern"), QStringLiteral("Sterne")),
        Counted(summary.planets, QStringLiteral("Planet"), QStringLiteral("Planeten")),
        Counted(summary.gasGiants, QStringLiteral("Gasriese"), QStringLiteral("Gasriesen")),
        Counted(summary.belts, QStringLiteral("Asteroidengürtel"),
                QStringLiteral("Asteroidengürtel")),
        Counted(summary.stations, QStringLiteral("Raumstation"), QStringLiteral("Raumstationen")),
    };
    // A highest population of 0 reads as uninhabited, and the settlement is then left out even if
    // the summary has one.
    if (summary.highestPopulation > 0) {
        QString population = QStringLiteral("Bevölkerung %1").arg(summary.highestPopulation);
        if (!summary.settlement.empty())
            population += QStringLiteral(" (%1)").arg(QString::fromLatin1(summary.settlement));
        parts.append(population);
    } else {
        parts.append(QStringLiteral("unbewohnt"));
    }
    return parts.join(QStringLiteral(", "));
}

// With nothing selected, or over the selected hex itself, there is no distance to tell and the
// number stands alone. Otherwise the text gives the hovered hex, the distance and the selected
// hex.
QString HoverText(HexCoord hovered, std::optional<HexCoord> selected) {
    if (!selected || *selected == hovered)
        return Number(hovered);
    const int distance = HexDistance(hovered, *selected);
    return QStringLiteral("%1 \u2013 %2 von %3")
        .arg(Number(hovered), Counted(distance, QStringLiteral("Feld"), QStringLiteral("Felder")),
             Number(*selected));
}

// The view fills its data once here and is then kept current by the document's signals: a changed
// hex, changed routes and a reset each have their own update. The document is held by reference,
// so it must outlive the view.
SectorMapView::SectorMapView(SectorDocument& sector, QWidget* parent)
    : QAbstractScrollArea(parent), sector_(sector), layout_(sector.Width(), sector.Height()) {
    setObjectName(QStringLiteral("Sektorkarte"));
    UpdateAll();
    connect(&sector_, &SectorDocument::HexChanged, this, &SectorMapView::UpdateHex);
    connect(&sector_, &SectorDocument::RoutesChanged, this, &SectorMapView::UpdateRoutes);
    connect(&sector_, &SectorDocument::RouteKindsChanged, this, &SectorMapView::UpdateRoutes);
    connect(&sector_, &SectorDocument::Reset, this, &SectorMapView::UpdateAll);
    // Without tracking, moves would arrive only while a button is held, and hovering would go
    // unnoticed.
    viewport()->setMouseTracking(true);
    // Qt then does not clear the viewport before painting, so paintEvent() must cover the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void SectorMapView::UpdateAll() {
    // A reset may bring a sector of another size, so the layout is made anew before the scroll
    // bars are measured against it.
    layout_ = SectorLayout(sector_.Width(), sector_.Height());
    // Cleared in both views, so that no name from an earlier players' view stays behind.
    playersHexes_.clear();
    if (players_) {
        // Made from what the players may see, so that nothing hidden can
        // reach the map: not a hidden system, its routes or a hidden row.
        const PlayersSector players = ForPlayers(sector_.Snapshot(), sector_.NotesSnapshot());
        data_ = SectorMapDataOf(players.sector);
        for (const SectorSystem& system : players.sector.systems)
            playersHexes_.emplace(system.hex, ShownHex{system.name, SummarizeSystem(system.sheet)});
    } else {
        // The sources point at the summaries inside the document's own entries, so the document
        // must not change until the map data is made from them.
        std::vector<SectorHexSource> hexes;
        hexes.reserve(sector_.Hexes().size());
        for (const auto& [hex, entry] : sector_.Hexes())
            hexes.push_back({hex, entry.name, &entry.summary});
        data_ = SectorMapDataOf(sector_.Width(), sector_.Height(), hexes, sector_.RouteKinds(),
                                sector_.Routes());
        // The sources above carry no notes, so the marks are set in a second pass over the
        // finished hexes.
        for (SectorMapHex& shown : data_.hexes)
            if (const SystemDocument* system = sector_.SystemOf(shown.hex))
                MarkNotes(shown, system->Notes());
    }
    UpdateScrollBars();
    viewport()->update();
}

void SectorMapView::UpdateHex(HexCoord hex) {
    // A hex of the players' sector changes with its routes and its marks.
    if (players_) {
        UpdateAll();
        return;
    }
    // In the game master's view one hex is replaced or taken out and the rest stays, the routes
    // included, since these have signals of their own.
    if (const SectorDocument::Hex* entry = sector_.HexAt(hex)) {
        SectorMapHex shown = SectorMapHexOf(hex, entry->name, entry->summary);
        MarkNotes(shown, entry->document->Notes());
        data_.Put(std::move(shown));
    } else {
        data_.Remove(hex);
    }
    RepaintHex(hex);
}

void SectorMapView::UpdateRoutes() {
    if (players_) {
        UpdateAll();
        return;
    }
    data_.routes = SectorMapRoutesOf(sector_.Width(), sector_.Height(), sector_.RouteKinds(),
                                     sector_.Routes());
    // A route can run across many hexes, so the whole view is painted anew and not a single hex.
    viewport()->update();
}

void SectorMapView::SetPlayersView(bool on) {
    if (on == players_)
        return;
    players_ = on;
    // A route line half drawn is dropped, or letting go of the button would still request the
    // route in the new view.
    routeFrom_.reset();
    UpdateAll();
}

// In the players' view the answer comes from the filtered copy, so a hidden system looks the same
// as an empty hex to whoever asks.
std::optional<SectorMapView::ShownHex> SectorMapView::Shown(HexCoord hex) const {
    if (players_) {
        const auto found = playersHexes_.find(hex);
        if (found == playersHexes_.end())
            return std::nullopt;
        return found->second;
    }
    const SectorDocument::Hex* entry = sector_.HexAt(hex);
    if (!entry)
        return std::nullopt;
    return ShownHex{entry->name, entry->summary};
}

QSizeF SectorMapView::MapSize() const {
    return {layout_.Width() * Zoom(), layout_.Height() * Zoom()};
}

// A hex's centre in pixels of the zoomed map, counted from the map's own corner. ViewportCentre()
// takes Offset() from it to get the place on the screen.
QPointF SectorMapView::MapCentre(HexCoord hex) const {
    const MapPoint centre = layout_.Centre(hex);
    return QPointF(centre.x, centre.y) * Zoom();
}

// What must be added to a viewport point to get a pixel of the zoomed map. A map 400 wide in a
// view 640 wide gives -120, so it starts 120 pixels from the left edge. Where the map is at least
// as large as the view, it is the scroll bar's value; width and height are decided apart.
QPoint SectorMapView::Offset() const {
    // A map smaller than the view stands in its middle.
    const QSizeF map = MapSize();
    const QSize view = viewport()->size();
    const int x = map.width() < view.width() ? -static_cast<int>((view.width() - map.width()) / 2)
                                             : horizontalScrollBar()->value();
    const int y = map.height() < view.height()
                      ? -static_cast<int>((view.height() - map.height()) / 2)
                      : verticalScrollBar()->value();
    return {x, y};
}

QPointF SectorMapView::ViewportCentre(HexCoord hex) const {
    return MapCentre(hex) - QPointF(Offset());
}

// Goes the way back from the screen: the offset is added in pixels first, and the sum is then
// divided by the zoom to get the layout's units. Empty where the layout finds no hex.
std::optional<HexCoord> SectorMapView::HexAtViewport(QPoint point) const {
    const QPointF map = (QPointF(point) + QPointF(Offset())) / Zoom();
    return layout_.HexAt(map.x(), map.y());
}

void SectorMapView::UpdateScrollBars() {
    const QSizeF map = MapSize();
    const QSize view = viewport()->size();
    // Rounded up, so that the last part of a pixel can be scrolled to: a map 800.2 wide in a view
    // 640 wide gives the range 0 to 161. A map that fits gives 0 to 0.
    horizontalScrollBar()->setRange(
        0, std::max(0, static_cast<int>(std::ceil(map.width())) - view.width()));
    verticalScrollBar()->setRange(
        0, std::max(0, static_cast<int>(std::ceil(map.height())) - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
}

// Changes the zoom while the map point under the anchor, by default the view's middle, stays where
// it is. From size 20 to 25 with an offset of 100 and the anchor at 300, the point lies at (300 +
// 100) / 20 = 20, so the new scroll value is 20 * 25 - 300 = 200.
void SectorMapView::SetHexSize(double size, std::optional<QPoint> anchor) {
    // A zoom of the user's: the map keeps it when the window changes.
    fitted_ = false;
    size = std::clamp(size, MinHexSize, MaxHexSize);
    if (size == hexSize_)
        return;
    const QPoint at = anchor.value_or(viewport()->rect().center());
    // Measured before the size changes, because Offset() depends on the zoom and would then give
    // another point.
    const QPointF mapPoint = (QPointF(at) + QPointF(Offset())) / hexSize_;
    hexSize_ = size;
    // Set before the ranges change, since a smaller range can move a scroll bar's value by itself
    // and so call scrollContentsBy(), which would shift the picture of the old zoom.
    zooming_ = true;
    UpdateScrollBars();
    const QPointF moved = mapPoint * hexSize_ - QPointF(at);
    // The scroll bars keep the value within their range, so near the map's edge, or with a map
    // smaller than the view, the anchor's point does move.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(moved.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(moved.y())));
    zooming_ = false;
    viewport()->update();
}

void SectorMapView::ZoomIn() {
    SetHexSize(hexSize_ * ZoomStep);
}

void SectorMapView::ZoomOut() {
    SetHexSize(hexSize_ / ZoomStep);
}

// The smaller of the two ratios decides, so that the map fits both across and down.
void SectorMapView::FitWhole() {
    const QSize view = viewport()->size();
    const double scale = std::min(view.width() / layout_.Width(), view.height() / layout_.Height());
    // Rounded down to hundredths, so that rounding cannot make the map larger than the view:
    // 17.238 becomes 17.23. SetHexSize() still applies its limits, so a very large sector may not
    // fit whole.
    SetHexSize(std::floor(layout_.HexSize() * scale * 100) / 100);
    // Must follow SetHexSize(), which clears the flag. While it is set, each change of the
    // window's size fits the map again.
    fitted_ = true;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

// Serves both the selection and the hover. It repaints the hex that is left and the one that is
// reached, and returns false when the mark stays, so that the callers send no signal for nothing.
bool SectorMapView::MoveMark(std::optional<HexCoord>& mark, std::optional<HexCoord> hex) {
    if (hex == mark)
        return false;
    if (mark)
        RepaintHex(*mark);
    mark = hex;
    if (mark)
        RepaintHex(*mark);
    return true;
}

void SectorMapView::Select(std::optional<HexCoord> hex) {
    if (!MoveMark(selected_, hex))
        return;
    // The mark has moved by now, so a listener that asks for the selection gets the new hex.
    emit SelectionChanged();
    // The distance shown is from the selected hex.
    if (hovered_)
        emit HoverMessage(HoverText(*hovered_, selected_));
}

void SectorMapView::RepaintHex(HexCoord hex) {
    const QRectF bounds = SectorHexBounds(layout_, hex);
    const double zoom = Zoom();
    const QRectF scaled(bounds.topLeft() * zoom, bounds.size() * zoom);
    // Rounded outward to whole pixels, with one more on each side for what spills over the hex's
    // edge; otherwise traces of an old mark could stay.
    viewport()->update(
        scaled.translated(-QPointF(Offset())).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// When the pointer leaves the map an empty message goes out, which takes back the text of the last
// hex.
void SectorMapView::Hover(std::optional<HexCoord> hex) {
    if (MoveMark(hovered_, hex))
        emit HoverMessage(hex ? HoverText(*hex, selected_) : QString());
}

void SectorMapView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const SectorMapColors colors = SectorMapColors::ForPalette(palette());
    // Around a map smaller than the view.
    painter.fillRect(event->rect(), colors.background);
    const QPoint offset = Offset();
    const double zoom = Zoom();
    // The shift comes before the scaling because the offset is in screen pixels; the other way
    // round it would be multiplied by the zoom.
    painter.translate(-offset);
    painter.scale(zoom, zoom);
    // The exposed part is turned back into layout units for the painter. With an offset of 100 and
    // a zoom of 2, a left edge at 50 on the screen is (50 + 100) / 2 = 75 on the map.
    const QRectF exposed = QRectF(event->rect()).translated(offset);
    PaintSectorMap(painter, layout_, data_, colors,
                   QRectF(exposed.topLeft() / zoom, exposed.size() / zoom), selected_, hovered_);
    if (routeFrom_) {
        // The line's ends are viewport points, so the map's shift and scaling must be off; its pen
        // also keeps the same width at any zoom.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.text, 1.5, Qt::DashLine));
        painter.drawLine(ViewportCentre(*routeFrom_), QPointF(routeTo_));
    }
}

void SectorMapView::scrollContentsBy(int dx, int dy) {
    // What stays in sight moves; only the strip that comes in is painted. A
    // zoom paints everything anew anyway.
    if (zooming_)
        return;
    viewport()->scroll(dx, dy);
}

void SectorMapView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // An empty viewport would give a scale of 0 and shrink the map to its smallest size for
    // nothing.
    if (fitted_ && !viewport()->size().isEmpty())
        FitWhole();
}

void SectorMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The players' view draws no route.
    if ((event->modifiers() & Qt::ShiftModifier) && !players_) {
        // Outside the map this stays empty, and as no pan begins either, such a press has no
        // effect.
        routeFrom_ = HexAtViewport(at);
        routeTo_ = at;
        return;
    }
    // Whether this is a click or the start of a pan is still open: mouseMoveEvent() decides it by
    // the way the pointer goes, and the release selects a hex only if there was no pan.
    panFrom_ = at;
    panned_ = false;
}

void SectorMapView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (panFrom_) {
        const QPoint delta = at - *panFrom_;
        // A small tremble of the hand stays a click: 2 across and 1 down make 3, while 2 and 2
        // make 4 and start the pan. Once it has begun, the smallest move counts.
        if (panned_ || delta.manhattanLength() > 3) {
            panned_ = true;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
            // The next delta is measured from here, since the scroll bars have already taken this
            // one.
            panFrom_ = at;
        }
        return;
    }
    if (routeFrom_) {
        routeTo_ = at;
        viewport()->update();
    }
    Hover(HexAtViewport(at));
}

void SectorMapView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (routeFrom_) {
        const HexCoord from = *routeFrom_;
        // Cleared before the signal goes out: its receiver may open a dialog, and the line must
        // not stay on the map behind it.
        routeFrom_.reset();
        viewport()->update();
        // Letting go outside the map or on the hex where the line began asks for nothing. Whether
        // both ends hold a system is checked by the receiver.
        if (const std::optional<HexCoord> to = HexAtViewport(at); to && *to != from)
            emit RouteRequested(from, *to);
        return;
    }
    if (panFrom_) {
        panFrom_.reset();
        if (!panned_)
            if (const std::optional<HexCoord> hex = HexAtViewport(at))
                Select(hex);
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press, so no pan begins and the release after it selects
// nothing. The request goes out for an empty hex too; the window decides whether there is
// something to open.
void SectorMapView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<HexCoord> hex = HexAtViewport(event->position().toPoint())) {
        Select(hex);
        emit OpenRequested(*hex);
    }
}

void SectorMapView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A common wheel reports 120 for one notch. Finer devices send parts of it: 60 is half a step,
    // a factor of about 1.118, and two of these make exactly one notch.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        SetHexSize(hexSize_ * std::pow(ZoomStep, steps), event->position().toPoint());
    event->accept();
}

void SectorMapView::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus shares its key with the equals sign, so this zooms in without Shift
    // as well.
    case Qt::Key_Equal:
        if (control) {
            ZoomIn();
            return;
        }
        break;
    case Qt::Key_Minus:
        if (control) {
            ZoomOut();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_)
            emit OpenRequested(*selected_);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // With nothing selected, the first arrow key selects this hex and moves no further; only
        // the next one takes a step.
        HexCoord next = selected_.value_or(HexCoord{1, 1});
        if (selected_) {
            next.column += event->key() == Qt::Key_Left    ? -1
                           : event->key() == Qt::Key_Right ? 1
                                                           : 0;
            next.row += event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
        }
        // At the sector's edge the step is dropped and the selection stays, but the key still
        // counts as handled and does not scroll the map.
        if (HexInSector(next, sector_.Width(), sector_.Height())) {
            Select(next);
            const QPointF centre = MapCentre(next);
            // Scrolled into sight where it is not.
            if (!viewport()->rect().contains(ViewportCentre(next).toPoint())) {
                // The hex is brought to the view's middle and not just to its edge, so that the
                // next steps need no scrolling. Near the map's border the scroll bars' range stops
                // it earlier.
                horizontalScrollBar()->setValue(
                    static_cast<int>(centre.x() - viewport()->width() / 2.0));
                verticalScrollBar()->setValue(
                    static_cast<int>(centre.y() - viewport()->height() / 2.0));
            }
        }
        return;
    }
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void SectorMapView::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<HexCoord> hex = HexAtViewport(viewport()->mapFrom(this, event->pos()));
    if (!hex)
        return;
    // Selected first, so that the mark and the notes panel show the hex the menu is about.
    Select(hex);
    emit MenuRequested(*hex, event->globalPos());
}

void SectorMapView::leaveEvent(QEvent* event) {
    Hover(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

bool SectorMapView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<HexCoord> hex = HexAtViewport(help->pos());
        if (!hex) {
            QToolTip::hideText();
            return true;
        }
        // Asked through Shown() and not of the document, so that in the players' view a hidden
        // system gives only the hex's number, as an empty hex does.
        const std::optional<ShownHex> entry = Shown(*hex);
        const QString text = entry ? Number(*hex) + u' ' + QString::fromStdString(entry->name) +
                                         QStringLiteral(": ") + SummaryLine(entry->summary)
                                   : Number(*hex);
        // As rich text of its own, so that a name's "<" or "&" shows as typed
        // (a tooltip that looks like rich text is shown as such), on one line
        // with its spaces as they are.
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
                               QStringLiteral("</p>"),
                           viewport());
        return true;
    }
    // Going onto a scroll bar leaves the viewport but not the whole view, so the hover must end
    // here as well as in leaveEvent().
    if (event->type() == QEvent::Leave)
        Hover(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

// Takes over the document. The unique_ptr keeps it while the widgets are built, so that it is
// freed if one of them throws; after that it becomes a child of this window.
SectorWindow::SectorWindow(Dialogs& dialogs, std::unique_ptr<SectorDocument> document,
                           QWidget* parent)
    : QMdiSubWindow(parent), dialogs_(dialogs), document_(document.get()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon());
    NotesSplitter = new QSplitter(Qt::Horizontal, this);
    NotesSplitter->setObjectName(QStringLiteral("Notizteiler"));
    NotesSplitter->setChildrenCollapsible(false);
    Map = new SectorMapView(*document_, NotesSplitter);
    Notes = new NotesPanel(*document_, NotesSplitter);
    NotesSplitter->addWidget(Map);
    NotesSplitter->addWidget(Notes);
    NotesSplitter->setStretchFactor(0, 3);
    NotesSplitter->setStretchFactor(1, 1);
    Notes->hide();
    setWidget(NotesSplitter);
    HexMenu = new QMenu(this);
    HexMenu->setObjectName(QStringLiteral("Sektormenue"));
    resize(640, 480);
    // The document goes with the window, after the map that shows it.
    document.release()->setParent(this);

    connect(document_, &SectorDocument::HexChanged, this, &SectorWindow::UpdateSystemCaption);
    connect(document_, &SectorDocument::ModifiedChanged, this, &QWidget::setWindowModified);
    // Compared by document and not by hex, and hidden windows are included, unlike in
    // SystemWindowOf(): no table may go on showing a system that leaves the sector.
    connect(document_, &SectorDocument::SystemLeaving, this, [this](SystemDocument* system) {
        for (const QPointer<TTable>& table : std::as_const(systemWindows_))
            if (table && &table->Document() == system)
                table->CloseAgreed();
    });
    // The map asks for any hex that is double-clicked or selected at Enter. Empty hexes, and
    // hidden systems in the players' view, stop here.
    connect(Map, &SectorMapView::OpenRequested, this, [this](HexCoord hex) {
        if (ShowsSystem(hex))
            emit OpenSystemRequested(hex);
    });
    connect(Map, &SectorMapView::SelectionChanged, this,
            [this] { Notes->SetHex(Map->Selected()); });
    connect(Map, &SectorMapView::MenuRequested, this, [this](HexCoord hex, QPoint pos) {
        BuildHexMenu(hex);
        HexMenu->popup(pos);
    });
    connect(Map, &SectorMapView::RouteRequested, this,
            [this](HexCoord from, HexCoord to) { Run([=, this] { AddRoute(from, to); }); });
    connect(Map, &SectorMapView::HoverMessage, this, &SectorWindow::HoverMessage);
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                // Sent only at the step from inactive to active. A hidden window counts as closed
                // and must not report itself as active while it waits for its deletion.
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive) && !isHidden())
                    emit Activated();
            });
    UpdateCaption();
    setWindowModified(document_->Modified());
}

// This runs before Qt deletes the window's children, the document among them. A table that is
// already gone has left an empty pointer, whose deletion does nothing.
SectorWindow::~SectorWindow() {
    // The system windows show documents of this sector: they go first.
    for (const QPointer<TTable>& table : std::as_const(systemWindows_))
        delete table.data();
}

bool SectorWindow::Modified() const {
    return document_->Modified();
}

const QString& SectorWindow::FileName() const {
    return document_->FilePath();
}

// Although const, this can change the document: cells being typed in the open system windows are
// committed first, so that the copy has them.
Sector SectorWindow::Snapshot() const {
    for (TTable* table : SystemWindows())
        table->CommitOpenEditor();
    return document_->Snapshot();
}

void SectorWindow::SetNotesShown(bool shown) {
    Notes->setVisible(shown);
}

void SectorWindow::SetPlayersView(bool on) {
    if (on == players_)
        return;
    players_ = on;
    // An open menu was built for the other view: its entries may still edit, or name a system that
    // is now hidden.
    HexMenu->close();
    Map->SetPlayersView(on);
    Notes->SetPlayersView(on);
    // A hidden system's window would show the players all of it. Closing it
    // loses nothing: its document stays in the sector, the typed cell too.
    if (on)
        for (TTable* table : SystemWindows())
            if (table->Document().Notes().SystemHidden()) {
                table->CommitOpenEditor();
                table->CloseAgreed();
            }
}

bool SectorWindow::ShowsSystem(HexCoord hex) const {
    const SystemDocument* system = document_->SystemOf(hex);
    return system && !(players_ && system->Notes().SystemHidden());
}

QString SectorWindow::Caption() const {
    return CaptionOfTitle(windowTitle());
}

void SectorWindow::UpdateCaption() {
    setWindowTitle(TitleOfCaption(document_->Name()));
}

void SectorWindow::UpdateSystemCaption(HexCoord hex) {
    if (TTable* table = SystemWindowOf(hex))
        table->SetCaption(SectorSystemCaption(*document_, hex));
}

// Commands called from signals go through here, since an exception must not pass through Qt's
// event handling; a failure is shown to the user instead.
void SectorWindow::Run(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        ShowCurrentFailure(dialogs_);
    }
}

// The table is not owned by the list: QPointer empties itself when the window is deleted, so each
// reader of the list must check for null.
void SectorWindow::AddSystemWindow(TTable* table) {
    systemWindows_.append(table);
    // The callback saves the whole sector in place of the single system. The table may outlive
    // this window for a moment; the call then finds an empty pointer and returns false.
    table->SetSaveElsewhere([window = QPointer<SectorWindow>(this)](bool as) {
        return window && (as ? window->SaveSectorAs() : window->SaveSector());
    });
}

// Found by the document it shows, so no hex is stored with the windows. A hidden table counts as
// closed and is passed over.
TTable* SectorWindow::SystemWindowOf(HexCoord hex) const {
    SystemDocument* system = document_->SystemOf(hex);
    if (!system)
        return nullptr;
    for (const QPointer<TTable>& table : systemWindows_)
        if (table && !table->isHidden() && &table->Document() == system)
            return table;
    return nullptr;
}

// The result is a list of its own, so callers may close windows while they go through it.
QList<TTable*> SectorWindow::SystemWindows() const {
    QList<TTable*> open;
    for (const QPointer<TTable>& table : systemWindows_)
        if (table && !table->isHidden())
            open.append(table);
    return open;
}

namespace {

// Whether the hex holds a system with data, whose loss is asked about.
bool HoldsData(const SectorDocument& sector, HexCoord hex) {
    const SystemDocument* system = sector.SystemOf(hex);
    // A sheet of up to two rows counts as empty and is discarded without a question; from three
    // rows on the user is asked.
    return system && system->Sheet().RowCount() > 2;
}

} // namespace

// The open cell is committed before the check, because it may be what gives an empty sheet its
// first data. True means the hex may be overwritten.
bool SectorWindow::MayDiscard(HexCoord hex) {
    if (TTable* table = SystemWindowOf(hex))
        table->CommitOpenEditor();
    return !HoldsData(*document_, hex) ||
           dialogs_.ShowMessage(MessageKind::Confirmation, DiscardQuestion(),
                                MessageButtons::OkCancel) == Answer::Ok;
}

// Without a seed the document picks one. The seed it really used is shown, so that the same roll
// can be repeated with RollHexWithSeed(). An empty result means that nothing was rolled.
bool SectorWindow::RollHexAndTell(HexCoord hex, std::optional<std::uint64_t> seed) {
    const std::optional<std::uint64_t> used = document_->RollHex(hex, seed);
    if (used)
        emit StatusMessage(
            QStringLiteral("%1 gewürfelt, Startwert: %2").arg(Number(hex)).arg(*used));
    return used.has_value();
}

bool SectorWindow::RollHex(HexCoord hex) {
    if (players_)
        return false;
    return MayDiscard(hex) && RollHexAndTell(hex, std::nullopt);
}

bool SectorWindow::RollHexWithSeed(HexCoord hex) {
    if (players_)
        return false;
    const SectorDocument::Hex* entry = document_->HexAt(hex);
    // The dialog starts with the hex's own seed where there is one. It comes before the question
    // about discarding, so that cancelling it ends the command with a single dialog.
    const std::optional<std::uint64_t> seed =
        dialogs_.AskSeed(entry ? entry->Seed() : std::optional<std::uint64_t>());
    return seed && MayDiscard(hex) && RollHexAndTell(hex, seed);
}

bool SectorWindow::RenameHex(HexCoord hex) {
    if (players_)
        return false;
    const SectorDocument::Hex* entry = document_->HexAt(hex);
    if (!entry)
        return false;
    const std::optional<QString> name =
        dialogs_.AskText(QStringLiteral("Umbenennen"), QStringLiteral("&Name des Systems:"),
                         QString::fromStdString(entry->name));
    // A name made only of spaces is treated like a cancelled dialog, and the old name stays.
    if (!name || name->trimmed().isEmpty())
        return false;
    return document_->RenameHex(hex, name->trimmed().toStdString());
}

bool SectorWindow::InsertSystemFile(HexCoord hex) {
    if (players_)
        return false;
    const std::optional<QString> path = dialogs_.AskOpenPath();
    if (!path)
        return false;
    // Read before anything is asked or changed: a file that fails changes
    // nothing. Read as a system window opens it, with the notes beside a
    // system file or in a JSON: the rows they hide stay hidden.
    SystemDocument read;
    const std::optional<QString> message = ReadDocumentFile(read, *path);
    RememberDialogFolder(*path);
    if (!MayDiscard(hex) || !document_->InsertSystem(hex, read.Sheet(), read.Notes()))
        return false;
    // Shown only once the system is in the sector; if the user declines to replace the old one,
    // what the reading had to tell no longer matters.
    if (message)
        dialogs_.ShowMessage(MessageKind::Information, *message, MessageButtons::Ok);
    return true;
}

bool SectorWindow::MayReplace(const QString& path) {
    return MayReplaceFile(dialogs_, path);
}

bool SectorWindow::SaveHexAs(HexCoord hex) {
    if (players_)
        return false;
    const SectorDocument::Hex* entry = document_->HexAt(hex);
    if (!entry)
        return false;
    // What is still being typed goes into the sheet first, so that the file written below has it.
    if (TTable* table = SystemWindowOf(hex))
        table->CommitOpenEditor();
    std::optional<QString> path = SystemFileName(hex, entry->name);
    // Declining to overwrite a file leads back to the dialog, with the path just chosen as the new
    // proposal. Only cancelling the dialog itself ends the command.
    do {
        path = dialogs_.AskSavePath(*path);
        if (!path)
            return false;
    } while (!MayReplace(*path));
    // As a lone system's "Speichern unter" writes it: its notes beside it,
    // and no notes' file of another system left there.
    WriteSystemFile(entry->document->Sheet(), *path);
    // A device written into has no folder for notes beside it.
    if (QFileInfo(*path).isFile())
        WriteSidecar(*path, entry->document->Notes(), entry->document->Sheet(),
                     EmptyNotes::RemoveFile);
    RememberDialogFolder(*path);
    emit FileUsed(*path);
    emit StatusMessage(QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(*path));
    return true;
}

bool SectorWindow::RemoveSystem(HexCoord hex) {
    if (players_)
        return false;
    if (!document_->RemoveSystem(hex))
        return false;
    emit StatusMessage(QStringLiteral("System %1 entfernt").arg(Number(hex)));
    return true;
}

bool SectorWindow::HasRouteKinds() {
    // A sector file may have none; a route has a kind.
    if (!document_->RouteKinds().empty())
        return true;
    emit StatusMessage(QStringLiteral("Dieser Sektor hat keine Routenarten."));
    return false;
}

bool SectorWindow::AddRouteFrom(HexCoord hex) {
    if (players_)
        return false;
    if (!document_->HexAt(hex) || !HasRouteKinds())
        return false;
    // The nearest first: a route mostly joins neighbours.
    std::vector<HexCoord> targets;
    for (const auto& [other, entry] : document_->Hexes())
        if (other != hex)
            targets.push_back(other);
    if (targets.empty())
        return false;
    // Stable, so that targets at the same distance keep the order of the document's hexes and the
    // list looks the same each time.
    std::stable_sort(targets.begin(), targets.end(), [hex](HexCoord a, HexCoord b) {
        return HexDistance(hex, a) < HexDistance(hex, b);
    });
    QStringList items;
    // One item for each target in the same order, since the answer is a position in this list and
    // is used as the index into the targets.
    for (const HexCoord target : targets)
        items.append(QStringLiteral("%1 %2 (%3)")
                         .arg(Number(target),
                              QString::fromStdString(document_->HexAt(target)->name),
                              Counted(HexDistance(hex, target), QStringLiteral("Feld"),
                                      QStringLiteral("Felder"))));
    const std::optional<int> chosen =
        dialogs_.AskChoice(QStringLiteral("Route nach"), QStringLiteral("&Ziel:"), items);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(targets.size()))
        return false;
    return AddRoute(hex, targets[static_cast<std::size_t>(*chosen)]);
}

// Comes from a line drawn on the map as well as from the list of targets. The line may end on an
// empty hex, so both ends are checked here again.
bool SectorWindow::AddRoute(HexCoord from, HexCoord to) {
    if (players_)
        return false;
    if (!document_->HexAt(from) || !document_->HexAt(to)) {
        emit StatusMessage(QStringLiteral("Eine Route verbindet zwei Systeme."));
        return false;
    }
    if (!HasRouteKinds())
        return false;
    // The chosen position is stored as the route's kind, so the names must stand in the document's
    // order with none left out.
    QStringList kinds;
    for (const RouteKind& kind : document_->RouteKinds())
        kinds.append(QString::fromStdString(kind.name));
    const std::optional<int> kind =
        dialogs_.AskChoice(QStringLiteral("Route"), QStringLiteral("&Art der Route:"), kinds);
    if (!kind)
        return false;
    if (!document_->AddRoute({from, to, *kind})) {
        emit StatusMessage(QStringLiteral("Diese Route gibt es schon."));
        return false;
    }
    emit StatusMessage(QStringLiteral("Route %1 \u2013 %2").arg(Number(from), Number(to)));
    return true;
}

// Built anew at each opening, because the entries hold the hex and the positions of routes and
// kinds as they are in the document at that moment.
void SectorWindow::BuildHexMenu(HexCoord hex) {
    HexMenu->clear();
    // In the players' view a hidden system's hex is an empty one, and
    // nothing is edited.
    const bool occupied = ShowsSystem(hex);
    const bool editable = !players_;
    // The one place where commands are wrapped in Run() and switched off for the players' view,
    // whatever an entry's own condition says.
    const auto add = [this, editable](const QString& text, bool enabled,
                                      std::function<void()> command) {
        QAction* action = HexMenu->addAction(text);
        action->setEnabled(enabled && editable);
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
        return action;
    };
    add(QStringLiteral("System &würfeln"), true, [this, hex] { RollHex(hex); });
    add(QStringLiteral("&Mit Startwert würfeln..."), true, [this, hex] { RollHexWithSeed(hex); });
    HexMenu->addSeparator();
    add(QStringLiteral("&Umbenennen..."), occupied, [this, hex] { RenameHex(hex); });
    add(QStringLiteral("Systemdatei &einfügen..."), true, [this, hex] { InsertSystemFile(hex); });
    add(QStringLiteral("Als Systemdatei &speichern..."), occupied, [this, hex] { SaveHexAs(hex); });
    add(QStringLiteral("System ent&fernen"), occupied, [this, hex] { RemoveSystem(hex); });
    HexMenu->addSeparator();
    add(QStringLiteral("&Route nach..."), occupied && document_->Hexes().size() > 1,
        [this, hex] { AddRouteFrom(hex); });
    for (const int index : document_->RoutesOf(hex)) {
        const Route& route = document_->Routes()[static_cast<std::size_t>(index)];
        // The hex can be either end of the route, and the entry names the far one: a route from A
        // to B reads "nach B" in the menu of A and "nach A" in that of B.
        const HexCoord other = route.from == hex ? route.to : route.from;
        // An entry for a route to a hidden system would tell the players that there is one.
        if (!occupied || !ShowsSystem(other))
            continue;
        const QString kind =
            InMenu(document_->RouteKinds()[static_cast<std::size_t>(route.kind)].name);
        add(QStringLiteral("%1 nach %2 entfernen").arg(kind, Number(other)), true,
            [this, index] { document_->RemoveRoute(index); });
    }
    QMenu* kinds = HexMenu->addMenu(QStringLiteral("Route&narten"));
    for (std::size_t i = 0; i < document_->RouteKinds().size(); ++i) {
        const RouteKind& kind = document_->RouteKinds()[i];
        QAction* shown = kinds->addAction(InMenu(kind.name));
        shown->setCheckable(true);
        // Checked before the signal is connected, so that building the menu does not itself change
        // the document.
        shown->setChecked(kind.shown);
        shown->setEnabled(editable);
        const int index = static_cast<int>(i);
        connect(shown, &QAction::toggled, this,
                [this, index](bool on) { document_->SetRouteKindShown(index, on); });
    }
    kinds->addSeparator();
    for (std::size_t i = 0; i < document_->RouteKinds().size(); ++i) {
        const QString name = QString::fromStdString(document_->RouteKinds()[i].name);
        const int index = static_cast<int>(i);
        QAction* rename = kinds->addAction(
            QStringLiteral("%1 umbenennen...").arg(InMenu(document_->RouteKinds()[i].name)));
        rename->setEnabled(editable);
        connect(rename, &QAction::triggered, this, [this, index, name] {
            const std::optional<QString> text = dialogs_.AskText(
                QStringLiteral("Routenart umbenennen"), QStringLiteral("&Name:"), name);
            if (!text)
                return;
            const std::string renamed = text->trimmed().toStdString();
            // Confirming the kind's present name is let through; HasRouteKind() would otherwise
            // find the kind itself and report it as a duplicate.
            if (renamed != document_->RouteKinds()[static_cast<std::size_t>(index)].name &&
                document_->HasRouteKind(renamed)) {
                dialogs_.ShowMessage(MessageKind::Error,
                                     QStringLiteral("Eine Routenart \u201e%1\u201c gibt es schon.")
                                         .arg(text->trimmed()),
                                     MessageButtons::Ok);
                return;
            }
            document_->RenameRouteKind(index, renamed);
        });
    }
}

bool SectorWindow::WriteSector(const QString& path) {
    WriteSectorFile(Snapshot(), document_->NotesSnapshot(), path);
    // Reached only when the file was written: if that throws, the sector still counts as modified.
    // So failure comes as an exception, and the return value is true.
    document_->MarkSaved(path);
    RememberDialogFolder(path);
    emit FileUsed(path);
    emit StatusMessage(QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(path));
    return true;
}

bool SectorWindow::SaveSector() {
    if (FileName().isEmpty())
        return SaveSectorAs();
    return WriteSector(FileName());
}

bool SectorWindow::SaveSectorAs() {
    // A sector never saved gets a file name made from its caption as the first proposal; otherwise
    // the present path is offered.
    std::optional<QString> path =
        FileName().isEmpty() ? SafeFileName(Caption(), QStringLiteral(".KVS")) : FileName();
    do {
        path = dialogs_.AskSectorSavePath(*path);
        if (!path)
            return false;
    } while (!MayReplace(*path));
    // The name stays even when writing fails, as for a system file.
    document_->SetFilePath(*path);
    return WriteSector(*path);
}

// True when the window may close. Open cells are committed first, because this alone can turn an
// unmodified sector into a modified one, which must then be asked about.
bool SectorWindow::FormCloseQuery() {
    for (TTable* table : SystemWindows())
        table->CommitOpenEditor();
    return !Modified() || SaveChangesAgreed(dialogs_, Caption(), [this] { return SaveSector(); });
}

void SectorWindow::CloseSystemWindows() {
    for (TTable* table : SystemWindows())
        table->CloseAgreed();
}

void SectorWindow::closeEvent(QCloseEvent* event) {
    // A hidden window has already been closed by agreement, so it must neither ask again nor send
    // Closed a second time.
    if (isHidden()) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Only after the user has agreed: if the question is cancelled, the system windows stay open
    // with the sector.
    CloseSystemWindows();
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

// Closes without a question, for a caller that already has the user's consent. Hiding comes first,
// so that closeEvent() and the activation check take the window as closed, and deleteLater() lets
// the receivers of Closed and the running event finish before the window goes.
void SectorWindow::CloseAgreed() {
    CloseSystemWindows();
    hide();
    emit Closed();
    deleteLater();
}

} // namespace kelvoran

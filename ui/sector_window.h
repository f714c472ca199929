#pragma once

#include "dialogs.h"
#include "generator/sector.h"
#include "generator/system_summary.h"
#include "map/sector_layout.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QSplitter;

namespace kelvoran {

class NotesPanel;
class SectorDocument;
class SystemDocument;
class TTable;

// "3 Sterne, 5 Planeten, 2 Gasriesen, 1 Asteroidengürtel, 1 Raumstation,
// Bevölkerung 7 (Kol)": a system's summary in one line.
QString SummaryLine(const SystemSummary& summary);
// The status bar's text for the hex under the mouse: "0304 – 3 Felder von
// 0101", the distance from the selected hex; the number alone without one.
QString HoverText(HexCoord hovered, std::optional<HexCoord> selected);

// The hex map of a sector: zoom (Ctrl + wheel, Ctrl + "+" / "-", the whole
// map), pan by dragging or with the scroll bars, a click selects a hex, the
// arrow keys move the selection, a double click or Enter asks for the hex's
// system, a drag with Shift from hex to hex asks for a route. Paints only the
// hexes in the exposed part.
class SectorMapView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit SectorMapView(SectorDocument& sector, QWidget* parent = nullptr);

    // The distance from a hex's centre to its corners, in pixels.
    double HexSize() const { return hexSize_; }
    // Small enough for the whole of a 32 x 40 sector in a small window.
    static constexpr double MinHexSize = 3;
    static constexpr double MaxHexSize = 160;
    // Zooms, keeping the map point under `anchor` (viewport pixels) in place.
    void SetHexSize(double size, std::optional<QPoint> anchor = std::nullopt);
    // Whether the map follows the window's size, showing the whole of it:
    // from the start and after "Ganze Karte", until the user zooms.
    bool FollowsWindow() const { return fitted_; }
    void ZoomIn();
    void ZoomOut();
    // "Ganze Karte": the whole sector in the view.
    void FitWhole();

    std::optional<HexCoord> Selected() const { return selected_; }
    void Select(std::optional<HexCoord> hex);
    // The hex at a point of the viewport, nothing off the hexes.
    std::optional<HexCoord> HexAtViewport(QPoint point) const;
    // A hex's centre in the viewport, as it is scrolled now.
    QPointF ViewportCentre(HexCoord hex) const;
    // The players' view: the players' sector (see ForPlayers), a hidden
    // system a blank hex in the map and the tooltips, no marks, no route to
    // a hidden system, and no route drawn by dragging.
    void SetPlayersView(bool on);
    bool PlayersView() const { return players_; }
    // What the map shows.
    const SectorMapData& Data() const { return data_; }

signals:
    void SelectionChanged();
    void OpenRequested(HexCoord hex);
    void RouteRequested(HexCoord from, HexCoord to);
    void MenuRequested(HexCoord hex, QPoint globalPos);
    // The hover's status text; empty when the mouse left the hexes.
    void HoverMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The layout is at zoom 1; the view scales it by this.
    double Zoom() const { return hexSize_ / layout_.HexSize(); }
    QPointF MapCentre(HexCoord hex) const;
    QSizeF MapSize() const;
    void UpdateHex(HexCoord hex);
    void UpdateRoutes();
    void UpdateAll();
    QPoint Offset() const;
    void UpdateScrollBars();
    void Hover(std::optional<HexCoord> hex);
    // Moves a mark (the selection, the hover) to the hex, repainting both
    // places; false when it was there.
    bool MoveMark(std::optional<HexCoord>& mark, std::optional<HexCoord> hex);
    void RepaintHex(HexCoord hex);

    // A hex's name and summary as the map shows it; nothing for a hex that
    // shows no system.
    struct ShownHex {
        std::string name;
        SystemSummary summary;
    };
    std::optional<ShownHex> Shown(HexCoord hex) const;

    SectorDocument& sector_;
    SectorLayout layout_;
    // What the map shows, following the document.
    SectorMapData data_;
    bool players_ = false;
    // The players' systems, in the players' view.
    std::map<HexCoord, ShownHex> playersHexes_;
    double hexSize_ = SectorHexSize;
    std::optional<HexCoord> selected_;
    std::optional<HexCoord> hovered_;
    // A drag: panning from where it began, or a route from a hex.
    std::optional<QPoint> panFrom_;
    bool panned_ = false;
    std::optional<HexCoord> routeFrom_;
    QPoint routeTo_;
    // Until the user zooms, the whole map fits the window as it changes.
    bool fitted_ = true;
    // While a zoom moves the scroll bars: nothing is scrolled, all is painted.
    bool zooming_ = false;
};

// A sector window: the hex map of one sector in the main window's area,
// beside the system windows. Runs the sector's edits, asking what they need,
// and its file; keeps the system windows opened on its hexes, which go with
// it. The caption is the sector's name with "[*]" while it is modified.
class SectorWindow final : public QMdiSubWindow {
    Q_OBJECT
public:
    // A window that takes the document over, to go with it.
    SectorWindow(Dialogs& dialogs, std::unique_ptr<SectorDocument> document,
                 QWidget* parent = nullptr);
    ~SectorWindow() override;

    QSplitter* NotesSplitter; // the map, and the notes beside it
    SectorMapView* Map;
    // The notes of the selected hex's system, or the sector's own.
    NotesPanel* Notes;
    // The context menu of a hex, made anew each time it opens.
    QMenu* HexMenu;

    SectorDocument& Document() const { return *document_; }
    bool Modified() const;
    const QString& FileName() const;
    QString Caption() const;
    // The sector as it is now, open cell editors of its systems included: what
    // the commands on the whole sector (exports, pages, folders) act on.
    Sector Snapshot() const;

    // Shows or hides the notes panel beside the map.
    void SetNotesShown(bool shown);
    // The players' view: the map and the notes as the players would see
    // them, and nothing to edit: the hex commands below refuse, the undo
    // history is not offered, a hidden system does not open.
    void SetPlayersView(bool on);
    bool PlayersView() const { return players_; }
    // Whether the hex's system is there to be opened: occupied and, in the
    // players' view, not hidden.
    bool ShowsSystem(HexCoord hex) const;

    // The hex's commands, as the context menu runs them on its hex.
    // "System würfeln": asks "Aktuelle Daten verwerfen?" for a hex that holds
    // a system; false when the user kept it.
    bool RollHex(HexCoord hex);
    bool RollHexWithSeed(HexCoord hex);
    bool RenameHex(HexCoord hex);
    bool InsertSystemFile(HexCoord hex);
    bool SaveHexAs(HexCoord hex);
    bool RemoveSystem(HexCoord hex);
    bool AddRouteFrom(HexCoord hex);
    // Asks for the kind of a route between two hexes and adds it.
    bool AddRoute(HexCoord from, HexCoord to);
    // Fills HexMenu for the hex.
    void BuildHexMenu(HexCoord hex);

    // Save and Save as of the sector file; false when cancelled. Throw
    // FileError.
    bool SaveSector();
    bool SaveSectorAs();

    // The system windows shown on the sector's hexes.
    void AddSystemWindow(TTable* table);
    TTable* SystemWindowOf(HexCoord hex) const;
    QList<TTable*> SystemWindows() const;

    // The close question, as for a system window.
    bool FormCloseQuery();
    void CloseAgreed();

signals:
    void Activated();
    void Closed();
    void FileUsed(const QString& path);
    void StatusMessage(const QString& message);
    void HoverMessage(const QString& message);
    // The hex's system is to be shown in a system window.
    void OpenSystemRequested(HexCoord hex);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateCaption();
    void UpdateSystemCaption(HexCoord hex);
    void CloseSystemWindows();
    bool MayReplace(const QString& path);
    // Whether the hex's system may go: asks "Aktuelle Daten verwerfen?" when
    // it holds data, after taking in what its window is typing.
    bool MayDiscard(HexCoord hex);
    // Rolls the hex (see SectorDocument::RollHex) and tells the seed used.
    bool RollHexAndTell(HexCoord hex, std::optional<std::uint64_t> seed);
    // Whether the sector has a kind for a route; tells so when it has none.
    bool HasRouteKinds();
    bool WriteSector(const QString& path);
    // Runs a command of the hex menu; whatever it throws is shown.
    void Run(const std::function<void()>& command);

    Dialogs& dialogs_;
    SectorDocument* document_;
    QList<QPointer<TTable>> systemWindows_;
    bool players_ = false;
};

} // namespace kelvoran

#pragma once

#include "generator/sector.h"
#include "generator/system_summary.h"
#include "storage/sector_notes.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QUndoStack;

namespace kelvoran {

class SystemDocument;

// A sector apart from any window: its name, size and roll, its routes, and
// for each occupied hex the system's name and seed and a SystemDocument with
// its sheet. A system window shows a hex's document as it shows any other,
// so its edits are edits of the sector: the sector is modified while any of
// its systems is, and saving the sector saves them all.
//
// The sector's own edits (a hex rolled, renamed, filled from a file or
// emptied, routes and their kinds) go on the sector's undo stack. A hex's
// document stays the same object while the hex holds it; an edit that takes
// it out of the sector (removal, a new roll, a file in its place) keeps it in
// the undo command, edits and history included, and undo puts it back.
//
// The notes of a hex's system are its document's (SystemDocument::Notes()),
// edited on its stack and going wherever the document goes; the sector's
// own note is the sector's, edited on the sector's stack.
class SectorDocument final : public QObject {
    Q_OBJECT
public:
    // What a hex holds while occupied.
    struct Hex {
        std::string name; // UTF-8
        std::unique_ptr<SystemDocument> document;
        SystemSummary summary;
        // The seed of the system as it is now: its document's, which a roll
        // in its window (and the roll's undo) changes. Kept nowhere else, so
        // that the file never names a seed whose roll is not what it holds.
        std::optional<std::uint64_t> Seed() const;
    };

    explicit SectorDocument(QObject* parent = nullptr);
    explicit SectorDocument(Sector sector, QObject* parent = nullptr);
    ~SectorDocument() override;

    QString Name() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::optional<std::uint64_t> Seed() const { return seed_; }
    int Density() const { return density_; }
    const std::vector<RouteKind>& RouteKinds() const { return routeKinds_; }
    const std::vector<Route>& Routes() const { return routes_; }
    // The occupied hexes in hex order.
    const std::map<HexCoord, Hex>& Hexes() const { return hexes_; }
    // The hex's entry, null for an empty hex or one outside the sector.
    const Hex* HexAt(HexCoord hex) const;
    SystemDocument* SystemOf(HexCoord hex) const;
    // The hex whose system `document` is; nothing when it is none of the
    // sector's (any more).
    std::optional<HexCoord> HexOf(const SystemDocument& document) const;
    // The routes that begin or end in the hex, as indexes into Routes().
    std::vector<int> RoutesOf(HexCoord hex) const;

    QUndoStack& UndoStack() const { return *stack_; }
    // The sector or any of its systems is not as last read or written.
    bool Modified() const;
    // The sector file it was read from or last written to; empty when new.
    const QString& FilePath() const { return filePath_; }
    void SetFilePath(const QString& path);

    // The sector's own note; the game master's unless marked otherwise.
    const Note& SectorNote() const { return sectorNote_; }

    // A copy of everything, to be written or exported.
    Sector Snapshot() const;
    // A copy of the notes: the sector's own and each hex's system's.
    SectorNotes NotesSnapshot() const;
    // A sector that was read (or rolled): in place of everything, kept in
    // `path` (empty for a new one), with no history and not modified. Each
    // hex's system gets its notes, the sector its own.
    void Load(Sector sector, const QString& path);
    void Load(Sector sector, SectorNotes notes, const QString& path);
    // The sector was written to `path`: it and each of its systems is saved.
    void MarkSaved(const QString& path);

    // The undoable edits; each returns false and pushes nothing when it
    // would change nothing or the hex lies outside the sector.
    // Rolls the hex's system: with `seed`, or else, for an empty hex of a
    // rolled sector, with the seed the sector's mixing gives the hex (so the
    // hex gets back the system the sector was rolled with), otherwise with
    // one from the clock. Returns the seed used.
    std::optional<std::uint64_t> RollHex(HexCoord hex,
                                         std::optional<std::uint64_t> seed = std::nullopt);
    bool RenameHex(HexCoord hex, const std::string& name);
    // A system read from a file into the hex, in place of what it held; an
    // occupied hex keeps its name, an empty one gets its default name. The
    // file's notes come with it; a hidden system's hex stays hidden.
    bool InsertSystem(HexCoord hex, SystemSheet sheet, SystemNotes notes = {});
    // Empties the hex; the routes to it go with it.
    bool RemoveSystem(HexCoord hex);
    // A route between two different occupied hexes, once per pair and kind.
    bool AddRoute(Route route);
    bool RemoveRoute(int index);
    // Refuses an empty name and one that another kind has: a route's kind is
    // chosen by its name.
    bool RenameRouteKind(int kind, const std::string& name);
    bool HasRouteKind(const std::string& name) const;
    bool SetRouteKindShown(int kind, bool shown);
    // The sector's own note in place of what it is. A text `typed` key by
    // key merges with the typing before it into one undo step, while that is
    // the last change of the note, as a system's notes do.
    bool SetSectorNote(Note note, const QString& name, bool typed = false);
    // A system's own note and marks, or its notes without a row, changed
    // from the sector window: undone there, on this history.
    bool SetSystemMarks(SystemDocument& system, SystemMarks marks, const QString& name,
                        bool typed = false);
    bool SetSystemUnplacedNotes(SystemDocument& system, std::vector<UnplacedNote> notes,
                                const QString& name);

signals:
    // The hex's system came, went, changed its name or its sheet (and with
    // it its summary).
    void HexChanged(HexCoord hex);
    // The document is about to leave the sector: whatever shows it lets go.
    void SystemLeaving(SystemDocument* document);
    void RoutesChanged();
    void RouteKindsChanged();
    // The notes or marks of the hex's system changed (also by undo).
    void HexNotesChanged(HexCoord hex);
    // The sector's own note changed.
    void SectorNoteChanged();
    // Everything was replaced (Load).
    void Reset();
    void ModifiedChanged(bool modified);
    void FilePathChanged();

private:
    friend class HexCommand;
    friend class RenameHexCommand;
    friend class RoutesCommand;
    friend class RouteKindsCommand;
    friend class SectorNoteCommand;

    // Puts an entry into the hex or takes it out, watching its document
    // while it is there; returns what the hex held.
    std::optional<Hex> SwapHex(HexCoord hex, std::optional<Hex> entry);
    void SetHexName(HexCoord hex, const std::string& name);
    void SetRoutes(std::vector<Route> routes);
    void SetRouteKinds(std::vector<RouteKind> kinds);
    void WriteSectorNote(Note note);
    void Watch(HexCoord hex, SystemDocument& document);
    void UpdateModified();
    bool Inside(HexCoord hex) const { return HexInSector(hex, width_, height_); }

    std::string name_;
    int width_ = SectorDefaultWidth;
    int height_ = SectorDefaultHeight;
    std::optional<std::uint64_t> seed_;
    int density_ = SectorDefaultDensity;
    std::vector<RouteKind> routeKinds_ = DefaultRouteKinds();
    std::vector<Route> routes_;
    std::map<HexCoord, Hex> hexes_;
    Note sectorNote_;
    QUndoStack* stack_;
    QString filePath_;
    bool modified_ = false;
};

// A hex's system as it is filed: "Sektorname – 0304 Name", the caption of its
// window.
QString SectorSystemCaption(const SectorDocument& sector, HexCoord hex);

} // namespace kelvoran

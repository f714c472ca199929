/*
 * Keeps a sector in memory: the systems by hex, each with a document of its own, and the routes,
 * route kinds and note, with one undo stack over them. An edit is checked first, then pushed as a
 * command whose redo writes through a plain setter, and the setter emits the signal that views
 * follow. The systems' documents are watched while they are in the sector, so that summaries and
 * the modified state keep up with edits made in them. Loading replaces everything and starts with
 * an empty history.
 */
#include "sector_document.h"

#include "generator/dice.h"
#include "system_document.h"

#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace kelvoran {

// A hex's entry swapped in or out. Doing and undoing are the same swap: what
// the hex held goes into the command, what the command held into the hex.
// The routes that end in an emptied hex go and come back with it.
class HexCommand final : public QUndoCommand {
public:
    HexCommand(SectorDocument& sector, HexCoord hex, std::optional<SectorDocument::Hex> entry,
               const QString& name)
        : QUndoCommand(name), sector_(sector), hex_(hex), entry_(std::move(entry)),
          routesBefore_(sector.Routes()), routesAfter_(routesBefore_) {
        // No entry means that the hex is being emptied. With routes A-B, B-C and C-D, emptying B
        // leaves C-D in routesAfter_; with an entry both lists stay equal.
        if (!entry_)
            std::erase_if(routesAfter_, [hex](const Route& route) {
                return route.from == hex || route.to == hex;
            });
    }

    void redo() override {
        entry_ = sector_.SwapHex(hex_, std::move(entry_));
        // Comparing the sizes is enough, because routesAfter_ differs from routesBefore_ only by
        // erased routes. Equal sizes mean that there is nothing to set and no RoutesChanged to
        // emit.
        if (routesAfter_.size() != routesBefore_.size())
            sector_.SetRoutes(routesAfter_);
    }
    void undo() override {
        // The system is back in its hex before the routes that end there are set again.
        entry_ = sector_.SwapHex(hex_, std::move(entry_));
        if (routesAfter_.size() != routesBefore_.size())
            sector_.SetRoutes(routesBefore_);
    }

private:
    SectorDocument& sector_;
    HexCoord hex_;
    std::optional<SectorDocument::Hex> entry_;
    std::vector<Route> routesBefore_;
    // Copied from routesBefore_ in the constructor, so it has to stay declared after it.
    std::vector<Route> routesAfter_;
};

// Holds one name, the one that the hex does not show at the moment. Renaming Alt to Neu starts
// with Neu in other_; after redo it holds Alt, after undo Neu again.
class RenameHexCommand final : public QUndoCommand {
public:
    RenameHexCommand(SectorDocument& sector, HexCoord hex, std::string name)
        : QUndoCommand(QStringLiteral("Umbenennen")), sector_(sector), hex_(hex),
          other_(std::move(name)) {}

    void redo() override { Swap(); }
    void undo() override { Swap(); }

private:
    void Swap() {
        // The hex must hold a system here. RenameHex checks that before the push, and undoing in
        // order brings a system removed later back before this step is reached. The old name is
        // copied, since SetHexName overwrites it.
        std::string old = sector_.HexAt(hex_)->name;
        sector_.SetHexName(hex_, other_);
        other_ = std::move(old);
    }

    SectorDocument& sector_;
    HexCoord hex_;
    std::string other_;
};

// Keeps the whole list before and after instead of one route, so that undo restores the order too,
// and with it the indices that RoutesOf hands out.
class RoutesCommand final : public QUndoCommand {
public:
    RoutesCommand(SectorDocument& sector, std::vector<Route> after, const QString& name)
        : QUndoCommand(name), sector_(sector), before_(sector.Routes()), after_(std::move(after)) {}

    void redo() override { sector_.SetRoutes(after_); }
    void undo() override { sector_.SetRoutes(before_); }

private:
    SectorDocument& sector_;
    std::vector<Route> before_;
    std::vector<Route> after_;
};

// Works like RoutesCommand on the list of kinds; it serves both a new name and a kind shown or
// hidden.
class RouteKindsCommand final : public QUndoCommand {
public:
    RouteKindsCommand(SectorDocument& sector, std::vector<RouteKind> after, const QString& name)
        : QUndoCommand(name), sector_(sector), before_(sector.RouteKinds()),
          after_(std::move(after)) {}

    void redo() override { sector_.SetRouteKinds(after_); }
    void undo() override { sector_.SetRouteKinds(before_); }

private:
    SectorDocument& sector_;
    std::vector<RouteKind> before_;
    std::vector<RouteKind> after_;
};

// The sector's note before and after. Typing pushes one command per key;
// consecutive typed ones merge, so that undo takes back what was typed.
class SectorNoteCommand final : public QUndoCommand {
public:
    // The old note is read from the sector here, so the command has to be made before the note is
    // changed.
    SectorNoteCommand(SectorDocument& sector, Note after, const QString& name, bool typing)
        : QUndoCommand(name), sector_(sector), before_(sector.SectorNote()),
          after_(std::move(after)), typing_(typing) {}

    void redo() override { sector_.WriteSectorNote(after_); }
    void undo() override { sector_.WriteSectorNote(before_); }
    int id() const override { return typing_ ? TypingId : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = dynamic_cast<const SectorNoteCommand*>(other);
        if (!next || !next->typing_)
            return false;
        // before_ stays untouched, so undoing the merged step goes back to the note as it was
        // before the first key. The sector needs no comparing, as SetSectorNote pushes onto that
        // sector's own stack.
        after_ = next->after_;
        return true;
    }

private:
    static constexpr int TypingId = 0x536e74; // "Snt"
    SectorDocument& sector_;
    Note before_;
    Note after_;
    bool typing_;
};

// A system's own note and marks, or its notes without a row, changed from
// the sector window: on the sector's history, so that its "Rückgängig"
// undoes them, written through the system's document, so that the system's
// window shows them too. Typing merges as for the sector's note. A document
// that has left the sector is gone with its command's state, or kept by the
// command that took it out; the pointer guards the rest.
class SystemNotesCommand final : public QUndoCommand {
public:
    // Each constructor fills one pair of states, marks or unplaced notes, and leaves the other
    // pair empty; Write passes over the empty one.
    SystemNotesCommand(SystemDocument& system, SystemMarks after, const QString& name, bool typing)
        : QUndoCommand(name), system_(&system), marksBefore_(system.Notes().Marks()),
          marksAfter_(std::move(after)), typing_(typing) {}
    SystemNotesCommand(SystemDocument& system, std::vector<UnplacedNote> after, const QString& name)
        : QUndoCommand(name), system_(&system), unplacedBefore_(system.Notes().Unplaced()),
          unplacedAfter_(std::move(after)), typing_(false) {}

    void redo() override { Write(marksAfter_, unplacedAfter_); }
    void undo() override { Write(marksBefore_, unplacedBefore_); }
    int id() const override { return typing_ ? TypingId : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = dynamic_cast<const SystemNotesCommand*>(other);
        // Typing into another system's note starts a new step, or undo would write one system's
        // text into the other.
        if (!next || !next->typing_ || next->system_ != system_)
            return false;
        // Typed commands come from the constructor for marks, so the marks are all there is to
        // take over.
        marksAfter_ = next->marksAfter_;
        return true;
    }

private:
    void Write(const std::optional<SystemMarks>& marks,
               const std::optional<std::vector<UnplacedNote>>& unplaced) {
        // The pointer turns null when the document is destroyed; the step then changes nothing. A
        // document that a HexCommand puts back is still the same object, so the pointer finds it
        // again.
        if (!system_)
            return;
        if (marks)
            system_->WriteMarks(*marks);
        if (unplaced)
            system_->WriteUnplacedNotes(*unplaced);
    }

    static constexpr int TypingId = 0x53796e; // "Syn"
    QPointer<SystemDocument> system_;
    std::optional<SystemMarks> marksBefore_;
    std::optional<SystemMarks> marksAfter_;
    std::optional<std::vector<UnplacedNote>> unplacedBefore_;
    std::optional<std::vector<UnplacedNote>> unplacedAfter_;
    bool typing_;
};

namespace {

// Makes an entry that is not yet part of a sector: its summary is unset and nobody listens to its
// document. Load and SwapHex fill in the summary and call Watch.
SectorDocument::Hex EntryOf(SectorSystem system, SystemNotes notes = {}) {
    SectorDocument::Hex entry;
    entry.name = std::move(system.name);
    entry.document = std::make_unique<SystemDocument>();
    // Read, not typed: no history, not modified.
    entry.document->Load(std::move(system.sheet), std::move(notes), QString());
    entry.document->ShowSeed(system.seed);
    return entry;
}

// A system put in place of a hidden one keeps the hidden one's secret: it
// keeps its name, and the name must not reach the players.
SystemNotes KeepingHiddenMark(const SectorDocument::Hex* held, SystemNotes notes) {
    // An empty hex (null) or a shown system leaves the notes as they are. The mark is only ever
    // added: notes that come in hidden stay hidden whatever the hex held.
    if (held && held->document->Notes().SystemHidden() && !notes.SystemHidden()) {
        SystemMarks marks = notes.Marks();
        marks.hidden = true;
        notes.SetMarks(std::move(marks));
    }
    return notes;
}

// Routes have no direction: A to B and B to A of kind 0 are the same route, while A to B of kind 1
// is another.
bool SameRoute(const Route& a, const Route& b) {
    return a.kind == b.kind &&
           ((a.from == b.from && a.to == b.to) || (a.from == b.to && a.to == b.from));
}

} // namespace

std::optional<std::uint64_t> SectorDocument::Hex::Seed() const {
    return document->Seed();
}

SectorDocument::SectorDocument(QObject* parent) : SectorDocument(Sector(), parent) {}

SectorDocument::SectorDocument(Sector sector, QObject* parent)
    : QObject(parent), stack_(new QUndoStack(this)) {
    // Connected before anything is loaded, so that each change between clean and not clean reaches
    // UpdateModified.
    connect(stack_, &QUndoStack::cleanChanged, this, &SectorDocument::UpdateModified);
    Load(std::move(sector), SectorNotes(), QString());
}

SectorDocument::~SectorDocument() {
    // The commands hold documents of their own and reach back into the
    // sector when they go: they go first, while the sector is whole.
    stack_->disconnect(this);
    // Clearing a stack that is not clean emits cleanChanged, which would run UpdateModified and
    // signal from a sector that is being destroyed; hence the disconnect before it.
    stack_->clear();
    for (auto& [hex, entry] : hexes_)
        entry.document->disconnect(this);
}

QString SectorDocument::Name() const {
    return QString::fromStdString(name_);
}

// Null for a hex without a system. The pointer leads into hexes_, so it must not be kept across a
// SwapHex or a Load, which take entries out.
const SectorDocument::Hex* SectorDocument::HexAt(HexCoord hex) const {
    const auto found = hexes_.find(hex);
    return found == hexes_.end() ? nullptr : &found->second;
}

SystemDocument* SectorDocument::SystemOf(HexCoord hex) const {
    const Hex* entry = HexAt(hex);
    return entry ? entry->document.get() : nullptr;
}

// Compares addresses, not contents. A document that a command holds after its system was replaced
// or removed is in no hex and gives nullopt.
std::optional<HexCoord> SectorDocument::HexOf(const SystemDocument& document) const {
    for (const auto& [hex, entry] : hexes_)
        if (entry.document.get() == &document)
            return hex;
    return std::nullopt;
}

// The results are positions in routes_, as RemoveRoute takes them; they hold until the routes are
// next set.
std::vector<int> SectorDocument::RoutesOf(HexCoord hex) const {
    std::vector<int> found;
    for (std::size_t i = 0; i < routes_.size(); ++i)
        if (routes_[i].from == hex || routes_[i].to == hex)
            found.push_back(static_cast<int>(i));
    return found;
}

bool SectorDocument::Modified() const {
    return modified_;
}

void SectorDocument::SetFilePath(const QString& path) {
    if (path == filePath_)
        return;
    filePath_ = path;
    emit FilePathChanged();
}

// Copies the sheets and names, so that the result is independent of later edits. The notes are not
// in it; NotesSnapshot gives them separately, and Load takes the two together.
Sector SectorDocument::Snapshot() const {
    Sector sector;
    sector.name = name_;
    sector.width = width_;
    sector.height = height_;
    sector.seed = seed_;
    sector.density = density_;
    sector.routeKinds = routeKinds_;
    sector.routes = routes_;
    sector.systems.reserve(hexes_.size());
    for (const auto& [hex, entry] : hexes_)
        sector.systems.push_back({hex, entry.name, entry.Seed(), entry.document->Sheet()});
    return sector;
}

SectorNotes SectorDocument::NotesSnapshot() const {
    SectorNotes notes;
    notes.note = sectorNote_;
    for (const auto& [hex, entry] : hexes_)
        notes.Set(hex, entry.document->Notes());
    return notes;
}

void SectorDocument::Load(Sector sector, const QString& path) {
    Load(std::move(sector), SectorNotes(), path);
}

void SectorDocument::Load(Sector sector, SectorNotes notes, const QString& path) {
    // The history goes first: its commands hold documents that may still be
    // shown, and they are told to let go like the sector's own.
    stack_->clear();
    for (auto& [hex, entry] : hexes_) {
        // Disconnected first, so that whatever the listeners of SystemLeaving do to the document
        // no longer comes back here. The entry is still in hexes_ while they run.
        entry.document->disconnect(this);
        emit SystemLeaving(entry.document.get());
    }
    hexes_.clear();
    name_ = std::move(sector.name);
    width_ = sector.width;
    height_ = sector.height;
    seed_ = sector.seed;
    density_ = sector.density;
    routeKinds_ = std::move(sector.routeKinds);
    routes_ = std::move(sector.routes);
    sectorNote_ = std::move(notes.note);
    for (SectorSystem& system : sector.systems) {
        // Copied out because EntryOf takes the system over as a whole.
        const HexCoord hex = system.hex;
        const auto found = notes.systems.find(hex);
        // A system without notes of its own gets empty ones.
        Hex entry =
            EntryOf(std::move(system),
                    found == notes.systems.end() ? SystemNotes() : std::move(found->second));
        entry.summary = SummarizeSystem(entry.document->Sheet());
        Watch(hex, *entry.document);
        hexes_.emplace(hex, std::move(entry));
    }
    SetFilePath(path);
    stack_->setClean();
    emit Reset();
    // The old documents left without a ModifiedChanged of their own, so the state is worked out
    // anew, after Reset has told the views of the new sector.
    UpdateModified();
}

// Modified looks at the stack and at every system, so both have to be marked: with the stack alone
// clean, one edited system would keep the sector modified.
void SectorDocument::MarkSaved(const QString& path) {
    // The systems have no file of their own: they are saved in the sector's.
    for (auto& [hex, entry] : hexes_)
        entry.document->MarkSaved(QString());
    SetFilePath(path);
    stack_->setClean();
    UpdateModified();
}

// Ties a document's signals to its hex. Whoever takes the document out must disconnect it, or its
// later changes would be reported for a hex that may hold another system.
void SectorDocument::Watch(HexCoord hex, SystemDocument& document) {
    connect(&document, &SystemDocument::ModifiedChanged, this, &SectorDocument::UpdateModified);
    // The summary follows every change of the sheet, typed, rolled or undone.
    connect(&document, &SystemDocument::Changed, this, [this, hex] {
        // Looked up by hex each time instead of keeping a pointer to the entry, since Watch is
        // called before the entry is placed in hexes_.
        const auto found = hexes_.find(hex);
        if (found == hexes_.end())
            return;
        found->second.summary = SummarizeSystem(found->second.document->Sheet());
        emit HexChanged(hex);
    });
    connect(&document, &SystemDocument::NotesChanged, this, [this, hex] {
        if (hexes_.contains(hex))
            emit HexNotesChanged(hex);
    });
}

// Edits in a system's own history do not touch this stack, so the documents are asked too, up to
// the first modified one; with the stack not clean none is asked. The signal goes out only when
// the answer flips, which makes repeated calls harmless.
void SectorDocument::UpdateModified() {
    bool modified = !stack_->isClean();
    for (auto it = hexes_.begin(); !modified && it != hexes_.end(); ++it)
        modified = it->second.document->Modified();
    if (modified == modified_)
        return;
    modified_ = modified;
    emit ModifiedChanged(modified);
}

// Puts an entry into the hex, or empties it when given none, and hands back what was there,
// nullopt for an empty hex. It records no history itself: HexCommand calls it both ways and keeps
// the returned entry, and with it the document, alive.
std::optional<SectorDocument::Hex> SectorDocument::SwapHex(HexCoord hex, std::optional<Hex> entry) {
    std::optional<Hex> old;
    if (auto found = hexes_.find(hex); found != hexes_.end()) {
        found->second.document->disconnect(this);
        // Sent while the entry is still in its hex, so a listener can still find the document's
        // place with HexOf.
        emit SystemLeaving(found->second.document.get());
        old = std::move(found->second);
        hexes_.erase(found);
    }
    if (entry) {
        // An entry fresh from EntryOf has no summary yet, and one kept by a command was not
        // watched meanwhile, so it is made anew.
        entry->summary = SummarizeSystem(entry->document->Sheet());
        Watch(hex, *entry->document);
        hexes_.emplace(hex, std::move(*entry));
    }
    // Sent once, after both halves of the swap, so that listeners see the new system and not an
    // empty hex in between.
    emit HexChanged(hex);
    // The swap itself can change the state, for instance when the system taken out was the only
    // modified one.
    UpdateModified();
    return old;
}

// Like the setters below, this writes at once and without history; edits that are to be undoable
// go through RenameHex and its like.
void SectorDocument::SetHexName(HexCoord hex, const std::string& name) {
    auto found = hexes_.find(hex);
    if (found == hexes_.end())
        return;
    found->second.name = name;
    emit HexChanged(hex);
}

// Takes the list unchecked; AddRoute and RemoveRoute check before they push.
void SectorDocument::SetRoutes(std::vector<Route> routes) {
    routes_ = std::move(routes);
    emit RoutesChanged();
}

void SectorDocument::SetRouteKinds(std::vector<RouteKind> kinds) {
    routeKinds_ = std::move(kinds);
    emit RouteKindsChanged();
}

void SectorDocument::WriteSectorNote(Note note) {
    sectorNote_ = std::move(note);
    emit SectorNoteChanged();
}

bool SectorDocument::SetSectorNote(Note note, const QString& name, bool typed) {
    // An unchanged note pushes nothing, so no empty step lands in the history; false tells the
    // caller so.
    if (note == sectorNote_)
        return false;
    stack_->push(new SectorNoteCommand(*this, std::move(note), name, typed));
    return true;
}

// Replaces all the marks at once, so a caller changing one of them has to pass the others along as
// they are.
bool SectorDocument::SetSystemMarks(SystemDocument& system, SystemMarks marks, const QString& name,
                                    bool typed) {
    if (marks == system.Notes().Marks())
        return false;
    stack_->push(new SystemNotesCommand(system, std::move(marks), name, typed));
    return true;
}

bool SectorDocument::SetSystemUnplacedNotes(SystemDocument& system, std::vector<UnplacedNote> notes,
                                            const QString& name) {
    if (notes == system.Notes().Unplaced())
        return false;
    // Made without typing, so each call stays an undo step of its own.
    stack_->push(new SystemNotesCommand(system, std::move(notes), name));
    return true;
}

std::optional<std::uint64_t> SectorDocument::RollHex(HexCoord hex,
                                                     std::optional<std::uint64_t> seed) {
    if (!Inside(hex))
        return std::nullopt;
    const Hex* held = HexAt(hex);
    // A given seed wins. Without one, an empty hex in a sector with a seed gets the seed derived
    // from that and the hex; an occupied hex, or a sector without a seed, gets one from the clock.
    // The seed used is returned.
    if (!seed)
        seed = seed_ && !held ? SystemSeedOfHex(*seed_, hex) : ClockSeed();
    SectorSystem rolled = RollSectorSystem(hex, *seed);
    if (held)
        rolled.name = held->name;
    // The new system starts without the old one's notes, keeping at most the hidden mark; the old
    // notes come back with their document on undo. The push takes the old entry out of hexes_, so
    // held must not be used after it.
    stack_->push(new HexCommand(*this, hex, EntryOf(std::move(rolled), KeepingHiddenMark(held, {})),
                                QStringLiteral("System würfeln")));
    return seed;
}

bool SectorDocument::RenameHex(HexCoord hex, const std::string& name) {
    // An empty hex has no name to change, and the same name again would be a step without effect.
    const Hex* held = HexAt(hex);
    if (!held || held->name == name)
        return false;
    stack_->push(new RenameHexCommand(*this, hex, name));
    return true;
}

bool SectorDocument::InsertSystem(HexCoord hex, SystemSheet sheet, SystemNotes notes) {
    if (!Inside(hex))
        return false;
    const Hex* held = HexAt(hex);
    // The name is the one the hex already has, or the default for an empty hex. There is no seed,
    // since the sheet was handed in and not rolled here.
    SectorSystem system{hex, held ? held->name : DefaultSystemName(hex), std::nullopt,
                        std::move(sheet)};
    stack_->push(new HexCommand(
        *this, hex, EntryOf(std::move(system), KeepingHiddenMark(held, std::move(notes))),
        QStringLiteral("Systemdatei einfügen")));
    return true;
}

bool SectorDocument::RemoveSystem(HexCoord hex) {
    if (!HexAt(hex))
        return false;
    // Passing no entry also makes the command drop the routes that end in this hex.
    stack_->push(new HexCommand(*this, hex, std::nullopt, QStringLiteral("System entfernen")));
    return true;
}

bool SectorDocument::AddRoute(Route route) {
    // Both ends must be different hexes that hold systems, and the kind a position in routeKinds_:
    // with three kinds, 0 to 2 pass and 3 is refused.
    if (route.from == route.to || !HexAt(route.from) || !HexAt(route.to) || route.kind < 0 ||
        route.kind >= static_cast<int>(routeKinds_.size()))
        return false;
    if (std::any_of(routes_.begin(), routes_.end(),
                    [&route](const Route& other) { return SameRoute(route, other); }))
        return false;
    std::vector<Route> after = routes_;
    after.push_back(route);
    stack_->push(new RoutesCommand(*this, std::move(after), QStringLiteral("Route")));
    return true;
}

bool SectorDocument::RemoveRoute(int index) {
    if (index < 0 || index >= static_cast<int>(routes_.size()))
        return false;
    std::vector<Route> after = routes_;
    // Later routes move up by one: after removing index 1 of four, the former 2 and 3 are 1 and 2.
    after.erase(after.begin() + index);
    stack_->push(new RoutesCommand(*this, std::move(after), QStringLiteral("Route entfernen")));
    return true;
}

bool SectorDocument::RenameRouteKind(int kind, const std::string& name) {
    // The range is checked before the kind is indexed. Names stay non-empty and distinct; the
    // routes refer to a kind by its position, so a new name leaves them as they are.
    if (kind < 0 || kind >= static_cast<int>(routeKinds_.size()) ||
        routeKinds_[static_cast<std::size_t>(kind)].name == name || name.empty() ||
        HasRouteKind(name))
        return false;
    std::vector<RouteKind> after = routeKinds_;
    after[static_cast<std::size_t>(kind)].name = name;
    stack_->push(
        new RouteKindsCommand(*this, std::move(after), QStringLiteral("Routenart umbenennen")));
    return true;
}

bool SectorDocument::HasRouteKind(const std::string& name) const {
    return std::any_of(routeKinds_.begin(), routeKinds_.end(),
                       [&name](const RouteKind& kind) { return kind.name == name; });
}

// Showing or hiding a kind is an undoable step as well, and so makes the sector modified; its
// routes stay in routes_.
bool SectorDocument::SetRouteKindShown(int kind, bool shown) {
    if (kind < 0 || kind >= static_cast<int>(routeKinds_.size()) ||
        routeKinds_[static_cast<std::size_t>(kind)].shown == shown)
        return false;
    std::vector<RouteKind> after = routeKinds_;
    after[static_cast<std::size_t>(kind)].shown = shown;
    stack_->push(new RouteKindsCommand(*this, std::move(after),
                                       shown ? QStringLiteral("Routenart zeigen")
                                             : QStringLiteral("Routenart ausblenden")));
    return true;
}

QString SectorSystemCaption(const SectorDocument& sector, HexCoord hex) {
    const SectorDocument::Hex* entry = sector.HexAt(hex);
    QString caption =
        sector.Name() + QStringLiteral(" \u2013 ") + QString::fromStdString(HexNumber(hex));
    // For an empty hex the caption ends with the hex number.
    if (entry)
        caption += u' ' + QString::fromStdString(entry->name);
    return caption;
}

} // namespace kelvoran

// A sector document's notes: the sector's own note on the sector's stack,
// each hex's notes in its system's document, both carried by Load and
// NotesSnapshot and by the edits that take a document out of the sector.
#include "document/sector_document.h"

#include "document/system_document.h"
#include "storage/players_view.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvoran {
namespace {

constexpr std::uint64_t SectorSeed = 20261226;

Note Public(std::string text) {
    return {std::move(text), false};
}

// Notes as the game master leaves them: a row's note, the system's own,
// the whole system hidden.
SystemNotes Marked(const std::string& text) {
    SystemNotes notes;
    notes.SetRow(1, {Note{"Zeile: " + text}, false});
    SystemMarks marks;
    marks.note = Public("System: " + text);
    marks.hidden = true;
    notes.SetMarks(marks);
    return notes;
}

SystemNotes HiddenOnly() {
    SystemNotes notes;
    SystemMarks marks;
    marks.hidden = true;
    notes.SetMarks(marks);
    return notes;
}

struct Rolled {
    SectorDocument sector{RollSector("Randzone", 8, 10, 50, SectorSeed)};
    HexCoord first = sector.Hexes().begin()->first;
    HexCoord second = std::next(sector.Hexes().begin())->first;
};

TEST(SectorDocumentNotes, LoadGivesEachHexItsNotesAndSnapshotGivesThemBack) {
    Rolled rolled;
    SectorNotes notes;
    notes.note = Public("Der Sektor");
    notes.Set(rolled.first, Marked("eins"));
    notes.Set(rolled.second, Marked("zwei"));

    SectorDocument sector;
    QSignalSpy reset(&sector, &SectorDocument::Reset);
    sector.Load(rolled.sector.Snapshot(), notes, QStringLiteral("/tmp/randzone.KVS"));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(sector.SectorNote(), notes.note);
    EXPECT_EQ(sector.SystemOf(rolled.first)->Notes(), notes.Of(rolled.first));
    EXPECT_EQ(sector.SystemOf(rolled.second)->Notes(), notes.Of(rolled.second));
    // Read, not typed: nothing to undo, nothing modified, neither in the
    // sector nor in a system.
    EXPECT_FALSE(sector.Modified());
    EXPECT_FALSE(sector.UndoStack().canUndo());
    EXPECT_FALSE(sector.SystemOf(rolled.first)->UndoStack().canUndo());
    EXPECT_EQ(sector.NotesSnapshot(), notes);

    // The notes-free load leaves none behind, the sector's own included.
    sector.Load(rolled.sector.Snapshot(), QString());
    EXPECT_TRUE(sector.NotesSnapshot().Empty());
}

TEST(SectorDocumentNotes, TheSectorNoteIsUndoableAndTypingMergesIntoOneStep) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    QSignalSpy changed(&sector, &SectorDocument::SectorNoteChanged);
    for (const char* typed : {"G", "Ge", "Geh", "Geheim"}) {
        Note note = sector.SectorNote();
        note.text = typed;
        ASSERT_TRUE(sector.SetSectorNote(note, QStringLiteral("Notiz"), true));
    }
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(sector.Modified());
    EXPECT_EQ(sector.UndoStack().count(), 1);
    EXPECT_EQ(sector.UndoStack().undoText(), QStringLiteral("Notiz"));

    // A mark is a step of its own, and so is typing after it.
    Note shown = sector.SectorNote();
    shown.hidden = false;
    ASSERT_TRUE(sector.SetSectorNote(shown, QStringLiteral("Nur Spielleitung")));
    shown.text += "!";
    ASSERT_TRUE(sector.SetSectorNote(shown, QStringLiteral("Notiz"), true));
    EXPECT_EQ(sector.UndoStack().count(), 3);
    // The same note again changes nothing and pushes nothing.
    EXPECT_FALSE(sector.SetSectorNote(shown, QStringLiteral("Notiz"), true));
    EXPECT_EQ(sector.UndoStack().count(), 3);

    sector.UndoStack().undo();
    EXPECT_EQ(sector.SectorNote(), (Note{"Geheim", false}));
    sector.UndoStack().undo();
    EXPECT_EQ(sector.SectorNote(), (Note{"Geheim", true}));
    sector.UndoStack().undo();
    EXPECT_TRUE(sector.SectorNote().IsDefault());
    EXPECT_FALSE(sector.Modified());
    sector.UndoStack().redo();
    EXPECT_EQ(sector.NotesSnapshot().note.text, "Geheim");
}

TEST(SectorDocumentNotes, EditingAHexsNotesModifiesTheSectorAndTellsTheHex) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    SystemDocument& system = *sector.SystemOf(rolled.first);
    QSignalSpy notesChanged(&sector, &SectorDocument::HexNotesChanged);

    ASSERT_TRUE(system.SetSystemNote(Public("Station"), QStringLiteral("Notiz"), true));
    ASSERT_EQ(notesChanged.count(), 1);
    EXPECT_EQ(notesChanged.at(0).at(0).value<HexCoord>(), rolled.first);
    EXPECT_TRUE(sector.Modified());
    EXPECT_EQ(sector.NotesSnapshot().Of(rolled.first).SystemNote().text, "Station");

    ASSERT_TRUE(system.SetSystemHidden(true, QStringLiteral("Nur Spielleitung")));
    EXPECT_TRUE(sector.NotesSnapshot().Of(rolled.first).SystemHidden());
    system.UndoStack().undo();
    system.UndoStack().undo();
    EXPECT_FALSE(sector.Modified());
    EXPECT_TRUE(sector.NotesSnapshot().Of(rolled.first).Empty());

    // Saved, the notes are part of what the sector saved.
    ASSERT_TRUE(system.SetRowHidden(1, true, QStringLiteral("Nur Spielleitung")));
    sector.MarkSaved(QStringLiteral("/tmp/randzone.KVS"));
    EXPECT_FALSE(sector.Modified());
    EXPECT_FALSE(system.Modified());
}

// The edits that take a hex's document out of the sector: those that put
// another system in its place (all that `replacingOnly` asks for), and the
// removal.
using HexEdit = std::pair<const char*, std::function<bool(SectorDocument&, HexCoord)>>;
std::vector<HexEdit> HexLeavingEdits(bool replacingOnly) {
    std::vector<HexEdit> edits = {
        {"reroll", [](SectorDocument& s, HexCoord h) { return s.RollHex(h, 7).has_value(); }},
        {"insert",
         [](SectorDocument& s, HexCoord h) {
             return s.InsertSystem(h, testing::SheetOf({"Fremd;Planet"}));
         }},
    };
    if (!replacingOnly)
        edits.insert(edits.begin(),
                     {"remove", [](SectorDocument& s, HexCoord h) { return s.RemoveSystem(h); }});
    return edits;
}

// Every edit that takes a hex's document out of the sector keeps it, and
// with it its notes, in the undo command; undo brings both back.
TEST(SectorDocumentNotes, AHexsNotesLeaveAndComeBackWithItsDocument) {
    for (const auto& [name, edit] : HexLeavingEdits(false)) {
        SCOPED_TRACE(name);
        Rolled rolled;
        SectorDocument& sector = rolled.sector;
        SystemDocument* before = sector.SystemOf(rolled.first);
        before->Load(before->Sheet(), Marked("alt"), QString());
        const SystemNotes kept = before->Notes();

        ASSERT_TRUE(edit(sector, rolled.first));
        // What takes the hex's place starts without notes, but for the
        // hidden system's mark: it keeps the hidden system's name.
        const SystemNotes after = sector.NotesSnapshot().Of(rolled.first);
        const SystemNotes expected = sector.HexAt(rolled.first) ? HiddenOnly() : SystemNotes{};
        EXPECT_EQ(after, expected);
        sector.UndoStack().undo();
        EXPECT_EQ(sector.SystemOf(rolled.first), before);
        EXPECT_EQ(sector.NotesSnapshot().Of(rolled.first), kept);
        sector.UndoStack().redo();
        EXPECT_EQ(sector.NotesSnapshot().Of(rolled.first), expected);
    }
}

// Rerolled or replaced by a file, a hidden system stays hidden from the
// players, name and all; a public one stays public.
TEST(SectorDocumentNotes, ARerolledOrInsertedSystemKeepsTheHexsHiddenMark) {
    for (const auto& [name, edit] : HexLeavingEdits(true)) {
        SCOPED_TRACE(name);
        Rolled rolled;
        SectorDocument& sector = rolled.sector;
        ASSERT_TRUE(sector.RenameHex(rolled.first, "Geheime-Werft"));
        ASSERT_TRUE(sector.SystemOf(rolled.first)->SetSystemHidden(true, QStringLiteral("x")));
        ASSERT_TRUE(edit(sector, rolled.first));
        ASSERT_TRUE(edit(sector, rolled.second));
        const PlayersSector players = ForPlayers(sector.Snapshot(), sector.NotesSnapshot());
        EXPECT_EQ(players.sector.SystemAt(rolled.first), nullptr);
        EXPECT_NE(players.sector.SystemAt(rolled.second), nullptr);
        EXPECT_FALSE(sector.NotesSnapshot().Of(rolled.second).SystemHidden());
    }
}

} // namespace
} // namespace kelvoran

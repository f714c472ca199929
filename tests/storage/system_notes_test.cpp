// The game master's notes and marks: they stay with their rows as rows come
// and go, and they live in a file of their own beside the system file, which
// they find their rows in again, or, where a row is gone or no longer the
// same, keep among the notes without a row. Nothing written is ever lost.
#include "storage/notes_file.h"
#include "storage/system_notes.h"
#include "storage_test_support.h"
#include "tests/support/sheet_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::NoJsonSchema;
using testing::ReadBytes;
using testing::SchemaCheck;
using testing::SheetOf;
using testing::WriteBytes;

// The note is hidden by default because that is also what an untouched row's note reports, and the
// row itself stays public, so Texts adds no "*" to it.
RowNotes NoteOf(const std::string& text, bool hidden = true) {
    return RowNotes{Note{text, hidden}, false};
}

// The rows that have notes, as row number and text; a hidden row's text
// gets a "*".
std::vector<std::pair<int, std::string>> Texts(const SystemNotes& notes) {
    // Only rows that Rows() lists come out, in its order, so comparing the result also checks that
    // order. A hidden row without a note shows as a bare "*".
    std::vector<std::pair<int, std::string>> texts;
    for (const SystemNotes::Entry& entry : notes.Rows())
        texts.emplace_back(entry.row, entry.notes.note.text + (entry.notes.hidden ? "*" : ""));
    return texts;
}

// Each pair is a row number and a text. The notes are set one by one with NoteOf, so rows not
// named keep the defaults.
SystemNotes NotesOnRows(const std::vector<std::pair<int, std::string>>& rows) {
    SystemNotes notes;
    for (const auto& [row, text] : rows)
        notes.SetRow(row, NoteOf(text));
    return notes;
}

TEST(SystemNotes, NotesMoveWithTheirRows) {
    // For an insertion nothing is given back, so removed stays empty. The row numbers in after are
    // those that hold once the change is made.
    struct Case {
        const char* what;
        bool insert;
        int at;
        int count;
        std::vector<std::pair<int, std::string>> after;
        std::vector<std::string> removed; // the texts given back, one per row
    };
    // All cases start from B on 2, D on 4 and E on 5. Inserting 2 rows at 4 pushes the note on row
    // 4 itself down as well: D goes to 6 and E to 7. Removing 3 rows from 2 takes rows 2, 3 and 4,
    // so E moves from 5 to 2, and the unnoted row 3 still gives back an empty text in its place.
    const std::vector<Case> cases = {
        {"insert above all", true, 1, 1, {{3, "B"}, {5, "D"}, {6, "E"}}, {}},
        {"insert at a noted row", true, 4, 2, {{2, "B"}, {6, "D"}, {7, "E"}}, {}},
        {"insert below all", true, 6, 1, {{2, "B"}, {4, "D"}, {5, "E"}}, {}},
        {"remove a noted row", false, 4, 1, {{2, "B"}, {4, "E"}}, {"D"}},
        {"remove a row without a note", false, 3, 1, {{2, "B"}, {3, "D"}, {4, "E"}}, {""}},
        {"remove a run across notes", false, 2, 3, {{2, "E"}}, {"B", "", "D"}},
        {"remove below all", false, 6, 2, {{2, "B"}, {4, "D"}, {5, "E"}}, {"", ""}},
    };
    for (const Case& c : cases) {
        // The notes are built anew for each case, since inserting and removing change them in
        // place.
        SystemNotes notes = NotesOnRows({{2, "B"}, {4, "D"}, {5, "E"}});
        std::vector<std::string> removed;
        if (c.insert) {
            notes.InsertRows(c.at, c.count);
        } else {
            for (const RowNotes& row : notes.RemoveRows(c.at, c.count))
                removed.push_back(row.note.text);
        }
        EXPECT_EQ(Texts(notes), c.after) << c.what;
        EXPECT_EQ(removed, c.removed) << c.what;
    }
}

TEST(SystemNotes, RemovedNotesComeBackWhereTheyWere) {
    SystemNotes notes = NotesOnRows({{2, "B"}, {4, "D"}, {5, "E"}});
    // Row 3 has a mark but no text, so this also shows that marks survive the round trip, which
    // comparing texts alone would not.
    notes.SetRow(3, RowNotes{Note{}, true}); // a hidden row without a note
    const SystemNotes before = notes;
    // Taking out rows 2 to 4 moves E up to row 2. Putting the removed rows back at 2 must push E
    // down to 5 again, so the position given to InsertRows has to be the one they were taken from.
    const std::vector<RowNotes> removed = notes.RemoveRows(2, 3);
    notes.InsertRows(2, removed);
    EXPECT_EQ(notes, before);
}

TEST(SystemNotes, DefaultsAreTheGameMastersNotesAndPublicRows) {
    SystemNotes notes;
    EXPECT_TRUE(notes.Empty());
    // Row 7 was never set: reading such a row gives the defaults.
    EXPECT_TRUE(notes.Row(7).note.hidden);
    EXPECT_FALSE(notes.Row(7).hidden);
    EXPECT_FALSE(notes.SystemHidden());
    for (int c = 0; c < 16; ++c)
        EXPECT_FALSE(notes.ColumnHidden(c));

    // Each mark on its own makes the notes worth a file; taking it back
    // makes them empty again.
    const std::vector<std::function<void(SystemNotes&, bool)>> marks = {
        [](SystemNotes& n, bool on) { n.SetRow(3, on ? NoteOf("x") : RowNotes{}); },
        [](SystemNotes& n, bool on) {
            // The row is hidden but its note is empty, so the row's own flag must count by itself.
            n.SetRow(3, RowNotes{Note{}, on});
        },
        [](SystemNotes& n, bool on) {
            // An empty note is hidden by default, so here the departure is making it public: on
            // gives hidden = false, and off gives back the default.
            n.SetRow(3, RowNotes{Note{"", !on}, false});
        },
        [](SystemNotes& n, bool on) { n.SetColumnHidden(15, on); },
        [](SystemNotes& n, bool on) {
            n.SetMarks(SystemMarks{Note{}, on, 0});
        },
        [](SystemNotes& n, bool on) {
            n.SetMarks(SystemMarks{Note{on ? "x" : "", true}, false, 0});
        },
        [](SystemNotes& n, bool on) {
            n.SetUnplaced(on ? std::vector<UnplacedNote>{{"x", "y"}} : std::vector<UnplacedNote>{});
        },
    };
    // The same notes go through every mark, so each must undo itself completely or the next check
    // of Empty() would fail. Rows() must be empty too: a row set back to its defaults may not
    // linger as a blank entry.
    for (std::size_t k = 0; k < marks.size(); ++k) {
        marks[k](notes, true);
        EXPECT_FALSE(notes.Empty()) << k;
        marks[k](notes, false);
        EXPECT_TRUE(notes.Empty()) << k;
        EXPECT_TRUE(notes.Rows().empty()) << k;
    }
}

// A sheet whose name and type cells hold what only Windows-1252 holds: "ä",
// "€" (0x80) and the undefined byte 0x81.
SystemSheet Sheet() {
    // Rows count from 1 in the notes: the sun is row 1, the planets are rows 2 and 3, the blank
    // row is 4 and the moon is row 5.
    return SheetOf({"Z;;;Sonne-1;Sonne;Ha G", "1;;;Gl\xE4nzend \x80\x81;Planet;7",
                    "2;L;;Planet-2;Planet;5", "", ";;12;Begleiter-1;Mond;2"});
}

SystemNotes EveryKind() {
    SystemNotes notes;
    // The last value holds the hidden columns, one bit each: bits 0, 9 and 15 are set, which the
    // file writes as [0, 9, 15].
    notes.SetMarks(SystemMarks{Note{"# Das System\n\nWo *alles* begann.", false}, true,
                               0b1000'0010'0000'0001});
    notes.SetRow(1, RowNotes{Note{"Die Sonne; hei\u00df.", false}, false});
    // The snowman has no place in Windows-1252, so this note survives only if the notes are stored
    // in a wider encoding than the sheet's.
    notes.SetRow(2, RowNotes{Note{"- Bergwerk\n- Schmuggler \u2603", true}, true});
    notes.SetRow(4, RowNotes{Note{}, true});
    // The quotes, the backslash and the CR LF all need escaping in JSON and must come back
    // unchanged.
    notes.SetRow(5, NoteOf("Mond \"Eins\"\r\n\\ Ende"));
    notes.AddUnplaced(UnplacedNote{"alt", "Zeile 9 \u201eX\u201c (Planet)"});
    return notes;
}

TEST(Sidecar, ComesBackAsWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString system = folder.filePath(QStringLiteral("ALPHA.KVX"));
    EXPECT_EQ(SidecarPath(system), folder.filePath(QStringLiteral("ALPHA.KVX.notizen")));
    const SystemSheet sheet = Sheet();
    const SystemNotes notes = EveryKind();
    WriteSidecar(system, notes, sheet);
    const SidecarNotes read = ReadSidecar(system, sheet);
    EXPECT_EQ(read.notes, notes);
    // The message is dereferenced only when the expectation fails, which is just when there is
    // one.
    EXPECT_FALSE(read.message) << read.message->toStdString();

    // The file is what other programs read: UTF-8, the cells as text.
    const std::string bytes = ReadBytes(SidecarPath(system));
    EXPECT_NE(bytes.find("\"format\": \"kelvoran-notes\""), std::string::npos);
    EXPECT_NE(bytes.find("Gl\u00e4nzend \u20ac\u0081"), std::string::npos);
    // An empty optional means the schema check could not run, an empty string that it found
    // nothing wrong. It comes last because skipping leaves the test, and the expectations above
    // should have run by then.
    const std::optional<std::string> failed =
        SchemaCheck(QStringLiteral("kelvoran-notes.schema.json"), {SidecarPath(system)});
    if (!failed)
        GTEST_SKIP() << NoJsonSchema;
    EXPECT_EQ(*failed, "");
}

TEST(Sidecar, EmptyNotesWriteNoFileAndRemoveOneOnlyWhenAsked) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString system = folder.filePath(QStringLiteral("ALPHA.KVX"));
    WriteSidecar(system, SystemNotes(), Sheet());
    EXPECT_FALSE(QFile::exists(SidecarPath(system)));
    // A missing file is no error: it reads as empty notes without a message.
    const SidecarNotes none = ReadSidecar(system, Sheet());
    EXPECT_TRUE(none.notes.Empty());
    EXPECT_FALSE(none.message);

    WriteSidecar(system, EveryKind(), Sheet());
    // With KeepFile, writing empty notes leaves the earlier file as it was, so the next read still
    // finds all the old notes.
    WriteSidecar(system, SystemNotes(), Sheet(), EmptyNotes::KeepFile);
    EXPECT_EQ(ReadSidecar(system, Sheet()).notes, EveryKind());
    WriteSidecar(system, SystemNotes(), Sheet(), EmptyNotes::RemoveFile);
    EXPECT_FALSE(QFile::exists(SidecarPath(system)));
    EXPECT_EQ(testing::Entries(folder.path()), QStringList());
}

// The system file was changed by another program: the notes of rows that
// are still the same find them; the others are kept without a row, and
// saving again keeps them still.
TEST(Sidecar, NotesOfChangedRowsAreKeptWithoutARow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString system = folder.filePath(QStringLiteral("ALPHA.KVX"));
    WriteSidecar(system, EveryKind(), Sheet());
    // Row 2 renamed, row 4 (blank, hidden) and row 5 gone.
    const SystemSheet changed =
        SheetOf({"Z;;;Sonne-1;Sonne;Ha G", "1;;;Anders;Planet;7", "2;L;;Planet-2;Planet;5"});
    const SidecarNotes read = ReadSidecar(system, changed);
    ASSERT_TRUE(read.message);
    // The three are the notes of rows 2, 4 and 5. Row 4 counts for its hidden mark alone, while
    // "alt" does not, as it had no row before.
    EXPECT_EQ(read.message->toStdString(),
              "3 Notizen in " + SidecarPath(system).toStdString() +
                  " passen zu keiner Zeile der Systemdatei mehr und stehen unter "
                  "\u201eNotizen ohne Zeile\u201c.");
    EXPECT_EQ(Texts(read.notes),
              (std::vector<std::pair<int, std::string>>{{1, "Die Sonne; hei\u00df."}}));
    EXPECT_EQ(read.notes.Marks(), EveryKind().Marks());
    // Notes that already had no row come first, then the newly lost ones in row order. Each is
    // labelled with its old row number, name and type, which must come from the notes file since
    // the changed sheet no longer has them. A blank row gives only its number, and a hidden one
    // says so.
    const std::vector<UnplacedNote> unplaced = {
        {"alt", "Zeile 9 \u201eX\u201c (Planet)"},
        {"- Bergwerk\n- Schmuggler \u2603",
         "Zeile 2 \u201eGl\u00e4nzend \u20ac\u0081\u201c (Planet), Zeile nur f\u00fcr die "
         "Spielleitung"},
        {"", "Zeile 4, Zeile nur f\u00fcr die Spielleitung"},
        {"Mond \"Eins\"\r\n\\ Ende", "Zeile 5 \u201eBegleiter-1\u201c (Mond)"},
    };
    EXPECT_EQ(read.notes.Unplaced(), unplaced);

    // Written against the changed sheet, the remaining row note matches and the others no longer
    // look for a row, so the second read has nothing to report.
    WriteSidecar(system, read.notes, changed);
    const SidecarNotes again = ReadSidecar(system, changed);
    EXPECT_EQ(again.notes, read.notes);
    EXPECT_FALSE(again.message);
}

// A file that is no notes' file of ours is kept whole, as one note without
// a row, and saving the notes again keeps it inside the new file.
TEST(Sidecar, ADamagedFileIsKeptAsOneNote) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
        std::string text; // the note it becomes
    };
    const std::string good = SidecarJson(EveryKind(), Sheet());
    // Replaces only the first occurrence. The searched text must be in the good file, or replace
    // throws std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    // The reason narrows with how far reading gets: JSON, then format, version and single entries.
    // Bytes that are not valid UTF-8 are taken as Windows-1252, so 0x80 becomes "€"; that literal
    // is split because the "e" would otherwise count as a hex digit of the escape. Column 16 is
    // just past the last one, 15.
    const std::vector<Case> cases = {
        {"cut off", good.substr(0, good.size() / 2), "kein g\u00fcltiges JSON",
         good.substr(0, good.size() / 2)},
        {"nested a million deep", std::string(1'000'000, '['), "kein g\u00fcltiges JSON",
         std::string(1'000'000, '[')},
        {"not JSON", "Zeile 1: Hafen\n", "kein g\u00fcltiges JSON", "Zeile 1: Hafen\n"},
        {"Windows-1252 text",
         "Gr\xF6\xDF"
         "e\x80",
         "kein g\u00fcltiges JSON", "Gr\u00f6\u00dfe\u20ac"},
        {"foreign", "{\"format\": \"other\", \"version\": 1}",
         "nicht im Format \u201ekelvoran-notes\u201c", "{\"format\": \"other\", \"version\": 1}"},
        {"newer version", replaced("\"version\": 1", "\"version\": 2"), "unbekannte Version",
         replaced("\"version\": 1", "\"version\": 2")},
        {"a row without its name", replaced("\"name\"", "\"nom\""),
         "die Angabe \u201erows\u201c ist ung\u00fcltig", replaced("\"name\"", "\"nom\"")},
        {"columns out of range", replaced("[0, 9, 15]", "[16]"),
         "die Angabe \u201esystem\u201c ist ung\u00fcltig", replaced("[0, 9, 15]", "[16]")},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString system = folder.filePath(QStringLiteral("ALPHA.KVX"));
    const QString path = SidecarPath(system);
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        const SidecarNotes read = ReadSidecar(system, Sheet());
        ASSERT_TRUE(read.message) << c.what;
        EXPECT_EQ(read.message->toStdString(), "Die Notizdatei " + path.toStdString() +
                                                   " ist besch\u00e4digt (" + c.reason +
                                                   "). Ihr Inhalt steht unter \u201eNotizen "
                                                   "ohne Zeile\u201c.")
            << c.what;
        // This has to be an ASSERT, since the next line reads the first element.
        ASSERT_EQ(read.notes.Unplaced().size(), 1U) << c.what;
        EXPECT_EQ(read.notes.Unplaced()[0].text, c.text) << c.what;
        EXPECT_TRUE(read.notes.Rows().empty()) << c.what;

        // The new file is well formed and holds the damaged content as an ordinary note without a
        // row, so reading it again gives the same notes and no message.
        WriteSidecar(system, read.notes, Sheet());
        const SidecarNotes again = ReadSidecar(system, Sheet());
        EXPECT_FALSE(again.message) << c.what;
        EXPECT_EQ(again.notes, read.notes) << c.what;
    }
}

} // namespace
} // namespace kelvoran

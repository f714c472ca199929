// The notes of a system document: they stay with their rows through every
// change of the rows and its undo, editing them is a change like typing, and
// they are saved beside the system file without touching a byte of it.
#include "document/system_document.h"

#include "storage/notes_file.h"
#include "storage/system_file.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

std::string FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return file.readAll().toStdString();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every row's note is its name cell as it was given: wherever the rows go,
// a note that left its row reads differently from the name beside it.
void NoteEveryNamedRow(SystemDocument& document) {
    for (int row = 1; row < document.Sheet().RowCount() - 1; ++row) {
        const std::string name(document.Sheet().CellText(colName, row));
        if (!name.empty())
            document.WriteRowNotes(row, RowNotes{Note{name, row % 2 == 0}, row == 3});
    }
}

// The rows whose notes are not where their names are, and how many notes.
std::string Misplaced(const SystemDocument& document) {
    std::string misplaced;
    for (const SystemNotes::Entry& entry : document.Notes().Rows())
        if (entry.notes.note.text != document.Sheet().CellText(colName, entry.row))
            misplaced += " row " + std::to_string(entry.row) + " has " + entry.notes.note.text;
    return misplaced + " (" + std::to_string(document.Notes().Rows().size()) + " notes)";
}

TEST(DocumentNotes, StayWithTheirRowsThroughEditsUndoAndRedo) {
    SystemDocument document(
        SheetOf({"Z;;;Sonne", "1;;;Eins", "2;L;;Zwei", "3;;;Drei", "4;;;Vier"}));
    NoteEveryNamedRow(document);
    const SystemNotes start = document.Notes();
    const QString name = QStringLiteral("Zeile");
    struct Step {
        const char* what;
        std::function<void()> act;
        std::size_t notes; // how many rows have notes after it
    };
    const std::vector<Step> steps = {
        {"insert above a note", [&] { document.InsertRow(2, name); }, 5},
        {"remove a noted row", [&] { document.RemoveRow(4, name); }, 4},
        {"remove the first row", [&] { document.RemoveRow(1, name); }, 3},
        {"insert above the trailing row",
         [&] { document.InsertRow(document.Sheet().RowCount() - 1, name); }, 3},
        {"type into the trailing row",
         [&] { document.TypeCell(colOrbit, document.Sheet().RowCount() - 1, "9", name); }, 3},
        {"remove the row before the last", [&] { document.RemoveRow(4, name); }, 2},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Misplaced(document), " (" + std::to_string(step.notes) + " notes)") << step.what;
    }
    const SystemNotes end = document.Notes();
    while (document.UndoStack().canUndo()) {
        document.UndoStack().undo();
        EXPECT_EQ(Misplaced(document).find("row"), std::string::npos) << Misplaced(document);
    }
    EXPECT_EQ(document.Notes(), start);
    while (document.UndoStack().canRedo())
        document.UndoStack().redo();
    EXPECT_EQ(document.Notes(), end);
}

TEST(DocumentNotes, ARollStartsWithoutNotesAndItsUndoBringsThemBack) {
    SystemDocument document(SheetOf({"Z;;;Sonne", "1;;;Eins"}));
    ASSERT_TRUE(document.SetRowNote(2, Note{"Hafen", true}, QStringLiteral("Notiz")));
    ASSERT_TRUE(document.SetSystemNote(Note{"System", false}, QStringLiteral("Notiz")));
    ASSERT_TRUE(document.SetColumnHidden(colDataGrid, true, QStringLiteral("Spalte")));
    const SystemNotes before = document.Notes();
    GenerateSystem(document, 7);
    EXPECT_TRUE(document.Notes().Empty());
    document.UndoStack().undo();
    EXPECT_EQ(document.Notes(), before);
    document.UndoStack().redo();
    EXPECT_TRUE(document.Notes().Empty());
}

// Every note edit is undone and redone, counts as a change and is told, as
// typing is; what changes nothing pushes nothing.
TEST(DocumentNotes, EditsAreUndoableChanges) {
    SystemDocument document(SheetOf({"Z;;;Sonne", "1;;;Eins"}));
    int changed = 0;
    int notesChanged = 0;
    QObject::connect(&document, &SystemDocument::Changed, [&] { ++changed; });
    QObject::connect(&document, &SystemDocument::NotesChanged, [&] { ++notesChanged; });
    const QString name = QStringLiteral("Notiz");
    struct Edit {
        const char* what;
        std::function<bool()> act;
    };
    const std::vector<Edit> edits = {
        {"row note",
         [&] {
             return document.SetRowNote(1, Note{"# Sonne\n- hell", true}, name);
         }},
        {"row note made public",
         [&] {
             return document.SetRowNote(1, Note{"# Sonne\n- hell", false}, name);
         }},
        {"row hidden", [&] { return document.SetRowHidden(2, true, name); }},
        {"system note",
         [&] {
             return document.SetSystemNote(Note{"Anfang", true}, name);
         }},
        {"system hidden", [&] { return document.SetSystemHidden(true, name); }},
        {"column hidden", [&] { return document.SetColumnHidden(colPopulation, true, name); }},
        {"unplaced notes",
         [&] {
             return document.SetUnplacedNotes({{"alt", "Zeile 9"}}, name);
         }},
    };
    std::vector<SystemNotes> states = {document.Notes()};
    for (const Edit& edit : edits) {
        const int changedBefore = changed;
        const int notesBefore = notesChanged;
        EXPECT_TRUE(edit.act()) << edit.what;
        EXPECT_TRUE(document.Modified()) << edit.what;
        EXPECT_GT(changed, changedBefore) << edit.what;
        EXPECT_GT(notesChanged, notesBefore) << edit.what;
        EXPECT_NE(document.Notes(), states.back()) << edit.what;
        // Again the same: nothing to undo.
        const int count = document.UndoStack().count();
        EXPECT_FALSE(edit.act()) << edit.what;
        EXPECT_EQ(document.UndoStack().count(), count) << edit.what;
        states.push_back(document.Notes());
    }
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        document.UndoStack().undo();
        EXPECT_EQ(document.Notes(), states[k - 1]) << edits[k - 1].what;
    }
    EXPECT_FALSE(document.Modified());
    // The trailing row and rows or columns out of range have no notes.
    const int trailing = document.Sheet().RowCount() - 1;
    EXPECT_FALSE(document.SetRowNote(trailing, Note{"x", true}, name));
    EXPECT_FALSE(document.SetRowHidden(0, true, name));
    EXPECT_FALSE(document.SetColumnHidden(ColumnCount, true, name));
    EXPECT_EQ(document.UndoStack().count(), static_cast<int>(edits.size()));
}

// Typing into a note is one undo step per run of keys in one note: another
// note, a mark, a cell or a save in between starts a new one.
TEST(DocumentNotes, TypingIntoOneNoteMergesIntoOneUndoStep) {
    SystemDocument document(SheetOf({"Z;;;Sonne", "1;;;Eins"}));
    const QString name = QStringLiteral("Notiz");
    const auto typeRow = [&](int row, const std::string& text) {
        for (std::size_t n = 1; n <= text.size(); ++n)
            ASSERT_TRUE(document.SetRowNote(row, Note{text.substr(0, n), true}, name, true));
    };
    const auto typeSystem = [&](const std::string& text) {
        for (std::size_t n = 1; n <= text.size(); ++n)
            ASSERT_TRUE(document.SetSystemNote(Note{text.substr(0, n), true}, name, true));
    };
    typeRow(1, "hell");
    EXPECT_EQ(document.UndoStack().count(), 1);
    typeRow(2, "kalt"); // another row
    EXPECT_EQ(document.UndoStack().count(), 2);
    typeSystem("Sys"); // the system's note
    typeSystem("Syst");
    EXPECT_EQ(document.UndoStack().count(), 3);
    ASSERT_TRUE(document.SetRowHidden(2, true, name)); // a mark: not typing
    typeRow(2, "kalt!");
    EXPECT_EQ(document.UndoStack().count(), 5);
    document.MarkSaved(QString()); // the saved state stays a step of its own
    typeRow(2, "kalt!?");
    EXPECT_EQ(document.UndoStack().count(), 6);
    // Steps without `typed` never merge.
    ASSERT_TRUE(document.SetRowNote(1, Note{"a", true}, name));
    ASSERT_TRUE(document.SetRowNote(1, Note{"ab", true}, name));
    EXPECT_EQ(document.UndoStack().count(), 8);

    for (int k = 0; k < 4; ++k)
        document.UndoStack().undo();
    EXPECT_EQ(document.Notes().Row(2).note.text, "kalt");
    EXPECT_TRUE(document.Notes().Row(2).hidden);
    document.UndoStack().undo();
    document.UndoStack().undo();
    EXPECT_EQ(document.Notes().Row(2).note.text, "kalt");
    EXPECT_TRUE(document.Notes().SystemNote().IsDefault());
    document.UndoStack().undo();
    EXPECT_EQ(document.Notes().Row(2).note.text, "");
    EXPECT_EQ(document.Notes().Row(1).note.text, "hell");
    document.UndoStack().undo();
    EXPECT_TRUE(document.Notes().Empty());
    for (int k = 0; k < 8; ++k)
        document.UndoStack().redo();
    EXPECT_EQ(document.Notes().Row(1).note.text, "ab");
    EXPECT_EQ(document.Notes().Row(2).note.text, "kalt!?");
    EXPECT_EQ(document.Notes().SystemNote().text, "Syst");
}

TEST(DocumentNotes, AreSavedBesideTheSystemFileWhichTheyLeaveAlone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plain = folder.filePath(QStringLiteral("PLAIN.KVX"));
    const QString alpha = folder.filePath(QStringLiteral("ALPHA.KVX"));
    const SystemSheet sheet = SheetOf({"Z;;;Sonne-1;Sonne;Ha G", "1;L;;Welt;Planet;7"});
    WriteSystemFile(sheet, plain);

    SystemDocument document(sheet);
    document.SetRowNote(2, Note{"Geheim; sehr\ngeheim", true}, QStringLiteral("Notiz"));
    document.SetColumnHidden(colDataGrid, true, QStringLiteral("Spalte"));
    WriteSystemFile(document, alpha);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(FileBytes(alpha), FileBytes(plain));
    ASSERT_TRUE(QFile::exists(SidecarPath(alpha)));

    SystemDocument read;
    EXPECT_FALSE(ReadSystemFile(read, alpha));
    EXPECT_EQ(read.Notes(), document.Notes());
    EXPECT_FALSE(read.Modified());

    // "Speichern unter": the notes go with the system to its new name.
    const QString beta = folder.filePath(QStringLiteral("BETA.KVX"));
    WriteSystemFile(read, beta);
    EXPECT_EQ(FileBytes(beta), FileBytes(plain));
    SystemDocument copy;
    ReadSystemFile(copy, beta);
    EXPECT_EQ(copy.Notes(), document.Notes());
    EXPECT_TRUE(QFile::exists(SidecarPath(alpha)));

    // Emptied by the user, the notes' file goes when saved.
    copy.SetRowNote(2, Note{}, QStringLiteral("Notiz"));
    copy.SetColumnHidden(colDataGrid, false, QStringLiteral("Spalte"));
    ASSERT_TRUE(copy.Notes().Empty());
    WriteSystemFile(copy, beta);
    EXPECT_FALSE(QFile::exists(SidecarPath(beta)));
    EXPECT_EQ(FileBytes(beta), FileBytes(plain));

    // A system without notes saved onto ALPHA replaces its notes too: they
    // were ALPHA's old system's.
    SystemDocument bare(sheet);
    WriteSystemFile(bare, alpha);
    EXPECT_FALSE(QFile::exists(SidecarPath(alpha)));

    // A notes' file that appeared beside a file read without notes is no
    // one's to remove.
    SystemDocument untouched;
    ReadSystemFile(untouched, plain);
    WriteFile(SidecarPath(plain), "neu");
    WriteSystemFile(untouched, plain);
    EXPECT_EQ(FileBytes(SidecarPath(plain)), "neu");
}

// The system file was changed elsewhere: the notes that lost their rows are
// told once and kept, and saving again keeps them still.
TEST(DocumentNotes, NotesThatLostTheirRowsAreKeptThroughSaving) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString alpha = folder.filePath(QStringLiteral("ALPHA.KVX"));
    SystemDocument document(SheetOf({"Z;;;Sonne-1;Sonne", "1;L;;Welt;Planet;7"}));
    document.SetRowNote(1, Note{"Stern", true}, QStringLiteral("Notiz"));
    document.SetRowNote(2, Note{"Welt", true}, QStringLiteral("Notiz"));
    WriteSystemFile(document, alpha);
    WriteSystemFile(SheetOf({"Z;;;Sonne-1;Sonne", "1;L;;Andere;Planet;7"}), alpha);

    SystemDocument read;
    const std::optional<QString> message = ReadSystemFile(read, alpha);
    ASSERT_TRUE(message);
    EXPECT_NE(message->indexOf(QStringLiteral("Notizen ohne Zeile")), -1);
    EXPECT_EQ(read.Notes().Row(1).note.text, "Stern");
    ASSERT_EQ(read.Notes().Unplaced().size(), 1U);
    EXPECT_EQ(read.Notes().Unplaced()[0].text, "Welt");

    WriteSystemFile(read, alpha);
    SystemDocument again;
    EXPECT_FALSE(ReadSystemFile(again, alpha));
    EXPECT_EQ(again.Notes(), read.Notes());
}

// A device written into has no folder beside it to take notes.
TEST(DocumentNotes, ADeviceGetsNoNotesFile) {
    SystemDocument document(SheetOf({"Z;;;Sonne"}));
    document.SetRowNote(1, Note{"Stern", true}, QStringLiteral("Notiz"));
    const QString device = QStringLiteral("/dev/null");
    ASSERT_FALSE(QFile::exists(SidecarPath(device)));
    EXPECT_NO_THROW(WriteSystemFile(document, device));
    EXPECT_FALSE(QFile::exists(SidecarPath(device)));
    QFile::remove(SidecarPath(device));
}

} // namespace
} // namespace kelvoran

#pragma once

#include "generator/system_sheet.h"
#include "sheet_rows.h"
#include "storage/system_file.h"
#include "storage/system_notes.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QUndoStack;

namespace kelvoran {

// One star system, apart from any window: its sheet, the seed it was rolled
// with, its undo history, whether it changed since it was read or written,
// and the file it is kept in. A window shows one document; a document needs
// no window, so many can be held, edited and saved without one.
//
// Every change of the sheet goes through the document. The signals tell
// observers what changes, in sheet rows (row 0 is the header, the last row is
// the trailing empty one), and Changed() follows every change, whatever its
// kind: whoever only needs to know that the sheet is different listens to it
// alone and cannot miss a new kind of change.
//
// Beside the sheet the document holds the game master's notes and marks
// (SystemNotes): they belong to their rows and move with them, editing them
// is undone and redone as typing is and counts as a change of the system,
// but they are never part of the system file.
class SystemDocument final : public QObject {
    Q_OBJECT
public:
    explicit SystemDocument(QObject* parent = nullptr);
    explicit SystemDocument(SystemSheet sheet, QObject* parent = nullptr);

    const SystemSheet& Sheet() const { return sheet_; }
    const SystemNotes& Notes() const { return notes_; }
    // Every undoable change is pushed here; its clean state is the saved one.
    QUndoStack& UndoStack() const { return *stack_; }
    // The sheet is not the one last read or written, after undo and redo as
    // well: also a roll that is undone brings back the saved state.
    bool Modified() const;
    // The system file it was read from or last written to; empty for a new
    // system or one imported from another form (it is saved under a new name).
    const QString& FilePath() const { return filePath_; }
    void SetFilePath(const QString& path);
    // The seed of the roll now shown, nothing when the sheet was not rolled.
    std::optional<std::uint64_t> Seed() const { return seed_; }

    // A sheet that was read: in place of the shown one in one reset, kept in
    // `path` (empty for an import), with no history to go back to and not
    // modified.
    void Load(SystemSheet sheet, const QString& path);
    // The same with the notes that go with it.
    void Load(SystemSheet sheet, SystemNotes notes, const QString& path);
    // The sheet was written to `path`: as it is now, it is saved there, and
    // its notes beside it.
    void MarkSaved(const QString& path);
    // The notes' file beside FilePath() holds notes this document read or
    // wrote there, so that notes emptied since leave it out of date.
    bool NotesInFile() const { return notesInFile_; }

    // The undoable changes. A cell that is given its own text again, a row
    // out of range, or the trailing row taken out change nothing and push
    // nothing; the others return true.
    // A cell's new text (Windows-1252 bytes, checked by the caller). Text in
    // the trailing empty row makes it a data row, followed by a new empty row.
    bool TypeCell(int column, int row, std::string text, const QString& name);
    // An empty row put in before `row` (1 up to the trailing row).
    bool InsertRow(int row, const QString& name);
    // Data row `row` taken out.
    bool RemoveRow(int row, const QString& name);
    // A rolled system in place of the shown one, with the seed it came from.
    // It has no notes; undoing it brings the notes of the old system back.
    void ShowRoll(SystemSheet rolled, std::uint64_t seed, const QString& name);
    // The notes and marks of data row `row`, of the system, of a column
    // (0 to 15), and the notes without a row, each in place of what was
    // there. Unchanged notes or a row or column out of range push nothing.
    // A note's text `typed` key by key merges with the typing before it into
    // one undo step, while that is the last change of the note.
    bool SetRowNote(int row, Note note, const QString& name, bool typed = false);
    bool SetRowHidden(int row, bool hidden, const QString& name);
    bool SetSystemNote(Note note, const QString& name, bool typed = false);
    bool SetSystemHidden(bool hidden, const QString& name);
    // The system's note and marks at once.
    bool SetSystemMarks(SystemMarks marks, const QString& name, bool typed = false) {
        return PushMarks(std::move(marks), name, typed);
    }
    bool SetColumnHidden(int column, bool hidden, const QString& name);
    bool SetUnplacedNotes(std::vector<UnplacedNote> notes, const QString& name);

    // The changes themselves, without history: what the undo commands do and
    // undo. Unchecked: they put back what was there or had passed the checks.
    void SetSheet(SystemSheet sheet);
    // A rolled sheet in place of the shown one, told as the rows added or
    // dropped at the end and then one change over the rows both have, so that
    // views keep their scroll position and current cell.
    // The notes go in with it, in place of the old ones.
    void ShowRolledSheet(SystemSheet sheet, SystemNotes notes = {});
    void WriteCell(int column, int row, std::string_view text);
    // Typing's own change: the text into the cell and, when `rowAdded`, a new
    // trailing empty row after it.
    void WriteTypedCell(int column, int row, std::string_view text, bool rowAdded);
    // See InsertSheetRows and RemoveSheetRows. The rows' notes come and go
    // with them: those given for the new rows (none when empty), those of
    // the rows taken out into `notes` when given.
    void InsertRows(int at, std::span<const RowCells> rows, std::span<const RowNotes> notes = {});
    std::vector<RowCells> RemoveRows(int at, int count, std::vector<RowNotes>* notes = nullptr);
    void WriteRowNotes(int row, RowNotes notes);
    void WriteMarks(SystemMarks marks);
    void WriteUnplacedNotes(std::vector<UnplacedNote> notes);
    void ShowSeed(std::optional<std::uint64_t> seed);

signals:
    // Before and after rows first..last (sheet rows) come or go.
    void RowsAboutToBeInserted(int first, int last);
    void RowsInserted();
    void RowsAboutToBeRemoved(int first, int last);
    void RowsRemoved();
    // The cells of rows first..last, columns firstColumn..lastColumn, hold
    // other texts.
    void CellsChanged(int first, int last, int firstColumn, int lastColumn);
    // Before and after the whole sheet is replaced.
    void AboutToReset();
    void Reset();
    // A note or mark changed (of a row, the system, a column, or the notes
    // without a row), or all of them with a new sheet.
    void NotesChanged();
    // After every change of the sheet or its notes, whatever it was.
    void Changed();
    void ModifiedChanged(bool modified);
    void SeedChanged();
    void FilePathChanged();

private:
    // The notes of a row, the system or without a row, undoably in place of
    // what is there.
    bool PushRowNotes(int row, RowNotes notes, const QString& name, bool typed = false);
    bool PushMarks(SystemMarks marks, const QString& name, bool typed = false);

    SystemSheet sheet_;
    SystemNotes notes_;
    bool notesInFile_ = false;
    QUndoStack* stack_;
    QString filePath_;
    std::optional<std::uint64_t> seed_;
};

// The file operations on a document; each throws FileError and leaves the
// document as it was when reading or writing fails.
// Reads a system file into the document, which is kept there from now on,
// with the notes beside it (see ReadSidecar). Gives the German message to
// show once when not all the notes found their rows or could be read; the
// system is read all the same.
std::optional<QString> ReadSystemFile(SystemDocument& document, const QString& path);
// Writes the document to `path` as a system file, which it is kept in from
// now on, and its notes beside it, then marks it saved. The system file's
// bytes are the sheet's alone. Notes that are empty write no notes' file;
// one already there is removed when the user emptied the notes read from it
// or when it belonged to another system file that `path` replaced ("Speichern
// unter" onto it), and left alone otherwise (it could not be read, or
// appeared since).
void WriteSystemFile(SystemDocument& document, const QString& path,
                     WriteMode mode = WriteMode::Replace);

// Rolls a new system into the document, undoably, with the seed given or one
// from the clock; returns the seed used, which the document shows.
std::uint64_t GenerateSystem(SystemDocument& document,
                             std::optional<std::uint64_t> seed = std::nullopt);

} // namespace kelvoran

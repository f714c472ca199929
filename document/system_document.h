#pragma once

#include "generator/system_sheet.h"
#include "sheet_rows.h"
#include "storage/system_file.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
class SystemDocument final : public QObject {
    Q_OBJECT
public:
    explicit SystemDocument(QObject* parent = nullptr);
    explicit SystemDocument(SystemSheet sheet, QObject* parent = nullptr);

    const SystemSheet& Sheet() const { return sheet_; }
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
    // The sheet was written to `path`: as it is now, it is saved there.
    void MarkSaved(const QString& path);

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
    void ShowRoll(SystemSheet rolled, std::uint64_t seed, const QString& name);

    // The changes themselves, without history: what the undo commands do and
    // undo. Unchecked: they put back what was there or had passed the checks.
    void SetSheet(SystemSheet sheet);
    // A rolled sheet in place of the shown one, told as the rows added or
    // dropped at the end and then one change over the rows both have, so that
    // views keep their scroll position and current cell.
    void ShowRolledSheet(SystemSheet sheet);
    void WriteCell(int column, int row, std::string_view text);
    // Typing's own change: the text into the cell and, when `rowAdded`, a new
    // trailing empty row after it.
    void WriteTypedCell(int column, int row, std::string_view text, bool rowAdded);
    // See InsertSheetRows and RemoveSheetRows.
    void InsertRows(int at, std::span<const RowCells> rows);
    std::vector<RowCells> RemoveRows(int at, int count);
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
    // After every change of the sheet, whatever it was.
    void Changed();
    void ModifiedChanged(bool modified);
    void SeedChanged();
    void FilePathChanged();

private:
    SystemSheet sheet_;
    QUndoStack* stack_;
    QString filePath_;
    std::optional<std::uint64_t> seed_;
};

// The file operations on a document; each throws FileError and leaves the
// document as it was when reading or writing fails.
// Reads a system file into the document, which is kept there from now on.
void ReadSystemFile(SystemDocument& document, const QString& path);
// Writes the document to `path` as a system file, which it is kept in from
// now on, and marks it saved.
void WriteSystemFile(SystemDocument& document, const QString& path,
                     WriteMode mode = WriteMode::Replace);

// Rolls a new system into the document, undoably, with the seed given or one
// from the clock; returns the seed used, which the document shows.
std::uint64_t GenerateSystem(SystemDocument& document,
                             std::optional<std::uint64_t> seed = std::nullopt);

} // namespace kelvoran

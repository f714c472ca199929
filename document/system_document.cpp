#include "system_document.h"

#include "edit_commands.h"
#include "generator/dice.h"
#include "generator/generator.h"
#include "storage/notes_file.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

#include <algorithm>
#include <utility>

namespace kelvoran {

SystemDocument::SystemDocument(QObject* parent) : SystemDocument(SystemSheet(), parent) {}

SystemDocument::SystemDocument(SystemSheet sheet, QObject* parent)
    : QObject(parent), sheet_(std::move(sheet)), stack_(new QUndoStack(this)) {
    connect(stack_, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit ModifiedChanged(!clean); });
}

bool SystemDocument::Modified() const {
    return !stack_->isClean();
}

void SystemDocument::SetFilePath(const QString& path) {
    if (path == filePath_)
        return;
    filePath_ = path;
    emit FilePathChanged();
}

void SystemDocument::Load(SystemSheet sheet, const QString& path) {
    Load(std::move(sheet), SystemNotes(), path);
}

void SystemDocument::Load(SystemSheet sheet, SystemNotes notes, const QString& path) {
    // The notes are the new sheet's as the observers see it reset.
    notes_ = std::move(notes);
    notesInFile_ = !path.isEmpty() && !notes_.Empty();
    SetSheet(std::move(sheet));
    emit NotesChanged();
    SetFilePath(path);
    stack_->clear();
    ShowSeed(std::nullopt);
}

void SystemDocument::MarkSaved(const QString& path) {
    SetFilePath(path);
    notesInFile_ = !notes_.Empty();
    stack_->setClean();
}

bool SystemDocument::TypeCell(int column, int row, std::string text, const QString& name) {
    if (column < 0 || column >= ColumnCount || row < 1 || row >= sheet_.RowCount())
        return false;
    const std::string_view before = sheet_.CellText(column, row);
    if (text == before)
        return false;
    // What is typed into the trailing empty row would be left out of the file:
    // the row becomes a data row and a new empty row follows.
    const bool rowAdded = row == sheet_.RowCount() - 1 && !text.empty();
    stack_->push(new CellCommand(
        *this, CellChange{column, row, std::string(before), std::move(text), rowAdded}, name));
    return true;
}

bool SystemDocument::InsertRow(int row, const QString& name) {
    if (row < 1 || row > sheet_.RowCount() - 1)
        return false;
    stack_->push(new RowCommand(*this, RowCommand::Kind::Insert, row, name));
    return true;
}

bool SystemDocument::RemoveRow(int row, const QString& name) {
    // The trailing row is where the next row goes: it stays.
    if (row < 1 || row >= sheet_.RowCount() - 1)
        return false;
    stack_->push(new RowCommand(*this, RowCommand::Kind::Remove, row, name));
    return true;
}

void SystemDocument::ShowRoll(SystemSheet rolled, std::uint64_t seed, const QString& name) {
    stack_->push(new RollCommand(*this, std::move(rolled), seed, seed_, name));
}

bool SystemDocument::PushRowNotes(int row, RowNotes notes, const QString& name, bool typed) {
    // The trailing row is no data row: it has no notes.
    if (row < 1 || row >= sheet_.RowCount() - 1)
        return false;
    RowNotes before = notes_.Row(row);
    if (notes == before)
        return false;
    stack_->push(new NotesCommand(
        *this, NotesCommand::Row{row, std::move(before), std::move(notes)}, name, typed));
    return true;
}

bool SystemDocument::PushMarks(SystemMarks marks, const QString& name, bool typed) {
    if (marks == notes_.Marks())
        return false;
    stack_->push(new NotesCommand(*this, NotesCommand::Marks{notes_.Marks(), std::move(marks)},
                                  name, typed));
    return true;
}

bool SystemDocument::SetRowNote(int row, Note note, const QString& name, bool typed) {
    RowNotes notes = notes_.Row(row);
    notes.note = std::move(note);
    return PushRowNotes(row, std::move(notes), name, typed);
}

bool SystemDocument::SetRowHidden(int row, bool hidden, const QString& name) {
    RowNotes notes = notes_.Row(row);
    notes.hidden = hidden;
    return PushRowNotes(row, std::move(notes), name);
}

bool SystemDocument::SetSystemNote(Note note, const QString& name, bool typed) {
    SystemMarks marks = notes_.Marks();
    marks.note = std::move(note);
    return PushMarks(std::move(marks), name, typed);
}

bool SystemDocument::SetSystemHidden(bool hidden, const QString& name) {
    SystemMarks marks = notes_.Marks();
    marks.hidden = hidden;
    return PushMarks(std::move(marks), name);
}

bool SystemDocument::SetColumnHidden(int column, bool hidden, const QString& name) {
    if (column < 0 || column >= ColumnCount)
        return false;
    SystemNotes changed;
    changed.SetMarks(notes_.Marks());
    changed.SetColumnHidden(column, hidden);
    return PushMarks(changed.Marks(), name);
}

bool SystemDocument::SetUnplacedNotes(std::vector<UnplacedNote> notes, const QString& name) {
    if (notes == notes_.Unplaced())
        return false;
    stack_->push(
        new NotesCommand(*this, NotesCommand::Unplaced{notes_.Unplaced(), std::move(notes)}, name));
    return true;
}

void SystemDocument::WriteRowNotes(int row, RowNotes notes) {
    notes_.SetRow(row, std::move(notes));
    emit NotesChanged();
    emit Changed();
}

void SystemDocument::WriteMarks(SystemMarks marks) {
    notes_.SetMarks(std::move(marks));
    emit NotesChanged();
    emit Changed();
}

void SystemDocument::WriteUnplacedNotes(std::vector<UnplacedNote> notes) {
    notes_.SetUnplaced(std::move(notes));
    emit NotesChanged();
    emit Changed();
}

void SystemDocument::SetSheet(SystemSheet sheet) {
    emit AboutToReset();
    sheet_ = std::move(sheet);
    emit Reset();
    emit Changed();
}

void SystemDocument::ShowRolledSheet(SystemSheet sheet, SystemNotes notes) {
    const int oldRows = sheet_.RowCount();
    const int newRows = sheet.RowCount();
    // The rows only one of the two sheets has come and go at the end. Until
    // the change below, the rows both have still hold the old texts, as the
    // observers were told.
    if (newRows < oldRows) {
        emit RowsAboutToBeRemoved(newRows, oldRows - 1);
        sheet_.SetRowCount(newRows);
        emit RowsRemoved();
    } else if (newRows > oldRows) {
        // The room first: once the observers were told, nothing may run out
        // of memory, or they would wait for rows that never come. The new
        // rows are lent to the sheet shown and taken back for the move.
        sheet_.ReserveRows(newRows);
        emit RowsAboutToBeInserted(oldRows, newRows - 1);
        sheet_.SetRowCount(newRows);
        sheet_.SwapRows(sheet, oldRows, newRows);
        emit RowsInserted();
        sheet_.SwapRows(sheet, oldRows, newRows);
    }
    sheet_ = std::move(sheet);
    notes_ = std::move(notes);
    emit CellsChanged(1, std::min(oldRows, newRows) - 1, 0, ColumnCount - 1);
    emit NotesChanged();
    emit Changed();
}

void SystemDocument::WriteCell(int column, int row, std::string_view text) {
    if (column < 0 || column >= ColumnCount || row < 1 || row >= sheet_.RowCount())
        return;
    sheet_.SetCellText(text, column, row);
    emit CellsChanged(row, row, column, column);
    emit Changed();
}

void SystemDocument::WriteTypedCell(int column, int row, std::string_view text, bool rowAdded) {
    WriteCell(column, row, text);
    if (!rowAdded)
        return;
    const int added = sheet_.RowCount();
    emit RowsAboutToBeInserted(added, added);
    sheet_.SetRowCount(added + 1);
    emit RowsInserted();
    emit Changed();
}

void SystemDocument::InsertRows(int at, std::span<const RowCells> rows,
                                std::span<const RowNotes> notes) {
    if (rows.empty() || at < 1 || at > sheet_.RowCount() - 1)
        return;
    emit RowsAboutToBeInserted(at, at + static_cast<int>(rows.size()) - 1);
    InsertSheetRows(sheet_, at, rows);
    notes_.InsertRows(at, static_cast<int>(rows.size()));
    for (std::size_t k = 0; k < std::min(rows.size(), notes.size()); ++k)
        notes_.SetRow(at + static_cast<int>(k), notes[k]);
    emit RowsInserted();
    emit Changed();
}

std::vector<RowCells> SystemDocument::RemoveRows(int at, int count, std::vector<RowNotes>* notes) {
    if (count <= 0 || at < 1 || at + count > sheet_.RowCount() - 1)
        return {};
    emit RowsAboutToBeRemoved(at, at + count - 1);
    std::vector<RowCells> removed = RemoveSheetRows(sheet_, at, count);
    std::vector<RowNotes> removedNotes = notes_.RemoveRows(at, count);
    if (notes)
        *notes = std::move(removedNotes);
    emit RowsRemoved();
    emit Changed();
    return removed;
}

void SystemDocument::ShowSeed(std::optional<std::uint64_t> seed) {
    if (seed == seed_)
        return;
    seed_ = seed;
    emit SeedChanged();
}

std::optional<QString> ReadSystemFile(SystemDocument& document, const QString& path) {
    // The file arrives whole or not at all, and reaches the observers in one
    // reset instead of a signal for every cell of a big file.
    SystemSheet sheet = ReadSystemFile(path);
    SidecarNotes notes = ReadSidecar(path, sheet);
    document.Load(std::move(sheet), std::move(notes.notes), path);
    return notes.message;
}

void WriteSystemFile(SystemDocument& document, const QString& path, WriteMode mode) {
    WriteSystemFile(document.Sheet(), path, mode);
    // A device or a pipe written into has no folder for notes beside it.
    if (!QFileInfo(path).isFile()) {
        document.MarkSaved(path);
        return;
    }
    // Notes emptied since they were read from the file there are out of
    // date; so is a notes' file that went with the system file just
    // replaced under a new name.
    const bool replaced = path != document.FilePath();
    const EmptyNotes empty =
        replaced || document.NotesInFile() ? EmptyNotes::RemoveFile : EmptyNotes::KeepFile;
    // A folder that takes no new file takes no new notes' file either: an
    // existing one is written into, as the system file was.
    const WriteMode notesMode = mode == WriteMode::InPlace && QFile::exists(SidecarPath(path))
                                    ? WriteMode::InPlace
                                    : WriteMode::Replace;
    WriteSidecar(path, document.Notes(), document.Sheet(), empty, notesMode);
    document.MarkSaved(path);
}

std::uint64_t GenerateSystem(SystemDocument& document, std::optional<std::uint64_t> seed) {
    // The seed is picked here rather than by the generator, to be shown.
    const std::uint64_t used = seed.value_or(ClockSeed());
    SystemSheet rolled;
    SeededSource source;
    Generator generator(rolled, source);
    generator.GenerateSystem(used);
    document.ShowRoll(std::move(rolled), used, QStringLiteral("Automatische Erstellung"));
    return used;
}

} // namespace kelvoran

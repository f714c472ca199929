/*
 * Carries out the undoable edits of one system: each command keeps what it needs to go both ways
 * and writes it through its document. A constructor changes nothing; QUndoStack calls redo when a
 * command is pushed, so the first redo is the edit itself. CellCommand and RollCommand treat that
 * first redo apart from later ones. The kept states fit only while steps are undone and redone in
 * the order of the stack.
 */
#include "edit_commands.h"

#include "system_document.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

namespace kelvoran {

CellCommand::CellCommand(SystemDocument& document, CellChange change, const QString& name)
    : QUndoCommand(name), document_(document), change_(std::move(change)) {}

void CellCommand::undo() {
    // A row that typing made a data row held nothing else: it goes again,
    // and the empty row after it is the trailing row once more.
    if (change_.rowAdded)
        document_.RemoveRows(change_.row, 1);
    else
        document_.WriteCell(change_.column, change_.row, change_.before);
}

void CellCommand::redo() {
    if (!std::exchange(typed_, true)) {
        document_.WriteTypedCell(change_.column, change_.row, change_.after, change_.rowAdded);
        return;
    }
    if (change_.rowAdded) {
        // The undo took the whole row out, so it is put in again with empty cells but for the
        // typed one: typing into column 3 gives a row with cells[3] set and the rest empty.
        RowCells cells{};
        cells[static_cast<std::size_t>(change_.column)] = change_.after;
        document_.InsertRows(change_.row, std::span(&cells, 1));
    } else {
        document_.WriteCell(change_.column, change_.row, change_.after);
    }
}

RowCommand::RowCommand(SystemDocument& document, Kind kind, int row, const QString& name)
    : QUndoCommand(name), document_(document), kind_(kind), row_(row) {}

void RowCommand::Insert() {
    document_.InsertRows(row_, std::span(&cells_, 1), std::span(&notes_, 1));
}

void RowCommand::Remove() {
    std::vector<RowNotes> notes;
    // What is taken out now is what the next Insert puts back. If the document returns nothing,
    // the cells kept so far stay as they are.
    std::vector<RowCells> removed = document_.RemoveRows(row_, 1, &notes);
    if (!removed.empty())
        cells_ = std::move(removed.front());
    if (!notes.empty())
        notes_ = std::move(notes.front());
}

void RowCommand::undo() {
    if (kind_ == Kind::Insert)
        Remove();
    else
        Insert();
}

void RowCommand::redo() {
    if (kind_ == Kind::Insert)
        Insert();
    else
        Remove();
}

// The sheet is copied into rolled_ before first_ moves it away. Members are initialised in the
// order of their declaration, so rolled_ has to stay declared ahead of first_.
RollCommand::RollCommand(SystemDocument& document, SystemSheet rolled, std::uint64_t seed,
                         std::optional<std::uint64_t> seedBefore, const QString& name)
    : QUndoCommand(name), document_(document), before_(document.Sheet()),
      notesBefore_(document.Notes()), rolled_(rolled), first_(std::move(rolled)), seed_(seed),
      seedBefore_(seedBefore) {}

void RollCommand::undo() {
    document_.ShowRolledSheet(before_, notesBefore_);
    document_.ShowSeed(seedBefore_);
}

void RollCommand::redo() {
    if (first_) {
        document_.ShowRolledSheet(std::move(*first_));
        first_.reset();
    } else {
        document_.ShowRolledSheet(rolled_);
    }
    document_.ShowSeed(seed_);
}

NotesCommand::NotesCommand(SystemDocument& document, Change change, const QString& name,
                           bool typing)
    : QUndoCommand(name), document_(document), change_(std::move(change)), typing_(typing) {}

bool NotesCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const NotesCommand*>(other);
    if (!next || !next->typing_)
        return false;
    // Only typing into the same note: of the same row, or the system's
    // (whose marks other than the note are unchanged by typing).
    if (Row* row = std::get_if<Row>(&change_)) {
        const Row* nextRow = std::get_if<Row>(&next->change_);
        if (!nextRow || nextRow->row != row->row)
            return false;
        // The state before stays that of the first key, the state after becomes that of the last:
        // typing a, b and c leaves one step that undoes all three.
        row->after = nextRow->after;
        return true;
    }
    if (Marks* marks = std::get_if<Marks>(&change_)) {
        const Marks* nextMarks = std::get_if<Marks>(&next->change_);
        if (!nextMarks)
            return false;
        marks->after = nextMarks->after;
        return true;
    }
    // Changes to the notes without a row stay steps of their own.
    return false;
}

void NotesCommand::Apply(bool after) {
    if (const Row* row = std::get_if<Row>(&change_))
        document_.WriteRowNotes(row->row, after ? row->after : row->before);
    else if (const Marks* marks = std::get_if<Marks>(&change_))
        document_.WriteMarks(after ? marks->after : marks->before);
    else if (const Unplaced* unplaced = std::get_if<Unplaced>(&change_))
        document_.WriteUnplacedNotes(after ? unplaced->after : unplaced->before);
}

} // namespace kelvoran

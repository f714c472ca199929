/*
 * Carries out cell edits, row insertions and removals, and whole rolled sheets in both directions,
 * through a model held by reference that must outlive the commands. QUndoStack calls redo once
 * when a command is pushed, so that first call is part of making the change.
 */
#include "edit_commands.h"

#include <array>
#include <span>
#include <utility>

namespace kelvoran {

CellCommand::CellCommand(SheetTableModel& model, CellChange change, const QString& name)
    : QUndoCommand(name), model_(model), change_(std::move(change)) {}

void CellCommand::undo() {
    // A row that typing made a data row held nothing else: it goes again,
    // and the empty row after it is the trailing row once more.
    if (change_.rowAdded)
        model_.RemoveRows(change_.row, 1);
    else
        model_.WriteCell(change_.column, change_.row, change_.before);
}

void CellCommand::redo() {
    // The first call finds true, stores false and returns; later calls find false and write the
    // text again.
    if (std::exchange(done_, false))
        return;
    // Undo took the whole row out, so it is inserted again, empty but for the one changed cell.
    if (change_.rowAdded) {
        RowCells cells{};
        cells[static_cast<std::size_t>(change_.column)] = change_.after;
        model_.InsertRows(change_.row, std::span(&cells, 1));
    } else {
        model_.WriteCell(change_.column, change_.row, change_.after);
    }
}

RowCommand::RowCommand(SheetTableModel& model, Kind kind, int row, const QString& name)
    : QUndoCommand(name), model_(model), kind_(kind), row_(row) {}

void RowCommand::Insert() {
    model_.InsertRows(row_, std::span(&cells_, 1));
}

void RowCommand::Remove() {
    // The cells are kept for Insert, which puts the same row back.
    std::vector<RowCells> removed = model_.RemoveRows(row_, 1);
    if (!removed.empty())
        cells_ = std::move(removed.front());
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

// The old sheet is copied from the model here, so the command must be made before the rolled sheet
// is shown. `rolled_` is copied before `first_` moves from the same parameter.
RollCommand::RollCommand(SheetTableModel& model, SystemSheet rolled, std::uint64_t seed,
                         std::optional<std::uint64_t> seedBefore, SeedShown showSeed,
                         const QString& name)
    : QUndoCommand(name), model_(model), before_(model.Sheet()), rolled_(rolled),
      first_(std::move(rolled)), seed_(seed), seedBefore_(seedBefore),
      showSeed_(std::move(showSeed)) {}

void RollCommand::undo() {
    model_.ShowRolledSheet(before_);
    showSeed_(seedBefore_);
}

void RollCommand::redo() {
    if (first_) {
        model_.ShowRolledSheet(std::move(*first_));
        first_.reset();
    } else {
        model_.ShowRolledSheet(rolled_);
    }
    showSeed_(seed_);
}

} // namespace kelvoran

#pragma once

#include "generator/system_sheet.h"
#include "sheet_model.h"
#include "sheet_rows.h"

#include <QUndoCommand>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kelvoran {

// The undoable changes of a system window's sheet. Each changes the sheet
// only through the model, so that the grid and whatever else shows the sheet
// follow both ways; none keeps a row number of the grid beyond its own rows.

// A cell given a text by typing, pasting, cutting or clearing. It arrives
// done: the model had checked and written the text before the command was
// made, so the first redo does nothing.
class CellCommand final : public QUndoCommand {
public:
    CellCommand(SheetTableModel& model, CellChange change, const QString& name);

    void undo() override;
    void redo() override;

private:
    SheetTableModel& model_;
    CellChange change_;
    bool done_ = true;
};

// One row put in before a row or taken out; the cells of a taken row are kept
// for the undo.
class RowCommand final : public QUndoCommand {
public:
    enum class Kind { Insert, Remove };
    RowCommand(SheetTableModel& model, Kind kind, int row, const QString& name);

    void undo() override;
    void redo() override;

private:
    void Insert();
    void Remove();

    SheetTableModel& model_;
    Kind kind_;
    int row_;
    RowCells cells_{};
};

// A rolled system in place of the shown one, and back: undo shows the old
// sheet again cell for cell. The seed it was rolled with goes with it, given
// to `showSeed` (nothing for a sheet that was not rolled).
class RollCommand final : public QUndoCommand {
public:
    using SeedShown = std::function<void(std::optional<std::uint64_t>)>;
    RollCommand(SheetTableModel& model, SystemSheet rolled, std::uint64_t seed,
                std::optional<std::uint64_t> seedBefore, SeedShown showSeed, const QString& name);

    void undo() override;
    void redo() override;

private:
    SheetTableModel& model_;
    // Plain copies; the rolled sheet itself goes to the model on the first redo.
    SystemSheet before_;
    SystemSheet rolled_;
    std::optional<SystemSheet> first_;
    std::uint64_t seed_;
    std::optional<std::uint64_t> seedBefore_;
    SeedShown showSeed_;
};

} // namespace kelvoran

#pragma once

#include "generator/system_sheet.h"
#include "sheet_rows.h"
#include "storage/system_notes.h"

#include <QString>
#include <QUndoCommand>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelvoran {

class SystemDocument;

// What typing changes: one cell's text before and after, in sheet rows, and
// whether the typed row was the trailing one, which made it a data row.
struct CellChange {
    int column = 0;
    int row = 0;
    std::string before;
    std::string after;
    bool rowAdded = false;
};

// The undoable changes of a system's sheet. Each changes the sheet only
// through its document, so that the grid, the map and whatever else shows the
// sheet follow both ways; none keeps a row number of the grid beyond its own
// rows.

// A cell given a text by typing, pasting, cutting or clearing, checked before.
// The first redo changes the sheet as typing does, in place, so that the
// grid's current cell stays where it was typed.
class CellCommand final : public QUndoCommand {
public:
    CellCommand(SystemDocument& document, CellChange change, const QString& name);

    void undo() override;
    void redo() override;

private:
    SystemDocument& document_;
    CellChange change_;
    bool typed_ = false;
};

// One row put in before a row or taken out; the cells and notes of a taken
// row are kept for the undo.
class RowCommand final : public QUndoCommand {
public:
    enum class Kind { Insert, Remove };
    RowCommand(SystemDocument& document, Kind kind, int row, const QString& name);

    void undo() override;
    void redo() override;

private:
    void Insert();
    void Remove();

    SystemDocument& document_;
    Kind kind_;
    int row_;
    RowCells cells_{};
    RowNotes notes_;
};

// A rolled system in place of the shown one, and back: undo shows the old
// sheet again cell for cell. The seed it was rolled with goes with it
// (nothing for a sheet that was not rolled).
class RollCommand final : public QUndoCommand {
public:
    RollCommand(SystemDocument& document, SystemSheet rolled, std::uint64_t seed,
                std::optional<std::uint64_t> seedBefore, const QString& name);

    void undo() override;
    void redo() override;

private:
    SystemDocument& document_;
    // Plain copies; the rolled sheet itself goes to the model on the first redo.
    SystemSheet before_;
    SystemNotes notesBefore_;
    SystemSheet rolled_;
    std::optional<SystemSheet> first_;
    std::uint64_t seed_;
    std::optional<std::uint64_t> seedBefore_;
};

// Notes or marks in place of what was there: of one row, of the system, or
// the notes without a row. Typing into a note pushes one command per key;
// made with `typing`, consecutive ones of the same note merge into one undo
// step, so that undo takes back what was typed, not a letter of it.
class NotesCommand final : public QUndoCommand {
public:
    struct Row {
        int row = 0;
        RowNotes before;
        RowNotes after;
    };
    struct Marks {
        SystemMarks before;
        SystemMarks after;
    };
    struct Unplaced {
        std::vector<UnplacedNote> before;
        std::vector<UnplacedNote> after;
    };
    using Change = std::variant<Row, Marks, Unplaced>;

    NotesCommand(SystemDocument& document, Change change, const QString& name, bool typing = false);

    void undo() override { Apply(false); }
    void redo() override { Apply(true); }
    int id() const override { return typing_ ? TypingId : -1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    static constexpr int TypingId = 0x4e6f74; // "Not"
    void Apply(bool after);

    SystemDocument& document_;
    Change change_;
    bool typing_;
};

} // namespace kelvoran

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kelvoran {

// What the game master writes beside a system, and what the players may not
// see of it. None of it is in the system file, which holds the sheet alone;
// it is kept beside it (the sidecar file) or in the JSON export.
//
// Texts are UTF-8 Markdown: unlike cells they may hold any character, line
// breaks and ";" included. Rows are sheet rows, the first data row 1, as in
// SystemSheet.

// A note and whether it is only for the game master ("Nur Spielleitung"). A
// note is the game master's unless marked otherwise: a secret is never shown
// to the players because someone forgot to hide it.
struct Note {
    std::string text;
    bool hidden = true;

    bool IsDefault() const { return text.empty() && hidden; }
    friend bool operator==(const Note&, const Note&) = default;
};

// What belongs to one data row: its note and whether the row itself is
// hidden from the players (rows are public unless marked).
struct RowNotes {
    Note note;
    bool hidden = false;

    bool IsDefault() const { return note.IsDefault() && !hidden; }
    friend bool operator==(const RowNotes&, const RowNotes&) = default;
};

// A note that lost its row: the system file was changed elsewhere, or the
// notes' file was damaged. Kept, never thrown away, with a German line that
// says where it came from ("Zeile 4 „Planet-1“ (Planet)"). Its row being
// unknown, it is the game master's alone: never shown to the players.
struct UnplacedNote {
    std::string text;
    std::string origin;

    friend bool operator==(const UnplacedNote&, const UnplacedNote&) = default;
};

// The system-wide part: its own note, whether the whole system is hidden,
// and which of the 16 columns are.
struct SystemMarks {
    Note note;
    bool hidden = false;
    std::uint16_t hiddenColumns = 0; // bit c for column c

    bool IsDefault() const { return note.IsDefault() && !hidden && hiddenColumns == 0; }
    friend bool operator==(const SystemMarks&, const SystemMarks&) = default;
};

class SystemNotes {
public:
    const SystemMarks& Marks() const { return marks_; }
    void SetMarks(SystemMarks marks) { marks_ = std::move(marks); }
    const Note& SystemNote() const { return marks_.note; }
    bool SystemHidden() const { return marks_.hidden; }
    bool ColumnHidden(int column) const;
    void SetColumnHidden(int column, bool hidden);

    // The row's notes; the default ones for a row that has none.
    const RowNotes& Row(int row) const;
    // Default notes take the row's entry out.
    void SetRow(int row, RowNotes notes);
    // The rows that have notes or marks, in row order.
    struct Entry {
        int row = 0;
        RowNotes notes;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::span<const Entry> Rows() const { return rows_; }

    // Rows put in before `at`: the rows from `at` on, with their notes, move
    // down by `count`; the new rows have none.
    void InsertRows(int at, int count);
    // The same with the notes of the new rows given, one per row.
    void InsertRows(int at, std::span<const RowNotes> notes);
    // Rows `at` to `at + count - 1` taken out; the rows below, with their
    // notes, move up. Gives back the notes of the rows taken, one per row.
    std::vector<RowNotes> RemoveRows(int at, int count);

    const std::vector<UnplacedNote>& Unplaced() const { return unplaced_; }
    void SetUnplaced(std::vector<UnplacedNote> notes) { unplaced_ = std::move(notes); }
    void AddUnplaced(UnplacedNote note) { unplaced_.push_back(std::move(note)); }

    // Nothing written, marked or left over: a file for it would hold nothing.
    bool Empty() const { return marks_.IsDefault() && rows_.empty() && unplaced_.empty(); }
    friend bool operator==(const SystemNotes&, const SystemNotes&) = default;

private:
    // Sorted by row, only rows whose notes are not the default: a sheet of
    // many rows with a few notes holds a few entries.
    std::vector<Entry>::iterator Find(int row);

    SystemMarks marks_;
    std::vector<Entry> rows_;
    std::vector<UnplacedNote> unplaced_;
};

} // namespace kelvoran

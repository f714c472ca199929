/*
 * Keeps a sparse list of row notes in step with a sheet whose rows come and go. Lookups and edits
 * find their place by binary search, so each change has to leave the entries in ascending row
 * order, with no row twice. Inserting or removing rows renumbers the entries behind the change,
 * and the notes a removal gives back fit the insertion that takes a span, which puts them back at
 * the same place.
 */
#include "system_notes.h"

#include <algorithm>

namespace kelvoran {

namespace {

const RowNotes NoNotes{};

constexpr int Columns = 16;

} // namespace

bool SystemNotes::ColumnHidden(int column) const {
    return column >= 0 && column < Columns &&
           ((static_cast<unsigned>(marks_.hiddenColumns) >> column) & 1U) != 0;
}

void SystemNotes::SetColumnHidden(int column, bool hidden) {
    if (column < 0 || column >= Columns)
        return;
    const auto bit = static_cast<std::uint16_t>(1U << column);
    marks_.hiddenColumns = static_cast<std::uint16_t>(hidden ? marks_.hiddenColumns | bit
                                                             : marks_.hiddenColumns & ~bit);
}

std::vector<SystemNotes::Entry>::iterator SystemNotes::Find(int row) {
    return std::lower_bound(rows_.begin(), rows_.end(), row,
                            [](const Entry& entry, int r) { return entry.row < r; });
}

// The reference points into the list or at the shared default, so do not hold it across a change
// to the rows.
const RowNotes& SystemNotes::Row(int row) const {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), row,
                                     [](const Entry& entry, int r) { return entry.row < r; });
    return at != rows_.end() && at->row == row ? at->notes : NoNotes;
}

void SystemNotes::SetRow(int row, RowNotes notes) {
    if (row < 1)
        return;
    const auto at = Find(row);
    const bool there = at != rows_.end() && at->row == row;
    if (notes.IsDefault()) {
        if (there)
            rows_.erase(at);
    } else if (there) {
        at->notes = std::move(notes);
    } else {
        rows_.insert(at, Entry{row, std::move(notes)});
    }
}

void SystemNotes::InsertRows(int at, int count) {
    if (count <= 0)
        return;
    // Adding the same count to the whole tail keeps the order. With `at` 3 and `count` 2, an entry
    // of row 3 becomes row 5 and row 2 stays.
    for (auto entry = Find(at); entry != rows_.end(); ++entry)
        entry->row += count;
}

void SystemNotes::InsertRows(int at, std::span<const RowNotes> notes) {
    InsertRows(at, static_cast<int>(notes.size()));
    for (std::size_t k = 0; k < notes.size(); ++k)
        SetRow(at + static_cast<int>(k), notes[k]);
}

std::vector<RowNotes> SystemNotes::RemoveRows(int at, int count) {
    if (count <= 0)
        return {};
    // Slots without an entry stay default. Removing 3 rows from row 4 puts the notes of row 5 in
    // slot 1, and row 7 becomes row 4.
    std::vector<RowNotes> removed(static_cast<std::size_t>(count));
    const auto first = Find(at);
    auto last = first;
    for (; last != rows_.end() && last->row < at + count; ++last)
        removed[static_cast<std::size_t>(last->row - at)] = std::move(last->notes);
    for (auto entry = rows_.erase(first, last); entry != rows_.end(); ++entry)
        entry->row -= count;
    return removed;
}

} // namespace kelvoran

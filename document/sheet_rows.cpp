#include "sheet_rows.h"

#include <string_view>
#include <utility>

namespace kelvoran {

namespace {

using RowViews = std::array<std::string_view, ColumnCount>;

RowViews ViewsOf(const RowCells& cells) {
    RowViews views;
    for (std::size_t c = 0; c < views.size(); ++c)
        views[c] = cells[c];
    return views;
}

// Row `to` of `target` becomes row `from` of `source`.
void CopyRow(const SystemSheet& source, int from, SystemSheet& target, int to) {
    RowViews texts;
    const int used = source.RowTexts(from, texts);
    target.SetRowTexts(std::span(texts.data(), static_cast<std::size_t>(used)), to);
}

} // namespace

RowCells CellsOfRow(const SystemSheet& sheet, int row) {
    RowViews texts;
    sheet.RowTexts(row, texts);
    RowCells cells;
    for (std::size_t c = 0; c < cells.size(); ++c)
        cells[c] = std::string(texts[c]);
    return cells;
}

void InsertSheetRows(SystemSheet& sheet, int at, std::span<const RowCells> rows) {
    const int oldCount = sheet.RowCount();
    const int added = static_cast<int>(rows.size());
    if (added == 0 || at < 1 || at > oldCount - 1)
        return;
    // Before the trailing row only empty rows follow: the sheet just grows,
    // which is what typing into the last row and undoing the last row's
    // removal need, without touching the other rows.
    if (at == oldCount - 1) {
        sheet.SetRowCount(oldCount + added);
        for (int i = 0; i < added; ++i)
            sheet.SetRowTexts(ViewsOf(rows[static_cast<std::size_t>(i)]), at + i);
        return;
    }
    // The sheet moves no rows itself: moving them is writing them anew, in order.
    SystemSheet moved;
    moved.SetRowCount(oldCount + added);
    for (int row = 0; row < at; ++row) // the header row too
        CopyRow(sheet, row, moved, row);
    for (int i = 0; i < added; ++i)
        moved.SetRowTexts(ViewsOf(rows[static_cast<std::size_t>(i)]), at + i);
    for (int row = at; row < oldCount - 1; ++row)
        CopyRow(sheet, row, moved, row + added);
    sheet = std::move(moved);
}

std::vector<RowCells> RemoveSheetRows(SystemSheet& sheet, int at, int count) {
    const int oldCount = sheet.RowCount();
    std::vector<RowCells> removed;
    if (count <= 0 || at < 1 || at + count > oldCount - 1)
        return removed;
    removed.reserve(static_cast<std::size_t>(count));
    for (int row = at; row < at + count; ++row)
        removed.push_back(CellsOfRow(sheet, row));
    if (at + count == oldCount - 1) {
        // The last data rows: the sheet shrinks, and the row that is last
        // now becomes the empty trailing row.
        sheet.SetRowCount(oldCount - count);
        sheet.SetRowTexts({}, at);
        return removed;
    }
    SystemSheet moved;
    moved.SetRowCount(oldCount - count);
    for (int row = 0; row < at; ++row) // the header row too
        CopyRow(sheet, row, moved, row);
    for (int row = at + count; row < oldCount - 1; ++row)
        CopyRow(sheet, row, moved, row - count);
    sheet = std::move(moved);
    return removed;
}

} // namespace kelvoran

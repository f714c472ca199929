#include "system_sheet.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kelvoran {

const std::array<std::string_view, ColumnCount> HeaderTexts = {
    "Bahn",
    "Lebenszone",
    "Begleiter",
    "Name",
    "Typ",
    "Gr\xF6\xDF"
    "e",
    "Atmosph\xE4re",
    "Hydrografik",
    "Klimatyp",
    "Bev\xF6lkerungsgrad",
    "Siedlungstyp",
    "Justizgrad",
    "Kriminalit\xE4t",
    "Service",
    "Verf\xFCgbarkeit",
    "Datenraster",
};

namespace {
const std::string EmptyText;
}

SystemSheet::SystemSheet() {
    chunks_.push_back(std::make_unique<Chunk>());
    rowCount_ = 2;
    WriteHeaderTexts();
}

void SystemSheet::WriteHeaderTexts() {
    for (int c = 0; c < ColumnCount; ++c)
        SetCellText(HeaderTexts[static_cast<std::size_t>(c)], c, 0);
}

void SystemSheet::SetRowCount(int count) {
    count = std::max(count, 2);
    if (count == rowCount_)
        return;
    const int old = rowCount_;
    if (observer_)
        observer_->RowCountAboutToChange(old, count);
    if (count < old) {
        for (int r = count; r < old; ++r)
            for (auto& cell : RowAt(r))
                cell.clear();
    } else {
        const auto needed = static_cast<std::size_t>((count + ChunkRows - 1) >> ChunkShift);
        while (chunks_.size() < needed)
            chunks_.push_back(std::make_unique<Chunk>());
    }
    rowCount_ = count;
    if (observer_)
        observer_->RowCountChanged(old, count);
}

void SystemSheet::SetCellText(std::string_view text, int column, int row) {
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount_)
        return;
    RowAt(row)[static_cast<std::size_t>(column)].assign(text.substr(0, MaxCellLength));
    if (observer_)
        observer_->CellChanged(column, row);
}

const std::string& SystemSheet::CellText(int column, int row) const {
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount_)
        return EmptyText;
    return RowAt(row)[static_cast<std::size_t>(column)];
}

void SystemSheet::SetCellInt(int value, int column, int row) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    SetCellText(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), column,
                row);
}

std::int16_t SystemSheet::CellInt(int column, int row) const {
    return ParseCellInt(CellText(column, row));
}

std::int16_t ParseCellInt(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return 0;
    }
    if (text.empty())
        return 0;
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size())
        return 0;
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(value);
}

void SystemSheet::NextRow(int& rowCursor) {
    ++rowCursor;
    // The row count is incremented, not computed from the cursor.
    SetRowCount(rowCount_ + 1);
}

bool SystemSheet::DiscardSystem() {
    if (rowCount_ > 2 && ConfirmDiscard && !ConfirmDiscard())
        return false;
    for (int r = 1; r < rowCount_; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            if (!RowAt(r)[static_cast<std::size_t>(c)].empty())
                SetCellText({}, c, r);
    SetRowCount(2);
    StarCounter = 0;
    GasGiantCounter = 0;
    BeltCounter = 0;
    PlanetCounter = 0;
    CompanionCounter = 0;
    StationCounter = 0;
    return true;
}

void SystemSheet::RequestRepaint() {
    if (observer_)
        observer_->RepaintRequested();
}

std::string NumberedName(std::string_view prefix, int& counter) {
    ++counter;
    std::string name(prefix);
    name += std::to_string(counter);
    return name;
}

} // namespace kelvoran

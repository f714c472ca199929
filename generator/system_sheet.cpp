#include "system_sheet.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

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

SystemSheet::SystemSheet() : rows_(2) {
    WriteHeaderTexts();
}

SystemSheet::SystemSheet(const SystemSheet& other) : rowCount_(other.rowCount_) {
    // A copy, as the undo history keeps, takes no room to grow in.
    rows_.reserve(static_cast<std::size_t>(rowCount_));
    for (int r = 0; r < rowCount_; ++r)
        rows_.push_back(UsedBytes(other.rows_[static_cast<std::size_t>(r)]));
}

SystemSheet& SystemSheet::operator=(const SystemSheet& other) {
    if (this != &other) {
        SystemSheet copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SystemSheet::SystemSheet(SystemSheet&& other) noexcept
    : rows_(std::move(other.rows_)), rowCount_(std::exchange(other.rowCount_, 2)) {
    // What was moved from is an empty sheet again, not a broken one.
    other.rows_.clear();
    other.rows_.resize(2);
    other.WriteHeaderTexts();
}

SystemSheet& SystemSheet::operator=(SystemSheet&& other) noexcept {
    rows_.swap(other.rows_);
    std::swap(rowCount_, other.rowCount_);
    return *this;
}

void SystemSheet::SetRowCount(int count) {
    const auto rows = static_cast<std::size_t>(std::max(count, 2));
    const auto before = static_cast<std::size_t>(rowCount_);
    if (rows < before) {
        const std::size_t keep = std::max(rows, std::min(rows_.size(), SpareRows));
        rows_.resize(keep);
        // Those past the old count are empty already.
        for (std::size_t r = rows; r < std::min(keep, before); ++r)
            EmptyRow(rows_[r]);
    } else if (rows > rows_.size()) {
        rows_.resize(rows);
    }
    rowCount_ = static_cast<int>(rows);
}

void SystemSheet::WriteHeaderTexts() {
    SetRowTexts(HeaderTexts, 0);
}

void SystemSheet::SetCellTextElsewhere(std::string_view text, int column, int row) {
    if (!Holds(column, row))
        return;
    text = text.substr(0, MaxCellLength);
    std::vector<char>& bytes = rows_[static_cast<std::size_t>(row)];
    if (bytes.empty()) {
        if (text.empty())
            return;
        bytes.resize(std::max(RolledRowRoom, RowHeaderSize + text.size()));
        EmptyRow(bytes);
    } else if (!text.empty() && text.data() >= bytes.data() &&
               text.data() < bytes.data() + bytes.size()) {
        // A text from this very row moves while the row changes: it is kept
        // aside first. (Another row's cells stay where they are.)
        const std::string kept(text);
        SetCellTextElsewhere(kept, column, row);
        return;
    }
    // The offsets are read and written one at a time, as the inlined write
    // stores them: a wider load of offsets just stored one by one would wait
    // for those stores to finish.
    const auto c = static_cast<std::size_t>(column);
    const std::size_t from = TextAt(bytes, c);
    const std::size_t to = TextAt(bytes, c + 1);
    const std::size_t end = TextAt(bytes, ColumnCount);
    const auto grow =
        static_cast<std::ptrdiff_t>(text.size() + from) - static_cast<std::ptrdiff_t>(to);
    const std::size_t newEnd = end + static_cast<std::size_t>(grow);
    if (newEnd > bytes.size()) // room doubled, for the writes that follow
        bytes.resize(std::max(newEnd, 2 * bytes.size()));
    char* const data = bytes.data();
    // The texts behind move; those of other rows stay where they are.
    detail::CopyCell(data + to + grow, data + to, end - to);
    detail::CopyCell(data + from, text.data(), text.size());
    for (std::size_t k = c + 1; k < OffsetCount; ++k)
        SetTextAt(data, k, TextAt(data, k) + static_cast<std::size_t>(grow));
}

void SystemSheet::EmptyRow(std::vector<char>& bytes) {
    if (bytes.empty())
        return;
    Offsets empty;
    empty.fill(RowHeaderSize);
    std::memcpy(bytes.data(), empty.data(), RowHeaderSize);
}

std::vector<char> SystemSheet::UsedBytes(const std::vector<char>& bytes) {
    if (bytes.empty() || TextAt(bytes, ColumnCount) == RowHeaderSize)
        return {};
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(TextAt(bytes, ColumnCount))};
}

void SystemSheet::SetCellNumber(int value, int column, int row) {
    // The distances of moons, up to five places, written straight as digits
    // (SetCellInt writes those below 100).
    if (value >= 0 && value < 100000) {
        std::array<char, 8> digits;
        const std::size_t places = value < 1000 ? 3 : value < 10000 ? 4 : 5;
        for (std::size_t i = places; i-- > 0; value /= 10)
            digits[i] = static_cast<char>('0' + value % 10);
        SetCellText({digits.data(), places}, column, row);
        return;
    }
    SetCellText(ShortText({}, value), column, row);
}

void SystemSheet::SetRowTexts(std::span<const std::string_view> texts, int row) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(rowCount_))
        return;
    texts = texts.first(std::min<std::size_t>(texts.size(), ColumnCount));
    Offsets at;
    at[0] = RowHeaderSize;
    for (std::size_t c = 0; c < ColumnCount; ++c)
        at[c + 1] = static_cast<std::uint16_t>(
            at[c] + (c < texts.size() ? std::min(texts[c].size(), MaxCellLength) : 0));
    // Built apart, as the texts may be this row's own.
    std::vector<char> bytes;
    if (at[ColumnCount] > RowHeaderSize) {
        bytes.resize(at[ColumnCount]);
        std::memcpy(bytes.data(), at.data(), RowHeaderSize);
        for (std::size_t c = 0; c < texts.size(); ++c)
            detail::CopyCell(bytes.data() + at[c], texts[c].data(), at[c + 1] - at[c]);
    }
    rows_[static_cast<std::size_t>(row)] = std::move(bytes);
}

int SystemSheet::RowTexts(int row, std::span<std::string_view, ColumnCount> out) const {
    std::fill(out.begin(), out.end(), std::string_view());
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(rowCount_) ||
        rows_[static_cast<std::size_t>(row)].empty())
        return 0;
    const std::vector<char>& bytes = rows_[static_cast<std::size_t>(row)];
    Offsets at;
    std::memcpy(at.data(), bytes.data(), RowHeaderSize);
    int used = 0;
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        out[c] = std::string_view(bytes.data() + at[c], at[c + 1] - at[c]);
        if (at[c + 1] != at[c])
            used = static_cast<int>(c) + 1;
    }
    return used;
}

std::optional<std::int16_t> CellNumber(std::string_view text) {
    // from_chars takes a "-" but no "+"; a "+" takes no sign after it.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    std::int16_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Out of range is an error of its own, and the empty text no number.
    if (text.empty() || result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

std::int16_t ParseCellInt(std::string_view text) {
    return CellNumber(text).value_or(0);
}

void SystemSheet::Clear() {
    SetRowCount(2);
    EmptyRow(rows_[1]);
}

std::size_t SystemSheet::MemoryUsed() const {
    std::size_t bytes = rows_.capacity() * sizeof(rows_[0]);
    for (const std::vector<char>& row : rows_)
        bytes += row.capacity();
    return bytes;
}

void ShortText::AppendNumber(int number) {
    const auto result = std::to_chars(bytes_.data() + size_, bytes_.data() + Capacity, number);
    size_ = static_cast<std::size_t>(result.ptr - bytes_.data());
}

} // namespace kelvoran

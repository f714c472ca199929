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

namespace {

std::size_t CellLength(const std::vector<char>& bytes, int column) {
    return static_cast<unsigned char>(bytes[static_cast<std::size_t>(column)]);
}

} // namespace

SystemSheet::SystemSheet() : rows_(2) {
    WriteHeaderTexts();
}

SystemSheet::SystemSheet(const SystemSheet& other)
    : rows_(other.rows_.begin(), other.rows_.begin() + other.rowCount_),
      rowCount_(other.rowCount_) {}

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
        for (std::size_t r = rows; r < keep; ++r)
            rows_[r].clear();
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
    if (!text.empty() && text.data() >= bytes.data() && text.data() < bytes.data() + bytes.size()) {
        // A text from this very row moves while the row changes: it is kept
        // aside first. (Another row's cells stay where they are.)
        const std::string kept(text);
        SetCellText(kept, column, row);
        return;
    }
    if (bytes.empty()) {
        if (text.empty())
            return;
        // Room for a row of a rolled system at once, rather than growing
        // cell by cell.
        bytes.reserve(64);
        bytes.assign(RowHeaderSize, '\0');
    }
    const std::size_t at = TextAt(bytes, column);
    const std::size_t oldLength = CellLength(bytes, column);
    bytes[static_cast<std::size_t>(column)] =
        static_cast<char>(static_cast<unsigned char>(text.size()));
    if (at + oldLength == bytes.size()) {
        // The row's last text, as a row being rolled is written: no text
        // behind it to move.
        bytes.resize(at + text.size());
        detail::CopyCell(bytes.data() + at, text.data(), text.size());
        return;
    }
    const auto cell = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    bytes.insert(bytes.erase(cell, cell + static_cast<std::ptrdiff_t>(oldLength)), text.begin(),
                 text.end());
}

void SystemSheet::SetCellInt(int value, int column, int row) {
    if (static_cast<unsigned>(value) < 100) {
        // Nearly every number the rules write: two places from a table, the
        // leading zero skipped by where the text starts.
        const bool one = value < 10;
        SetCellText({&detail::TwoDigits[2 * static_cast<unsigned>(value) + one], one ? 1U : 2U},
                    column, row);
        return;
    }
    // Held in a string, not a buffer of its own size: the copy of a cell is
    // written for any cell's length, and a short buffer would look read past.
    SetCellText(std::to_string(value), column, row);
}

void SystemSheet::SetRowTexts(std::span<const std::string_view> texts, int row) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(rowCount_))
        return;
    texts = texts.first(std::min<std::size_t>(texts.size(), ColumnCount));
    std::size_t size = RowHeaderSize;
    for (const std::string_view text : texts)
        size += std::min(text.size(), MaxCellLength);
    // Built apart, as the texts may be this row's own.
    std::vector<char> bytes;
    if (size > RowHeaderSize) {
        bytes.reserve(size);
        bytes.assign(RowHeaderSize, '\0');
        for (std::size_t c = 0; c < texts.size(); ++c) {
            const std::string_view text = texts[c].substr(0, MaxCellLength);
            bytes[c] = static_cast<char>(static_cast<unsigned char>(text.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
        }
    }
    rows_[static_cast<std::size_t>(row)] = std::move(bytes);
}

int SystemSheet::RowTexts(int row, std::span<std::string_view, ColumnCount> out) const {
    std::fill(out.begin(), out.end(), std::string_view());
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(rowCount_) ||
        rows_[static_cast<std::size_t>(row)].empty())
        return 0;
    const std::vector<char>& bytes = rows_[static_cast<std::size_t>(row)];
    int used = 0;
    std::size_t at = RowHeaderSize;
    for (int c = 0; c < ColumnCount; ++c) {
        const std::size_t length = CellLength(bytes, c);
        out[static_cast<std::size_t>(c)] = std::string_view(bytes.data() + at, length);
        at += length;
        if (length != 0)
            used = c + 1;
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
    rows_[1].clear();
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

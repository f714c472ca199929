#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// The 16 columns of a system sheet.
enum Column : int {
    colOrbit = 0,
    colLifeZone = 1,
    colCompanion = 2,
    colName = 3,
    colType = 4,
    colSize = 5,
    colAtmosphere = 6,
    colHydrography = 7,
    colClimate = 8,
    colPopulation = 9,
    colSettlement = 10,
    colJustice = 11,
    colCrime = 12,
    colService = 13,
    colAvailability = 14,
    colDataGrid = 15,
};

inline constexpr int ColumnCount = 16;

// A cell holds at most this many characters (bytes of Windows-1252).
inline constexpr std::size_t MaxCellLength = 255;

// What a character in a cell does to the system file that holds it: ";"
// splits the cell, CR and LF the line, and Ctrl-Z ends the file for the
// reader, so that every row after it would be lost. Typing refuses all
// three, and so does every import.
enum class FileBreak { None, Separator, LineBreak, EndOfFile };
constexpr FileBreak BreakInFile(char32_t c) {
    switch (c) {
    case U';':
        return FileBreak::Separator;
    case U'\r':
    case U'\n':
        return FileBreak::LineBreak;
    case U'\x1A':
        return FileBreak::EndOfFile;
    default:
        return FileBreak::None;
    }
}

// The header texts of row 0, as Windows-1252 bytes ("Größe" is "Gr\xF6\xDF" "e").
extern const std::array<std::string_view, ColumnCount> HeaderTexts;

// A text that wholly holds a decimal integer in 16 bits (a "+" or "-" before
// the digits, no blanks), as that number; nothing for any other text, so that
// a reader can tell a written 0 from an empty cell.
std::optional<std::int16_t> CellNumber(std::string_view text);

// Reads a text as a cell read as an integer: the empty text and anything
// that is not wholly a decimal integer in 16 bits read 0.
std::int16_t ParseCellInt(std::string_view text);

// One star system: a table of text cells, 16 columns, row 0 the header row,
// then the data rows, then one trailing empty row where the next record goes.
// Texts are Windows-1252 byte strings exactly as the system file holds them;
// conversion to Unicode happens only where text meets the screen.
//
// The sheet is plain data: it knows no window, no file and no question. Each
// row is one run of bytes, where each of its 16 texts begins and then the
// texts: an empty row holds no bytes of its own, a row read from a file about
// 17 more than its line, a row written cell by cell some room to grow.
class SystemSheet {
public:
    // The header row and one empty row.
    SystemSheet();
    SystemSheet(const SystemSheet& other);
    SystemSheet& operator=(const SystemSheet& other);
    SystemSheet(SystemSheet&& other) noexcept;
    SystemSheet& operator=(SystemSheet&& other) noexcept;
    ~SystemSheet() = default;

    // Rows, the header row and the trailing empty row included; at least 2.
    int RowCount() const { return rowCount_; }
    // Grows with empty rows or drops rows from the end; never below 2.
    void SetRowCount(int count);

    // Cells are addressed column first, then row. Writes outside the sheet are
    // ignored, reads outside it give the empty text. Texts longer than
    // MaxCellLength are cut to it. A text may be a view of this sheet's own
    // cells.
    void SetCellText(std::string_view text, int column, int row);
    // Valid until the sheet is next changed.
    std::string_view CellText(int column, int row) const {
        if (!Holds(column, row))
            return {};
        const std::vector<char>& bytes = rows_[static_cast<std::size_t>(row)];
        if (bytes.empty())
            return {};
        const auto c = static_cast<std::size_t>(column);
        const std::size_t from = TextAt(bytes, c);
        return {bytes.data() + from, TextAt(bytes, c + 1) - from};
    }
    // Writes the value as decimal text.
    void SetCellInt(int value, int column, int row);
    // The cell read as a 16-bit signed integer; anything that is not wholly a
    // decimal integer in that range reads 0.
    std::int16_t CellInt(int column, int row) const {
        const std::string_view text = CellText(column, row);
        // Most cells read so are empty or one or two digits.
        if (text.empty())
            return 0;
        const auto first = static_cast<unsigned char>(text[0] - '0');
        if (first < 10 && text.size() <= 2) {
            if (text.size() == 1)
                return static_cast<std::int16_t>(first);
            const auto second = static_cast<unsigned char>(text[1] - '0');
            if (second < 10)
                return static_cast<std::int16_t>(10 * first + second);
        }
        return ParseCellInt(text);
    }

    // All 16 cells of a row at once, valid until the sheet is next changed.
    // Returns how many cells there are up to the last one that is not empty.
    int RowTexts(int row, std::span<std::string_view, ColumnCount> out) const;

    // Writes the first cells of a row at once, the others of the row empty:
    // what reading a file needs, without one write per cell.
    void SetRowTexts(std::span<const std::string_view> texts, int row);

    // Makes room for `count` rows, so that growing to that many allocates
    // nothing more: what may run out of memory can come before a change
    // has begun.
    void ReserveRows(int count) { rows_.reserve(static_cast<std::size_t>(std::max(count, 2))); }
    // Swaps rows first..last - 1, cells and room, with those of `other`;
    // both sheets must hold them. Nothing is copied or allocated.
    void SwapRows(SystemSheet& other, int first, int last) {
        for (int row = first; row < last; ++row)
            rows_[static_cast<std::size_t>(row)].swap(other.rows_[static_cast<std::size_t>(row)]);
    }

    // Advances the cursor and adds an empty row.
    void NextRow(int& rowCursor) {
        ++rowCursor;
        // The row count is incremented, not computed from the cursor.
        if (static_cast<std::size_t>(rowCount_) == rows_.size())
            rows_.emplace_back();
        ++rowCount_;
    }

    // Empties every row but the header and sets RowCount to 2.
    void Clear();

    // Writes the header texts into row 0.
    void WriteHeaderTexts();

    // Gives back the room kept for growth, once a sheet is complete.
    void ShrinkToFit() {
        rows_.resize(static_cast<std::size_t>(rowCount_));
        rows_.shrink_to_fit();
    }

    // Heap bytes the sheet holds, for tests and benchmarks of its size.
    std::size_t MemoryUsed() const;

private:
    // A row that is not empty begins with 17 offsets of 16 bits from its
    // start: where the text of each column begins, and where the last one
    // ends. The texts follow in column order. Finding a cell is two loads, not
    // a sum of the lengths before it, and a text that changes its length moves
    // only the texts behind it: none, as a rolled row is written from left to
    // right. The row's bytes past the end of its texts are room to grow in;
    // a row being written uses them without a resize, which would clear them.
    static constexpr std::size_t OffsetCount = ColumnCount + 1;
    static constexpr std::size_t RowHeaderSize = OffsetCount * sizeof(std::uint16_t);
    using Offsets = std::array<std::uint16_t, OffsetCount>;
    // The room a row of a rolled system is given at first: its offsets and
    // texts, with some over (the longest rolled row takes 87 bytes, most
    // about 55).
    static constexpr std::size_t RolledRowRoom = 96;

    void SetCellTextElsewhere(std::string_view text, int column, int row);
    // A number of three or more places, or one below 0.
    void SetCellNumber(int value, int column, int row);

    // Where the text of `column` begins in a row that is not empty; column
    // ColumnCount gives where the row's texts end.
    static std::size_t TextAt(const char* row, std::size_t column) {
        std::uint16_t at = 0;
        std::memcpy(&at, row + column * sizeof at, sizeof at);
        return at;
    }
    static std::size_t TextAt(const std::vector<char>& bytes, std::size_t column) {
        return TextAt(bytes.data(), column);
    }
    static void SetTextAt(char* row, std::size_t column, std::size_t at) {
        const auto offset = static_cast<std::uint16_t>(at);
        std::memcpy(row + column * sizeof offset, &offset, sizeof offset);
    }
    // The row's texts all empty, its room kept.
    static void EmptyRow(std::vector<char>& bytes);
    // The row's offsets and texts, without the room behind them.
    static std::vector<char> UsedBytes(const std::vector<char>& bytes);

    bool Holds(int column, int row) const {
        return static_cast<unsigned>(column) < ColumnCount &&
               static_cast<unsigned>(row) < static_cast<unsigned>(rowCount_);
    }

    // Rows past the count hold no texts. Up to SpareRows of them keep the
    // room they had, for the rows of the next system rolled into the same
    // sheet.
    static constexpr std::size_t SpareRows = 128;
    std::vector<std::vector<char>> rows_;
    int rowCount_ = 2;
};

namespace detail {
// "00" to "99", and one byte more for the copy of the last one's second place.
inline constexpr std::array<char, 201> TwoDigits = [] {
    std::array<char, 201> places{};
    for (int n = 0; n < 100; ++n) {
        places[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        places[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return places;
}();

// Copies a cell's few bytes without a call: every load comes before every
// store, so a cell copied onto itself stays as it is.
[[gnu::always_inline]] inline void CopyCell(char* to, const char* from, std::size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memmove(to, from, n);
            return;
        }
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n >= 2) {
        std::uint16_t head, tail;
        std::memcpy(&head, from, 2);
        std::memcpy(&tail, from + n - 2, 2);
        std::memcpy(to, &head, 2);
        std::memcpy(to + n - 2, &tail, 2);
    } else if (n == 1) {
        *to = *from;
    }
}
} // namespace detail

// Writing a row's last text within its room, as a row being rolled is
// written from left to right, is inlined: with the column known where it is
// called, a few compares, the copy of the text and the stores of the offsets
// behind it.
[[gnu::always_inline]] inline void SystemSheet::SetCellText(std::string_view text, int column,
                                                            int row) {
    if (Holds(column, row) && text.size() <= MaxCellLength) {
        std::vector<char>& bytes = rows_[static_cast<std::size_t>(row)];
        const auto c = static_cast<std::size_t>(column);
        if (!bytes.empty() && TextAt(bytes, c + 1) == TextAt(bytes, ColumnCount)) {
            const std::size_t at = TextAt(bytes, c);
            const std::size_t end = at + text.size();
            // A text from the row's own last cell is copied onto itself,
            // one from an earlier cell lies before it.
            if (end <= bytes.size()) {
                // Held apart: a store into the row could be a store into the
                // vector itself, for all the compiler knows.
                char* const data = bytes.data();
                detail::CopyCell(data + at, text.data(), text.size());
                for (std::size_t k = c + 1; k < OffsetCount; ++k)
                    SetTextAt(data, k, end);
                return;
            }
        }
    }
    SetCellTextElsewhere(text, column, row);
}

[[gnu::always_inline]] inline void SystemSheet::SetCellInt(int value, int column, int row) {
    if (static_cast<unsigned>(value) < 100) {
        // Nearly every number the rules write: two places from a table, the
        // leading zero skipped by where the text starts.
        const bool one = value < 10;
        SetCellText({&detail::TwoDigits[2 * static_cast<unsigned>(value) + one], one ? 1U : 2U},
                    column, row);
        return;
    }
    SetCellNumber(value, column, row);
}

// A short text held in place, as a numbered name is: no allocation.
class ShortText {
public:
    static constexpr std::size_t Capacity = 32;

    // Inlined, as the generator names each body so: with the prefix a
    // literal, its copy is a fixed one.
    ShortText(std::string_view prefix, int number) {
        prefix = prefix.substr(0, Capacity - 12);
        detail::CopyCell(bytes_.data(), prefix.data(), prefix.size());
        size_ = prefix.size();
        // The names of a system have numbers below 100: two places from a
        // table rather than a general conversion.
        if (number >= 0 && number < 100) {
            const bool one = number < 10;
            std::memcpy(bytes_.data() + size_,
                        &detail::TwoDigits[2 * static_cast<unsigned>(number) + one], 2);
            size_ += one ? 1 : 2;
            return;
        }
        AppendNumber(number);
    }
    std::string_view View() const { return {bytes_.data(), size_}; }
    operator std::string_view() const { return View(); }
    friend bool operator==(const ShortText& text, std::string_view other) {
        return text.View() == other;
    }

private:
    void AppendNumber(int number);

    std::array<char, Capacity> bytes_;
    std::size_t size_ = 0;
};

// Increments the counter and returns the prefix followed by it in decimal.
inline ShortText NumberedName(std::string_view prefix, int& counter) {
    ++counter;
    return ShortText(prefix, counter);
}

} // namespace kelvoran

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
// The sheet is plain data: it knows no window, no file and no question. Rows
// are kept compactly, a few bytes for an empty row and about the file's size
// for filled ones, so that large files fit in memory.
class SystemSheet {
public:
    // The header row and one empty row.
    SystemSheet();
    SystemSheet(const SystemSheet& other);
    SystemSheet& operator=(const SystemSheet& other);
    SystemSheet(SystemSheet&& other) noexcept;
    SystemSheet& operator=(SystemSheet&& other) noexcept;
    ~SystemSheet();

    // Rows, the header row and the trailing empty row included; at least 2.
    int RowCount() const { return rowCount_; }
    // Grows with empty rows or drops rows from the end; never below 2.
    void SetRowCount(int count) {
        if (count > rowCount_ &&
            static_cast<std::size_t>((count + ChunkRows - 1) >> ChunkShift) <= chunks_.size()) {
            rowCount_ = count; // rows past the end are always empty
            return;
        }
        ResizeRows(count);
    }

    // Cells are addressed column first, then row. Writes outside the sheet are
    // ignored, reads outside it give the empty text. Texts longer than
    // MaxCellLength are cut to it. A text may be a view of this sheet's own
    // cells.
    void SetCellText(std::string_view text, int column, int row);
    // Valid until the sheet is next changed.
    std::string_view CellText(int column, int row) const {
        if (IsOpen(row) && static_cast<unsigned>(column) < ColumnCount) {
            const auto c = static_cast<std::size_t>(column);
            const OpenRow& open = Slot(row);
            return {open.text[c].data(), open.length[c]};
        }
        return PackedCellText(column, row);
    }
    // Writes the value as decimal text.
    void SetCellInt(int value, int column, int row);
    // The cell read as a 16-bit signed integer; anything that is not wholly a
    // decimal integer in that range reads 0. A value SetCellInt wrote is
    // given back without reading its text.
    std::int16_t CellInt(int column, int row) const {
        if (IsOpen(row) && static_cast<unsigned>(column) < ColumnCount) {
            const auto c = static_cast<std::size_t>(column);
            const OpenRow& open = Slot(row);
            if (((static_cast<unsigned>(open.intMask) >> column) & 1U) != 0)
                return open.value[c];
            if (open.length[c] == 0) // an emptied grade, read as 0 again and again
                return 0;
            return ParseCellInt({open.text[c].data(), open.length[c]});
        }
        return PackedCellInt(column, row);
    }

    // All 16 cells of a row at once, valid until the sheet is next changed.
    // Returns how many cells there are up to the last one that is not empty.
    int RowTexts(int row, std::span<std::string_view, ColumnCount> out) const;

    // Writes the first cells of a row at once, the others of the row empty:
    // what reading a file needs, without one write per cell.
    void SetRowTexts(std::span<const std::string_view> texts, int row);

    // Advances the cursor and adds an empty row.
    void NextRow(int& rowCursor) {
        ++rowCursor;
        const int oldCount = rowCount_;
        // The row count is incremented, not computed from the cursor.
        SetRowCount(rowCount_ + 1);
        // The cursor on the new trailing row, which is empty as every row past
        // the end is: open it at once while the window holds it, so that its
        // first cell is written the quick way.
        const auto slot = SlotOf(rowCursor);
        if (rowCursor == oldCount && rowCount_ == oldCount + 1 && open_ &&
            openRow_[slot] == ClosedTag(slot)) {
            OpenRow& open = (*open_)[slot];
            open.intMask = 0;
            open.length.fill(0);
            openRow_[slot] = rowCursor;
        }
    }

    // Empties every row but the header and sets RowCount to 2.
    void Clear();

    // Writes the header texts into row 0.
    void WriteHeaderTexts();

    // Sets aside room for about this many bytes of rows in one allocation,
    // for a sheet about to be filled with that much (a file of that size):
    // one large block, on huge pages where the system offers them, in place
    // of thousands of small allocations.
    void ReserveBytes(std::size_t bytes);

    // Gives back the room kept for growth, once a sheet is complete.
    void ShrinkToFit() { chunks_.shrink_to_fit(); }

    // Heap bytes the sheet holds, for tests and benchmarks of its size.
    std::size_t MemoryUsed() const;

private:
    // Rows live in chunks of ChunkRows. A chunk keeps its rows' bytes packed
    // in one buffer, found through 16-bit offsets; each row is a small header
    // (the cell lengths, which cells SetCellInt wrote, the row's size)
    // followed by the cells' texts, each int cell's text followed by its
    // value. An empty row takes no bytes.
    //
    // The rows being written are kept unpacked, a slot per cell, in OpenRows
    // slots, row r in slot r % OpenRows: writing cells one after another and
    // reading back the rows just written cost no packing, and a whole
    // generated system stays unpacked. A row is packed when another row needs
    // its slot. Whether a row is open is one compare of the slot's tag.
    static constexpr int ChunkShift = 4;
    static constexpr int ChunkRows = 1 << ChunkShift;
    static constexpr std::uint16_t NoRow = 0xFFFF;

    // Owns its buffer unless the buffer was cut from one of the sheet's blocks.
    struct Chunk {
        char* data = nullptr;
        std::uint32_t used = 0;     // bytes in data, gaps of rewritten rows included
        std::uint32_t capacity = 0; // bytes data can hold
        std::uint32_t live = 0;     // bytes of the rows that are still there
        bool owned = false;         // data came from malloc
        std::array<std::uint16_t, ChunkRows> offset;

        Chunk() { offset.fill(NoRow); }
        Chunk(Chunk&& other) noexcept
            : data(std::exchange(other.data, nullptr)), used(std::exchange(other.used, 0)),
              capacity(std::exchange(other.capacity, 0)), live(std::exchange(other.live, 0)),
              owned(std::exchange(other.owned, false)), offset(other.offset) {
            other.offset.fill(NoRow);
        }
        Chunk& operator=(Chunk&& other) noexcept {
            std::swap(data, other.data);
            std::swap(used, other.used);
            std::swap(capacity, other.capacity);
            std::swap(live, other.live);
            std::swap(owned, other.owned);
            std::swap(offset, other.offset);
            return *this;
        }
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        ~Chunk() { Release(); }
        void Release() {
            if (owned)
                std::free(data);
            data = nullptr;
            owned = false;
            capacity = 0;
        }
    };

    struct FreeBlock {
        void operator()(char* block) const { std::free(block); }
    };

    static constexpr int OpenRows = 32;

    struct OpenRow {
        std::uint16_t intMask = 0;
        std::array<std::uint8_t, ColumnCount> length{};
        std::array<std::int16_t, ColumnCount> value{};
        std::array<std::array<char, MaxCellLength>, ColumnCount> text;
    };
    using OpenBlock = std::array<OpenRow, OpenRows>;

    static std::size_t SlotOf(int row) { return static_cast<std::size_t>(row & (OpenRows - 1)); }
    // The tag of a slot that holds no row: no row of that slot has it.
    static constexpr int ClosedTag(std::size_t slot) { return static_cast<int>(slot) + 1; }
    static constexpr std::array<int, OpenRows> AllClosed() {
        std::array<int, OpenRows> tags{};
        for (std::size_t slot = 0; slot < tags.size(); ++slot)
            tags[slot] = ClosedTag(slot);
        return tags;
    }
    bool IsOpen(int row) const { return openRow_[SlotOf(row)] == row; }
    OpenRow& Slot(int row) { return (*open_)[SlotOf(row)]; }
    const OpenRow& Slot(int row) const { return (*open_)[SlotOf(row)]; }
    // An open row goes without being packed (its row is emptied or replaced).
    void DropOpenRow(int row) {
        if (IsOpen(row))
            openRow_[SlotOf(row)] = ClosedTag(SlotOf(row));
    }
    void DropOpenRowsFrom(int row);
    void ResizeRows(int count);
    std::string_view PackedCellText(int column, int row) const;
    std::int16_t PackedCellInt(int column, int row) const;
    // Where a packed row's bytes begin, or nullptr for an empty row.
    const char* RowData(int row) const;
    // Opens `row`, packing the rows the window moves past.
    OpenRow& Open(int row);
    void PackOpenRow(int row);
    void SetCell(std::string_view text, int column, int row, bool isInt, std::int16_t value);
    void SetCellIntSlow(int value, int column, int row);
    // Puts the packed row in place of the old one (`size` 0 empties it).
    void StoreRow(int row, const char* bytes, std::size_t size);
    // Room for a packed row of `size` bytes in place of the old one.
    char* RowRoom(int row, std::size_t size);
    // Room for `size` more bytes at the end of the chunk; where they begin.
    std::size_t AppendRoom(Chunk& chunk, std::size_t size);
    void ResetChunk(Chunk& chunk);
    void Compact(Chunk& chunk);
    void Reserve(Chunk& chunk, std::size_t size);

    std::vector<Chunk> chunks_;
    // Large blocks that chunks' first buffers are cut from when the sheet's
    // size is known ahead; they go with the sheet.
    std::vector<std::unique_ptr<char, FreeBlock>> blocks_;
    char* blockNext_ = nullptr;
    std::size_t blockLeft_ = 0;
    std::unique_ptr<OpenBlock> open_;
    std::array<int, OpenRows> openRow_ = AllClosed(); // the row each slot holds
    int rowCount_ = 0;
};

// Writing a cell of the open row, the generator's every other step, is
// inlined: a few stores into the row's slot.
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

inline void SystemSheet::SetCellText(std::string_view text, int column, int row) {
    if (IsOpen(row) && static_cast<unsigned>(column) < ColumnCount) {
        const auto c = static_cast<std::size_t>(column);
        const std::size_t size = std::min(text.size(), MaxCellLength);
        OpenRow& open = Slot(row);
        detail::CopyCell(open.text[c].data(), text.data(), size);
        open.length[c] = static_cast<std::uint8_t>(size);
        open.intMask = static_cast<std::uint16_t>(open.intMask & ~(1U << column));
        return;
    }
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount_)
        return;
    SetCell(text.substr(0, MaxCellLength), column, row, false, 0);
}

inline void SystemSheet::SetCellInt(int value, int column, int row) {
    if (IsOpen(row) && static_cast<unsigned>(column) < ColumnCount &&
        static_cast<unsigned>(value) < 100000) {
        // The generator's numbers are all this small: digits without a call.
        const auto c = static_cast<std::size_t>(column);
        OpenRow& open = Slot(row);
        char* text = open.text[c].data();
        int digits = 0;
        if (value < 100) {
            // Nearly every number the rules write: two places from a table,
            // the leading zero skipped by where the copy starts.
            const bool one = value < 10;
            digits = one ? 1 : 2;
            std::memcpy(text, &detail::TwoDigits[2 * static_cast<unsigned>(value) + one], 2);
        } else {
            digits = value < 1000 ? 3 : value < 10000 ? 4 : 5;
            for (int i = digits - 1, rest = value; i >= 0; --i, rest /= 10)
                text[i] = static_cast<char>('0' + rest % 10);
        }
        open.length[c] = static_cast<std::uint8_t>(digits);
        if (value <= 32767) {
            open.value[c] = static_cast<std::int16_t>(value);
            open.intMask = static_cast<std::uint16_t>(open.intMask | (1U << column));
        } else { // reads back as 0, as its text does
            open.intMask = static_cast<std::uint16_t>(open.intMask & ~(1U << column));
        }
        return;
    }
    SetCellIntSlow(value, column, row);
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

#include "system_sheet.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

char* Allocate(std::size_t size) {
    auto* data = static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1)));
    if (!data)
        throw std::bad_alloc();
    return data;
}

// A row's bytes: a header of the 16 cell lengths, a 16-bit mask of the int
// cells, the row's size in bytes (16 bits) and the number of cells up to the
// last one that is not empty; then the texts. An int cell's text is followed
// by its value in two bytes.
constexpr std::size_t LengthsSize = ColumnCount;
constexpr std::size_t MaskAt = LengthsSize;
constexpr std::size_t SizeAt = MaskAt + 2;
constexpr std::size_t UsedAt = SizeAt + 2;
constexpr std::size_t HeaderSize = UsedAt + 1;
constexpr std::size_t IntSize = sizeof(std::int16_t);
// The largest row: every cell at full length (int cells are short).
constexpr std::size_t MaxRowSize = HeaderSize + ColumnCount * (MaxCellLength + IntSize);

std::uint16_t Load16(const char* at) {
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void Store16(char* at, std::size_t value) {
    const auto narrow = static_cast<std::uint16_t>(value);
    std::memcpy(at, &narrow, sizeof narrow);
}

std::uint16_t IntMask(const char* row) {
    return Load16(row + MaskAt);
}

std::size_t Length(const char* row, int column) {
    return static_cast<unsigned char>(row[column]);
}

bool IsInt(std::uint16_t mask, int column) {
    return ((static_cast<unsigned>(mask) >> column) & 1U) != 0;
}

std::size_t RowSize(const char* row) {
    return Load16(row + SizeAt);
}

// Bytes of a cell in the row: its text and, for an int cell, its value.
std::size_t CellBytes(const char* row, std::uint16_t mask, int column) {
    return Length(row, column) + (IsInt(mask, column) ? IntSize : 0);
}

std::uint64_t Load64(const char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The sum of the eight bytes of x, each 0..255.
std::size_t SumOfBytes(std::uint64_t x) {
    x = (x & 0x00FF00FF00FF00FFULL) + ((x >> 8) & 0x00FF00FF00FF00FFULL);
    return static_cast<std::size_t>((x * 0x0001000100010001ULL) >> 48);
}

// The first n bytes of x in memory order (little endian), n 0..8.
std::uint64_t FirstBytes(std::uint64_t x, int n) {
    return n >= 8 ? x : x & ((std::uint64_t{1} << (8 * n)) - 1);
}

std::size_t BitsSet(unsigned v) {
    v = v - ((v >> 1) & 0x5555U);
    v = (v & 0x3333U) + ((v >> 2) & 0x3333U);
    v = (v + (v >> 4)) & 0x0F0FU;
    return (v + (v >> 8)) & 0x1FU;
}

// Where a cell's text begins, counted from the start of the row: the header,
// the cells before it, and the values of the int cells before it. Reading a
// cell is the sheet's most frequent operation; the lengths are summed eight at
// a time.
[[gnu::always_inline]] inline std::size_t CellStart(const char* row, std::uint16_t mask,
                                                    int column) {
    static_assert(std::endian::native == std::endian::little, "lengths are summed little endian");
    const std::uint64_t low = Load64(row);
    std::size_t start = HeaderSize;
    if (column <= 8) {
        start += SumOfBytes(FirstBytes(low, column));
    } else {
        start += SumOfBytes(low) + SumOfBytes(FirstBytes(Load64(row + 8), column - 8));
    }
    return start + IntSize * BitsSet(mask & ((1U << column) - 1U));
}

} // namespace

SystemSheet::SystemSheet() {
    chunks_.emplace_back();
    rowCount_ = 2;
    WriteHeaderTexts();
}

SystemSheet::SystemSheet(const SystemSheet& other) : rowCount_(other.rowCount_) {
    chunks_.resize(other.chunks_.size());
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const Chunk& from = other.chunks_[i];
        Chunk& to = chunks_[i];
        if (from.live == 0)
            continue;
        to.data = Allocate(from.live);
        to.owned = true;
        to.capacity = from.live;
        for (int slot = 0; slot < ChunkRows; ++slot) {
            const std::uint16_t at = from.offset[static_cast<std::size_t>(slot)];
            if (at == NoRow)
                continue;
            const std::size_t size = RowSize(from.data + at);
            std::memcpy(to.data + to.used, from.data + at, size);
            to.offset[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(to.used);
            to.used += static_cast<std::uint32_t>(size);
        }
        to.live = to.used;
    }
    if (other.openRow_ != AllClosed()) {
        open_ = std::make_unique<OpenBlock>(*other.open_);
        openRow_ = other.openRow_;
    }
}

SystemSheet& SystemSheet::operator=(const SystemSheet& other) {
    if (this != &other) {
        SystemSheet copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SystemSheet::SystemSheet(SystemSheet&& other) noexcept
    : chunks_(std::move(other.chunks_)), blocks_(std::move(other.blocks_)),
      blockNext_(std::exchange(other.blockNext_, nullptr)),
      blockLeft_(std::exchange(other.blockLeft_, 0)), open_(std::move(other.open_)),
      openRow_(std::exchange(other.openRow_, AllClosed())), rowCount_(other.rowCount_) {
    // What was moved from is an empty sheet again, not a broken one.
    other.chunks_.clear();
    other.chunks_.emplace_back();
    other.rowCount_ = 2;
    other.WriteHeaderTexts();
}

SystemSheet& SystemSheet::operator=(SystemSheet&& other) noexcept {
    if (this != &other) {
        chunks_.swap(other.chunks_);
        blocks_.swap(other.blocks_);
        std::swap(blockNext_, other.blockNext_);
        std::swap(blockLeft_, other.blockLeft_);
        open_.swap(other.open_);
        std::swap(openRow_, other.openRow_);
        std::swap(rowCount_, other.rowCount_);
    }
    return *this;
}

SystemSheet::~SystemSheet() = default;

void SystemSheet::WriteHeaderTexts() {
    SetRowTexts(HeaderTexts, 0);
}

const char* SystemSheet::RowData(int row) const {
    const Chunk& chunk = chunks_[static_cast<std::size_t>(row >> ChunkShift)];
    const std::uint16_t at = chunk.offset[static_cast<std::size_t>(row & (ChunkRows - 1))];
    return at == NoRow ? nullptr : chunk.data + at;
}

void SystemSheet::Reserve(Chunk& chunk, std::size_t size) {
    if (size <= chunk.capacity)
        return;
    // The chunk cut last from a block grows in place, by just what it needs:
    // reading a file fills chunk after chunk.
    if (chunk.data && !chunk.owned && chunk.data + chunk.capacity == blockNext_ &&
        size - chunk.capacity <= blockLeft_) {
        blockNext_ += size - chunk.capacity;
        blockLeft_ -= size - chunk.capacity;
        chunk.capacity = static_cast<std::uint32_t>(size);
        return;
    }
    if (chunk.capacity == 0 && size <= blockLeft_) {
        chunk.data = blockNext_;
        chunk.owned = false;
        chunk.capacity = static_cast<std::uint32_t>(size);
        blockNext_ += size;
        blockLeft_ -= size;
        return;
    }
    std::size_t capacity = std::max<std::size_t>(size, chunk.capacity + chunk.capacity / 2);
    if (chunk.capacity == 0)
        // Rows of one chunk tend to be alike: room for a chunk of rows like
        // this first one saves growing the buffer row by row.
        capacity = std::max<std::size_t>(capacity, size * ChunkRows);
    char* data = Allocate(capacity);
    if (chunk.used > 0)
        std::memcpy(data, chunk.data, chunk.used);
    chunk.Release();
    chunk.data = data;
    chunk.owned = true;
    chunk.capacity = static_cast<std::uint32_t>(capacity);
}

void SystemSheet::ReserveBytes(std::size_t bytes) {
    // Huge pages are 2 MiB: a block of that alignment and size can take them.
    constexpr std::size_t HugePage = std::size_t{2} << 20;
    bytes = (bytes + HugePage - 1) / HugePage * HugePage;
    void* block = std::aligned_alloc(HugePage, bytes);
    if (!block)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE); // a hint: without it the block still works
#endif
    blocks_.emplace_back(static_cast<char*>(block));
    blockNext_ = static_cast<char*>(block);
    blockLeft_ = bytes;
}

void SystemSheet::Compact(Chunk& chunk) {
    // The rows slide down in the order they lie, each into the room the ones
    // before left: in place, with no second buffer.
    std::array<int, ChunkRows> order;
    int count = 0;
    for (int slot = 0; slot < ChunkRows; ++slot) {
        if (chunk.offset[static_cast<std::size_t>(slot)] == NoRow)
            continue;
        int i = count++;
        while (i > 0 &&
               chunk.offset[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)])] >
                   chunk.offset[static_cast<std::size_t>(slot)]) {
            order[static_cast<std::size_t>(i)] = order[static_cast<std::size_t>(i - 1)];
            --i;
        }
        order[static_cast<std::size_t>(i)] = slot;
    }
    std::uint32_t used = 0;
    for (int i = 0; i < count; ++i) {
        std::uint16_t& at =
            chunk.offset[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
        const std::size_t size = RowSize(chunk.data + at);
        if (at != used)
            std::memmove(chunk.data + used, chunk.data + at, size);
        at = static_cast<std::uint16_t>(used);
        used += static_cast<std::uint32_t>(size);
    }
    chunk.used = used;
}

void SystemSheet::ResetChunk(Chunk& chunk) {
    chunk.offset.fill(NoRow);
    chunk.used = 0;
    chunk.live = 0;
    // A small buffer stays for the next system; a large one goes.
    if (chunk.capacity > 4096)
        chunk.Release();
}

void SystemSheet::StoreRow(int row, const char* bytes, std::size_t size) {
    if (size == 0) {
        Chunk& chunk = chunks_[static_cast<std::size_t>(row >> ChunkShift)];
        std::uint16_t& at = chunk.offset[static_cast<std::size_t>(row & (ChunkRows - 1))];
        if (at != NoRow) {
            const std::size_t oldSize = RowSize(chunk.data + at);
            chunk.live -= static_cast<std::uint32_t>(oldSize);
            if (at + oldSize == chunk.used)
                chunk.used = at;
            at = NoRow;
        }
        if (chunk.live == 0)
            chunk.used = 0;
        return;
    }
    std::memcpy(RowRoom(row, size), bytes, size);
}

char* SystemSheet::RowRoom(int row, std::size_t size) {
    Chunk& chunk = chunks_[static_cast<std::size_t>(row >> ChunkShift)];
    std::uint16_t& at = chunk.offset[static_cast<std::size_t>(row & (ChunkRows - 1))];
    if (at != NoRow) {
        const std::size_t oldSize = RowSize(chunk.data + at);
        const bool atEnd = at + oldSize == chunk.used;
        if (size <= oldSize || atEnd) {
            // In its old place: it fits, or it is the last row and may grow.
            if (atEnd) {
                Reserve(chunk, at + size);
                chunk.used = static_cast<std::uint32_t>(at + size);
            }
            chunk.live = static_cast<std::uint32_t>(chunk.live - oldSize + size);
            return chunk.data + at;
        }
        chunk.live -= static_cast<std::uint32_t>(oldSize);
        at = NoRow;
    }
    const std::size_t start = AppendRoom(chunk, size);
    at = static_cast<std::uint16_t>(start);
    return chunk.data + start;
}

void SystemSheet::ResizeRows(int count) {
    count = std::max(count, 2);
    if (count == rowCount_)
        return;
    const auto needed = static_cast<std::size_t>((count + ChunkRows - 1) >> ChunkShift);
    if (count < rowCount_) {
        DropOpenRowsFrom(count);
        // Up to 64 chunks stay for the next system; rows past the end are
        // always empty.
        const std::size_t keep =
            std::max<std::size_t>(needed, std::min<std::size_t>(64, chunks_.size()));
        chunks_.resize(keep);
        // A chunk that never had a row packed into it (a generated system's
        // rows stay open) has nothing to empty.
        for (std::size_t i = needed; i < chunks_.size(); ++i)
            if (chunks_[i].used != 0 || chunks_[i].capacity > 4096)
                ResetChunk(chunks_[i]);
        const Chunk& partial = chunks_[needed - 1];
        if (partial.used != 0) {
            const int partialEnd = std::min(rowCount_, static_cast<int>(needed) << ChunkShift);
            for (int r = count; r < partialEnd; ++r)
                if (partial.offset[static_cast<std::size_t>(r & (ChunkRows - 1))] != NoRow)
                    StoreRow(r, nullptr, 0);
        }
    } else if (chunks_.size() < needed) {
        chunks_.resize(needed);
    }
    rowCount_ = count;
}

void SystemSheet::SetCellIntSlow(int value, int column, int row) {
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount_)
        return;
    if (!IsOpen(row) && value >= 0 && value < 100000) {
        // The first cell of a row: open it, and the quick way takes it.
        Open(row);
        SetCellInt(value, column, row);
        return;
    }
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    // A value outside 16 bits reads back as 0, as its text does.
    const bool small = value >= std::numeric_limits<std::int16_t>::min() &&
                       value <= std::numeric_limits<std::int16_t>::max();
    SetCell(text, column, row, small, small ? static_cast<std::int16_t>(value) : 0);
}

void SystemSheet::SetCell(std::string_view text, int column, int row, bool isInt,
                          std::int16_t value) {
    const auto c = static_cast<std::size_t>(column);
    char kept[MaxCellLength];
    if (!IsOpen(row)) {
        // Emptying an empty cell changes nothing (a population grade of 0 is
        // written so), and needs no opening.
        if (text.empty() && CellText(column, row).empty())
            return;
        // Opening packs the row open before and may move the sheet's bytes:
        // a text copied from another cell is kept aside first.
        detail::CopyCell(kept, text.data(), text.size());
        text = std::string_view(kept, text.size());
        Open(row);
    }
    OpenRow& open = Slot(row);
    // The text may be this very cell's.
    detail::CopyCell(open.text[c].data(), text.data(), text.size());
    open.length[c] = static_cast<std::uint8_t>(text.size());
    const auto bit = static_cast<std::uint16_t>(1U << column);
    if (isInt) {
        open.intMask = static_cast<std::uint16_t>(open.intMask | bit);
        open.value[c] = value;
    } else {
        open.intMask = static_cast<std::uint16_t>(open.intMask & ~bit);
    }
}

SystemSheet::OpenRow& SystemSheet::Open(int row) {
    if (!open_)
        open_ = std::make_unique_for_overwrite<OpenBlock>();
    const std::size_t place = SlotOf(row);
    if (openRow_[place] != ClosedTag(place))
        PackOpenRow(openRow_[place]); // the row that had the slot before
    OpenRow& open = Slot(row);
    openRow_[place] = row;
    open.intMask = 0;
    open.length.fill(0);
    if (const char* rowData = RowData(row)) {
        const std::uint16_t mask = IntMask(rowData);
        open.intMask = mask;
        std::size_t at = HeaderSize;
        for (int c = 0; c < ColumnCount; ++c) {
            const auto slot = static_cast<std::size_t>(c);
            const std::size_t length = Length(rowData, c);
            open.length[slot] = static_cast<std::uint8_t>(length);
            detail::CopyCell(open.text[slot].data(), rowData + at, length);
            at += length;
            if (IsInt(mask, c)) {
                std::memcpy(&open.value[slot], rowData + at, IntSize);
                at += IntSize;
            }
        }
    }
    return open;
}

void SystemSheet::DropOpenRowsFrom(int row) {
    // A closed slot's tag may be closed again: no test for it, and a loop the
    // compiler does in a few vector steps.
    for (std::size_t slot = 0; slot < openRow_.size(); ++slot)
        openRow_[slot] = openRow_[slot] >= row ? ClosedTag(slot) : openRow_[slot];
}

void SystemSheet::PackOpenRow(int row) {
    OpenRow& open = Slot(row);
    openRow_[SlotOf(row)] = ClosedTag(SlotOf(row));
    // Room for one 16-byte copy past the last cell.
    char rowData[MaxRowSize + 16];
    std::memcpy(rowData, open.length.data(), LengthsSize);
    Store16(rowData + MaskAt, open.intMask);
    int used = ColumnCount;
    while (used > 0 && open.length[static_cast<std::size_t>(used - 1)] == 0)
        --used;
    std::size_t at = HeaderSize;
    for (int c = 0; c < used; ++c) {
        const auto slot = static_cast<std::size_t>(c);
        const std::size_t length = open.length[slot];
        // A slot holds 255 bytes: its first 16 can always be copied whole.
        if (length <= 16)
            std::memcpy(rowData + at, open.text[slot].data(), 16);
        else
            std::memcpy(rowData + at, open.text[slot].data(), length);
        at += length;
        if (IsInt(open.intMask, c)) {
            std::memcpy(rowData + at, &open.value[slot], IntSize);
            at += IntSize;
        }
    }
    if (used == 0) {
        StoreRow(row, nullptr, 0);
        return;
    }
    Store16(rowData + SizeAt, at);
    rowData[UsedAt] = static_cast<char>(used);
    StoreRow(row, rowData, at);
}

std::size_t SystemSheet::AppendRoom(Chunk& chunk, std::size_t size) {
    // Rows rewritten again and again leave gaps: the buffer is packed anew
    // before it would grow past about twice what it holds, and always before
    // an offset could pass 16 bits.
    const bool full = chunk.used + size > chunk.capacity;
    const std::size_t gaps = chunk.used - chunk.live;
    if ((full && gaps > chunk.live / 2 + 64) || chunk.used >= NoRow)
        Compact(chunk);
    Reserve(chunk, chunk.used + size);
    const std::size_t at = chunk.used;
    chunk.used += static_cast<std::uint32_t>(size);
    chunk.live += static_cast<std::uint32_t>(size);
    return at;
}

void SystemSheet::SetRowTexts(std::span<const std::string_view> texts, int row) {
    if (row < 0 || row >= rowCount_)
        return;
    DropOpenRow(row);
    const std::size_t count = std::min<std::size_t>(texts.size(), ColumnCount);
    char header[HeaderSize] = {};
    std::size_t size = HeaderSize;
    std::size_t used = 0;
    for (std::size_t c = 0; c < count; ++c) {
        const std::size_t length = std::min(texts[c].size(), MaxCellLength);
        header[c] = static_cast<char>(length);
        size += length;
        if (length != 0)
            used = c + 1;
    }
    if (used == 0) {
        StoreRow(row, nullptr, 0);
        return;
    }
    Store16(header + SizeAt, size);
    header[UsedAt] = static_cast<char>(used);
    // Straight into the chunk: reading a file writes each row once, so it
    // goes to the chunk's end (or where it was, when it fits there).
    char* rowData = RowRoom(row, size);
    std::memcpy(rowData, header, HeaderSize);
    std::size_t at = HeaderSize;
    for (std::size_t c = 0; c < used; ++c) {
        const auto length = static_cast<unsigned char>(header[c]);
        detail::CopyCell(rowData + at, texts[c].data(), length);
        at += length;
    }
}

std::string_view SystemSheet::PackedCellText(int column, int row) const {
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount_)
        return {};
    const char* rowData = RowData(row);
    if (!rowData)
        return {};
    return {rowData + CellStart(rowData, IntMask(rowData), column), Length(rowData, column)};
}

int SystemSheet::RowTexts(int row, std::span<std::string_view, ColumnCount> out) const {
    static constexpr std::array<std::string_view, ColumnCount> Empty{};
    if (IsOpen(row)) {
        const OpenRow& open = Slot(row);
        int used = 0;
        for (std::size_t c = 0; c < out.size(); ++c) {
            out[c] = std::string_view(open.text[c].data(), open.length[c]);
            if (open.length[c] != 0)
                used = static_cast<int>(c) + 1;
        }
        return used;
    }
    const char* rowData = row >= 0 && row < rowCount_ ? RowData(row) : nullptr;
    if (!rowData) {
        std::copy(Empty.begin(), Empty.end(), out.begin());
        return 0;
    }
    const std::uint16_t mask = IntMask(rowData);
    const int used = static_cast<unsigned char>(rowData[UsedAt]);
    std::size_t at = HeaderSize;
    for (int c = 0; c < used; ++c) {
        const std::size_t length = Length(rowData, c);
        out[static_cast<std::size_t>(c)] = std::string_view(rowData + at, length);
        at += CellBytes(rowData, mask, c);
    }
    std::copy(Empty.begin() + used, Empty.end(), out.begin() + used);
    return used;
}

std::int16_t SystemSheet::PackedCellInt(int column, int row) const {
    if (column < 0 || column >= ColumnCount || row < 0 || row >= rowCount_)
        return 0;
    const char* rowData = RowData(row);
    if (!rowData)
        return 0;
    const std::uint16_t mask = IntMask(rowData);
    const std::size_t start = CellStart(rowData, mask, column);
    if (IsInt(mask, column)) {
        std::int16_t value;
        std::memcpy(&value, rowData + start + Length(rowData, column), IntSize);
        return value;
    }
    return ParseCellInt({rowData + start, Length(rowData, column)});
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
    DropOpenRow(1);
    StoreRow(1, nullptr, 0);
}

std::size_t SystemSheet::MemoryUsed() const {
    std::size_t bytes = chunks_.capacity() * sizeof(Chunk) + (open_ ? sizeof(OpenBlock) : 0);
    // Of a block, only what was cut from it counts: the rest is address space
    // that is never touched.
    for (const Chunk& chunk : chunks_)
        bytes += chunk.capacity;
    return bytes;
}

void ShortText::AppendNumber(int number) {
    const auto result = std::to_chars(bytes_.data() + size_, bytes_.data() + Capacity, number);
    size_ = static_cast<std::size_t>(result.ptr - bytes_.data());
}

} // namespace kelvoran

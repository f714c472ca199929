// Feeds arbitrary bytes to the system file reader. Checks: no crash or hang,
// nothing beyond the 16 columns, no cell over 255 characters, and what the
// writer writes for the sheet reads back as the same sheet, byte for byte
// the same file again. The structured reading and the map of what was read
// have a target of their own (system_map_fuzz.cpp): this one stays fast.
#include "fuzz_check.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

using kelvoran::ColumnCount;
using kelvoran::SystemSheet;
using kelvoran::fuzz::Check;

// The bytes written, shared with the buffer rather than copied.
QByteArray Write(const SystemSheet& sheet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    kelvoran::WriteSystemText(sheet, buffer);
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<SystemSheet> read;
    if (!kelvoran::fuzz::Read(input, read))
        return 0;
    const SystemSheet& sheet = *read;
    const QByteArray written = Write(sheet);
    std::optional<SystemSheet> reread;
    Check(kelvoran::fuzz::Read(written, reread), "the written file is rejected");
    const SystemSheet& back = *reread;
    Check(back.RowCount() == sheet.RowCount(), "row count differs after the round trip");
    // Whole rows at a time, each row of both sheets once: the checks must not
    // cost more than the reading.
    std::array<std::string_view, ColumnCount> cells;
    std::array<std::string_view, ColumnCount> backCells;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        const int used = sheet.RowTexts(r, cells);
        Check(sheet.CellText(ColumnCount, r).empty(), "a 17th column", ColumnCount, r);
        Check(back.RowTexts(r, backCells) == used, "a row differs after the round trip", -1, r);
        for (std::size_t c = 0; c < static_cast<std::size_t>(used); ++c) {
            Check(cells[c].size() <= kelvoran::MaxCellLength, "cell over 255", static_cast<int>(c),
                  r);
            Check(cells[c] == backCells[c], "a cell differs after the round trip",
                  static_cast<int>(c), r);
        }
    }
    Check(sheet.RowTexts(sheet.RowCount() - 1, cells) == 0, "last row not empty", -1,
          sheet.RowCount() - 1);
    Check(Write(back) == written, "writing again gives other bytes");
    return 0;
}

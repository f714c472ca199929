// Feeds arbitrary bytes to the system file reader. Checks: no crash or hang,
// nothing beyond the 16 columns, no cell over 255 characters, and what the
// writer writes for the sheet reads back as the same sheet, byte for byte
// the same file again.
#include "storage/system_file.h"

#include <QBuffer>
#include <QByteArray>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using kelvoran::ColumnCount;
using kelvoran::SystemSheet;

[[noreturn]] void Fail(const char* what, int column, int row) {
    std::fprintf(stderr, "system_file_fuzz: %s (column %d, row %d)\n", what, column, row);
    std::abort();
}

void Check(bool condition, const char* what, int column = -1, int row = -1) {
    if (!condition)
        Fail(what, column, row);
}

// The sheet read, or nothing when the file was rejected.
std::optional<SystemSheet> Read(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        return kelvoran::ReadSystemText(buffer);
    } catch (const kelvoran::FileError& error) {
        Check(error.FailureKind() == kelvoran::FileError::Kind::InvalidFormat,
              "a buffer failed otherwise than by its format");
        return std::nullopt;
    }
}

std::string Write(const SystemSheet& sheet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    kelvoran::WriteSystemText(sheet, buffer);
    return buffer.data().toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<SystemSheet> read = Read(input);
    if (!read)
        return 0;
    const SystemSheet& sheet = *read;
    // Whole rows at a time: the checks must not cost more than the reading.
    std::array<std::string_view, ColumnCount> cells;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        const int used = sheet.RowTexts(r, cells);
        for (std::size_t c = 0; c < static_cast<std::size_t>(used); ++c)
            Check(cells[c].size() <= kelvoran::MaxCellLength, "cell over 255", static_cast<int>(c),
                  r);
        Check(sheet.CellText(ColumnCount, r).empty(), "a 17th column", ColumnCount, r);
    }
    Check(sheet.RowTexts(sheet.RowCount() - 1, cells) == 0, "last row not empty", -1,
          sheet.RowCount() - 1);

    const std::string written = Write(sheet);
    const std::optional<SystemSheet> reread = Read(QByteArray::fromStdString(written));
    Check(reread.has_value(), "the written file is rejected");
    const SystemSheet& back = *reread;
    Check(back.RowCount() == sheet.RowCount(), "row count differs after the round trip");
    std::array<std::string_view, ColumnCount> backCells;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        const int used = sheet.RowTexts(r, cells);
        Check(back.RowTexts(r, backCells) == used, "a row differs after the round trip", -1, r);
        for (std::size_t c = 0; c < static_cast<std::size_t>(used); ++c)
            Check(cells[c] == backCells[c], "a cell differs after the round trip",
                  static_cast<int>(c), r);
    }
    Check(Write(back) == written, "writing again gives other bytes");
    return 0;
}

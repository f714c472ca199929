// Feeds arbitrary bytes to the system file reader. Checks: no crash or hang,
// nothing beyond the 16 columns, no cell over 255 characters, and what the
// writer writes for the sheet reads back as the same sheet, byte for byte
// the same file again.
#include "storage/system_file.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

kelvoran::ReadResult Read(SystemSheet& sheet, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return kelvoran::ReadSystemText(sheet, buffer);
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
    SystemSheet sheet;
    if (Read(sheet, input) != kelvoran::ReadResult::Accepted) {
        Check(sheet.RowCount() == 2, "a rejected file changed the sheet");
        return 0;
    }
    Check(!sheet.Modified, "Modified still set after reading");
    for (int r = 0; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            Check(sheet.CellText(c, r).size() <= kelvoran::MaxCellLength, "cell over 255", c, r);
        Check(sheet.CellText(ColumnCount, r).empty(), "a 17th column", ColumnCount, r);
    }
    for (int c = 0; c < ColumnCount; ++c)
        Check(sheet.CellText(c, sheet.RowCount() - 1).empty(), "last row not empty", c,
              sheet.RowCount() - 1);

    const std::string written = Write(sheet);
    SystemSheet back;
    Check(Read(back, QByteArray::fromStdString(written)) == kelvoran::ReadResult::Accepted,
          "the written file is rejected");
    Check(back.RowCount() == sheet.RowCount(), "row count differs after the round trip");
    for (int r = 0; r < sheet.RowCount(); ++r)
        for (int c = 0; c < ColumnCount; ++c)
            Check(back.CellText(c, r) == sheet.CellText(c, r), "cell differs after the round trip",
                  c, r);
    Check(Write(back) == written, "writing again gives other bytes");
    return 0;
}

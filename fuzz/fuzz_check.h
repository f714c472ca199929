// What the fuzz targets share: the failure that libFuzzer reports as a
// crash, and the reading of the fuzzer's bytes as a system file.
#pragma once

#include "storage/system_file.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace kelvoran::fuzz {

[[noreturn]] inline void Fail(const char* what, int column, int row) {
    std::fprintf(stderr, "fuzz check failed: %s (column %d, row %d)\n", what, column, row);
    std::abort();
}

inline void Check(bool condition, const char* what, int column = -1, int row = -1) {
    if (!condition)
        Fail(what, column, row);
}

// Reads the bytes as a system file into `sheet`; false, and no sheet, when
// the file was rejected. The buffer is unbuffered, as a file is when the
// program reads it: Qt's own read buffer would only copy the bytes once more.
inline bool Read(const QByteArray& bytes, std::optional<SystemSheet>& sheet) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The sheet is read in its place: one moved from builds itself anew as an
    // empty sheet, which costs about as much as reading a small file.
    struct ReadFromBuffer {
        QBuffer& buffer;
        operator SystemSheet() const { return ReadSystemText(buffer); }
    };
    sheet.reset();
    try {
        sheet.emplace(ReadFromBuffer{buffer});
        return true;
    } catch (const FileError& error) {
        Check(error.FailureKind() == FileError::Kind::InvalidFormat,
              "a buffer failed otherwise than by its format");
        return false;
    }
}

} // namespace kelvoran::fuzz

#include "cell_text.h"

#include <array>

namespace kelvoran {

namespace {

// Bytes 0x80..0x9F of Windows-1252; the five bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows itself does,
// so every byte decodes and encodes back to itself.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> EncodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

int CountOf(const QString& text, bool (*test)(QChar)) {
    int count = 0;
    for (const QChar c : text)
        if (test(c))
            ++count;
    return count;
}

bool IsSeparator(QChar c) {
    return c == u';';
}
bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}
bool IsNotEncodable(QChar c) {
    return !EncodeChar(c.unicode()).has_value();
}

} // namespace

QString DecodeCellText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        text.append(QChar(u >= 0x80 && u < 0xA0 ? HighControls[u - 0x80] : char16_t{u}));
    }
    return text;
}

std::optional<std::string> EncodeCellText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const auto b = EncodeChar(c.unicode());
        if (!b)
            return std::nullopt;
        bytes.push_back(*b);
    }
    return bytes;
}

CellRefusal CheckCellText(const SystemSheet& sheet, int column, int row, const QString& text) {
    const QString old = DecodeCellText(sheet.CellText(column, row));
    if (CountOf(text, IsSeparator) > CountOf(old, IsSeparator))
        return CellRefusal::Separator;
    if (CountOf(text, IsLineBreak) > CountOf(old, IsLineBreak))
        return CellRefusal::LineBreak;
    if (CountOf(text, IsNotEncodable) > 0)
        return CellRefusal::NotEncodable;
    // One byte per character in the file.
    qsizetype others = ColumnCount - 1;
    for (int c = 0; c < ColumnCount; ++c)
        if (c != column)
            others += static_cast<qsizetype>(sheet.CellText(c, row).size());
    if (others + text.size() > MaxRowLineLength && text.size() > old.size())
        return CellRefusal::RowTooLong;
    return CellRefusal::None;
}

} // namespace kelvoran

/*
 * Converts text between Windows-1252 bytes, UTF-16 and UTF-8, with one 256-entry table as the only
 * source for both directions. Decoding indexes the table by byte, while encoding searches just its
 * 0x80..0x9F part, because elsewhere byte and character have the same value. The strict and the
 * lossy encoder share one loop and differ only in the callback that handles a character without a
 * byte.
 */
#include "windows1252.h"

#include <algorithm>

namespace kelvoran {

namespace {

constexpr std::array<char16_t, 256> BuildDecodeTable() {
    std::array<char16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
        table[i] = static_cast<char16_t>(i);
    // 0x80..0x9F differ from Latin-1; the undefined ones keep their C1 value.
    constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
    };
    for (unsigned i = 0; i < 32; ++i)
        table[0x80 + i] = high[i];
    return table;
}

// The characters of 0x80..0x9F, looked up for encoding.
std::optional<unsigned char> EncodeHigh(char32_t character) {
    // U+20AC is found at 0x80 and gives that byte; U+0080 stands nowhere in the table and gives
    // nothing.
    for (unsigned i = 0x80; i < 0xA0; ++i)
        if (Windows1252ToUnicodeTable[i] == character)
            return static_cast<unsigned char>(i);
    return std::nullopt;
}

// `onUnmappable` may append a substitute to `out` and return true to go on, or return false to
// stop; `out` then keeps what was encoded so far.
template <typename OnUnmappable>
bool Encode(QStringView text, std::string& out, OnUnmappable onUnmappable) {
    out.reserve(out.size() + static_cast<std::size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair counts as one character, so the lossy encoder writes one replacement
        // for it, not two. An unpaired surrogate stays as it is and matches no byte.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (const auto byte = UnicodeToWindows1252(c))
            out.push_back(static_cast<char>(*byte));
        else if (!onUnmappable(out))
            return false;
    }
    return true;
}

} // namespace

const std::array<char16_t, 256> Windows1252ToUnicodeTable = BuildDecodeTable();

std::optional<unsigned char> UnicodeToWindows1252(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    return EncodeHigh(character);
}

QString DecodeWindows1252(std::string_view bytes) {
    // Each byte becomes exactly one UTF-16 unit, so the size is known and the loop fills every
    // uninitialized place.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(Windows1252ToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

std::optional<std::string> EncodeWindows1252(QStringView text) {
    std::string out;
    if (!Encode(text, out, [](std::string&) { return false; }))
        return std::nullopt;
    return out;
}

std::string EncodeWindows1252Lossy(QStringView text, char replacement) {
    std::string out;
    Encode(text, out, [replacement](std::string& s) {
        s.push_back(replacement);
        return true;
    });
    return out;
}

void AppendWindows1252AsUtf8(std::string_view bytes, std::string& utf8) {
    for (const char byte : bytes) {
        const char16_t u = Windows1252ToUnicode(static_cast<unsigned char>(byte));
        if (u < 0x80) {
            utf8.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (u >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Three bytes are enough, as no table entry exceeds 0x2122: byte 0x80 is U+20AC and
            // becomes E2 82 AC.
            utf8.push_back(static_cast<char>(0xE0 | (u >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    AppendWindows1252AsUtf8(bytes, utf8);
    return utf8;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
    // ASCII is the same in both encodings, so such text, empty included, is copied without the
    // detour through UTF-16.
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    // Malformed UTF-8 decodes to U+FFFD, which has no byte here, so it also gives nothing.
    return EncodeWindows1252(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

} // namespace kelvoran

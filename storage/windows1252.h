#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kelvoran {

// Windows-1252 (Western European ANSI) both ways, by a full table of its 256
// bytes. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control characters of the same value, so every byte
// decodes to a character of its own and encodes back to itself.
extern const std::array<char16_t, 256> Windows1252ToUnicodeTable;

inline char16_t Windows1252ToUnicode(unsigned char byte) {
    return Windows1252ToUnicodeTable[byte];
}
// The byte for a character, or nothing when the code page has none for it.
std::optional<unsigned char> UnicodeToWindows1252(char32_t character);

QString DecodeWindows1252(std::string_view bytes);
// Nothing when the text holds a character outside Windows-1252.
std::optional<std::string> EncodeWindows1252(QStringView text);
// Never fails: a character outside the code page becomes `replacement`.
std::string EncodeWindows1252Lossy(QStringView text, char replacement = '?');
// Cells as UTF-8 and back, for files in UTF-8 that hold cells beside other
// text: every byte has its character, so the way there never fails; the way
// back gives nothing for a character the code page lacks.
std::string Windows1252ToUtf8(std::string_view bytes);
void AppendWindows1252AsUtf8(std::string_view bytes, std::string& utf8);
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

} // namespace kelvoran

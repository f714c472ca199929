#include "storage/windows1252.h"

#include <gtest/gtest.h>

#include <set>

namespace kelvoran {
namespace {

// 0x80..0x9F as Windows-1252 defines them; the five undefined bytes keep their
// C1 value so that they survive a load and a save.
constexpr char16_t ExpectedHigh[32] = {
    u'\u20AC', 0x0081,    u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0x008D,    u'\u017D', 0x008F,
    0x0090,    u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0x009D,    u'\u017E', u'\u0178',
};

char16_t Expected(unsigned byte) {
    return byte >= 0x80 && byte < 0xA0 ? ExpectedHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

TEST(Windows1252, DecodesAll256Bytes) {
    std::string all;
    for (unsigned b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    for (unsigned b = 0; b < 256; ++b) {
        EXPECT_EQ(Windows1252ToUnicode(static_cast<unsigned char>(b)), Expected(b)) << "byte " << b;
        EXPECT_EQ(text[b].unicode(), Expected(b)) << "byte " << b;
    }
}

TEST(Windows1252, EncodesAll256CharactersBackToTheirBytes) {
    std::string all;
    QString text;
    for (unsigned b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
        text.append(QChar(Expected(b)));
        const auto byte = UnicodeToWindows1252(Expected(b));
        ASSERT_TRUE(byte.has_value()) << "byte " << b;
        EXPECT_EQ(*byte, b);
    }
    EXPECT_EQ(EncodeWindows1252(text), all);
    EXPECT_EQ(EncodeWindows1252Lossy(text), all);
}

TEST(Windows1252, IsNotLatin1) {
    // "€" is 0x80; the Latin-1 control U+0080 has no byte, nor has U+0100.
    EXPECT_EQ(EncodeWindows1252(QStringView(u"5 \u20AC")), std::string("5 \x80"));
    for (const char32_t c : {U'\u0080', U'\u0085', U'\u009F', U'\u0100', U'\u201B', U'\U0001F600'})
        EXPECT_FALSE(UnicodeToWindows1252(c).has_value()) << "U+" << std::hex << unsigned(c);
    std::set<char16_t> distinct(Windows1252ToUnicodeTable.begin(), Windows1252ToUnicodeTable.end());
    EXPECT_EQ(distinct.size(), 256u);
}

TEST(Windows1252, RefusesOrReplacesWhatItCannotHold) {
    const QString text = QStringLiteral("Gr\u00f6\u00dfe \u0100 \U0001F600!");
    EXPECT_FALSE(EncodeWindows1252(text).has_value());
    // A character beyond the BMP is one "?", not two.
    EXPECT_EQ(EncodeWindows1252Lossy(text), std::string("Gr\xF6\xDF"
                                                        "e ? ?!"));
    // A lone surrogate is no character either.
    EXPECT_EQ(EncodeWindows1252Lossy(QString(QChar(0xD800))), "?");
}

} // namespace
} // namespace kelvoran

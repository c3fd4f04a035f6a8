#include "Platform/Encoding.h"

#include <gtest/gtest.h>

TEST(Encoding, KoreanTextRoundTripsThroughCp949)
{
    const std::string utf8 = "도로중심선 (1:5000) 건물";
    const std::string cp949 = CMXEncoding::ToCp949(utf8);
    // 도 = B5 B5 in CP949.
    EXPECT_EQ(static_cast<unsigned char>(cp949[0]), 0xB5);
    EXPECT_EQ(static_cast<unsigned char>(cp949[1]), 0xB5);
    EXPECT_EQ(CMXEncoding::FromCp949(cp949), utf8);
}

TEST(Encoding, Cp949LengthCountsTwoBytesPerHangulSyllable)
{
    struct Case
    {
        const char* text;
        size_t bytes;
    } cases[] = {{"", 0}, {"ABC", 3}, {"건물", 4}, {"A건B", 4}, {"똠방각하", 8}};
    for (const Case& c : cases)
        EXPECT_EQ(CMXEncoding::Cp949Length(c.text), c.bytes) << c.text;
}

TEST(Encoding, InvalidInputIsReplacedNotFatal)
{
    // A character outside CP949 (an emoji) and a broken UTF-8 byte become '?'.
    EXPECT_EQ(CMXEncoding::ToCp949("a\xF0\x9F\x98\x80" "b"), "a?b");
    EXPECT_EQ(CMXEncoding::ToCp949("a\xFF" "b"), "a?b");
    // A CP949 lead byte at the end of the input, and a lone invalid byte, become U+FFFD.
    EXPECT_EQ(CMXEncoding::FromCp949("a\xB5"), "a\xEF\xBF\xBD");
    EXPECT_EQ(CMXEncoding::FromCp949("\xFF" "b"), "\xEF\xBF\xBD" "b");
}

TEST(Encoding, ValidCp949BytesRoundTripExactly)
{
    std::string bytes;
    for (int lead = 0xB0; lead <= 0xC8; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            bytes.push_back(static_cast<char>(lead));
            bytes.push_back(static_cast<char>(trail));
        }
    EXPECT_EQ(CMXEncoding::ToCp949(CMXEncoding::FromCp949(bytes)), bytes);
}

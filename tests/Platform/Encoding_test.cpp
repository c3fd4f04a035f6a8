#include "Platform/Encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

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
    EXPECT_EQ(CMXEncoding::ToCp949("a\xF0\x9F\x98\x80"
                                   "b"),
              "a?b");
    EXPECT_EQ(CMXEncoding::ToCp949("a\xFF"
                                   "b"),
              "a?b");
    // A CP949 lead byte at the end of the input, and a lone invalid byte, become U+FFFD.
    EXPECT_EQ(CMXEncoding::FromCp949("a\xB5"), "a\xEF\xBF\xBD");
    EXPECT_EQ(CMXEncoding::FromCp949("\xFF"
                                     "b"),
              "\xEF\xBF\xBD"
              "b");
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

namespace {

// iconv on the whole text, with the replacements the converters make, as the reference.
std::string ByIconv(const char* to, const char* from, const std::string& text)
{
    const iconv_t cd = iconv_open(to, from);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        return "<refused>";
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

// Every CP949 pair and every character of the basic plane, alone and between ASCII,
// converts to what iconv makes of it; what iconv refuses gets the replacement.
// Text said to survive the trip to UTF-8 and back does, and text that does not is never
// said to: every pair, and texts ending inside a pair.
TEST(Encoding, RoundTripIsClaimedExactlyForTextThatComesBackUnchanged)
{
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string text = std::string("a") + static_cast<char>(lead) + static_cast<char>(trail) + "z";
            const bool back = CMXEncoding::ToCp949(CMXEncoding::FromCp949(text)) == text;
            ASSERT_EQ(CMXEncoding::RoundTripsCp949(text), back) << lead << " " << trail;
        }
    for (const std::string& text :
         {std::string(""), std::string("plain, \"quoted\"\t"), std::string("\xB0\xA1"), std::string("\xB0\xA1\xB0"),
          std::string("\xB0"), std::string("a\x80"), std::string("\xFF\xFF")}) {
        const bool back = CMXEncoding::ToCp949(CMXEncoding::FromCp949(text)) == text;
        EXPECT_EQ(CMXEncoding::RoundTripsCp949(text), back) << text;
    }
}

TEST(Encoding, EveryPairAndCharacterConvertsAsIconvDoes)
{
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string text = std::string("a") + static_cast<char>(lead) + static_cast<char>(trail) + "z";
            const std::string expected = ByIconv("UTF-8", "CP949", text);
            if (expected != "<refused>")
                ASSERT_EQ(CMXEncoding::FromCp949(text), expected) << lead << " " << trail;
            else
                ASSERT_NE(CMXEncoding::FromCp949(text).find("\xEF\xBF\xBD"), std::string::npos) << lead << " " << trail;
        }
    for (unsigned code = 0x80; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        std::string text = "a";
        if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | code >> 6));
        } else {
            text.push_back(static_cast<char>(0xE0 | code >> 12));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        }
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        text.push_back('z');
        const std::string expected = ByIconv("CP949", "UTF-8", text);
        ASSERT_EQ(CMXEncoding::ToCp949(text), expected == "<refused>" ? "a?z" : expected) << code;
    }
}

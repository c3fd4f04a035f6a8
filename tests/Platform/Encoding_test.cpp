#include "Platform/Encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>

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

TEST(Encoding, InvalidUtf8AndCharactersOutsideCp949BecomeQuestionMarks)
{
    // A character outside CP949 (an emoji) and a broken UTF-8 byte become '?'.
    EXPECT_EQ(CMXEncoding::ToCp949("a\xF0\x9F\x98\x80"
                                   "b"),
              "a?b");
    EXPECT_EQ(CMXEncoding::ToCp949("a\xFF"
                                   "b"),
              "a?b");
}

// What a store refuses instead of writing '?': the first character CP949 has no code for,
// named by its code point. A question mark of the text itself, Korean, a byte's stand-in
// and ASCII are all held.
TEST(Encoding, TheFirstCharacterCp949CannotHoldIsFoundAndNamed)
{
    const struct
    {
        std::string text;
        std::string first;
        std::string name;
    } cases[] = {
        {"plain ASCII?", "", ""},
        {"도로 건물?", "", ""},
        {"raw \xEE\xBE\x81 byte", "", ""}, // the stand-in of byte 0x81
        {"a\xF0\x9F\x98\x80"
         "b\xE4\xB8\xA8",
         "\xF0\x9F\x98\x80", "U+1F600"},
        {"?\xE4\xB8\xA8", "\xE4\xB8\xA8", "U+4E28"}, // 丨 after a question mark
        {"x\xFFy", "\xFF", "0xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CMXEncoding::FirstNotInCp949(c.text), c.first);
        if (!c.first.empty()) {
            EXPECT_EQ(CMXEncoding::CodePointName(c.first), c.name);
        }
    }
}

// Bytes of a file that do not convert from CP949 come back from UTF-8 as they were: each
// stands in the text as the private-use character U+EF80 + (byte - 0x80).
TEST(Encoding, BytesThatDoNotConvertSurviveTheTripThroughUtf8)
{
    const struct
    {
        const char* name;
        std::string cp949;
        std::string utf8;
    } cases[] = {
        {"0x80 alone", "a\x80z", "a\xEE\xBE\x80z"},
        {"a lead byte without its trail", "\xB0\xA1\xB5", "\xEA\xB0\x80\xEE\xBE\xB5"},
        {"a lead byte before ASCII", "\xB5 b", "\xEE\xBE\xB5 b"},
        {"FF FE", "\xFF\xFE", "\xEE\xBF\xBF\xEE\xBF\xBE"},
        // UTF-8 of "가" read as CP949: EA B0 is a pair of the code page, 80 is not.
        {"UTF-8 bytes", "\xEA\xB0\x80", CMXEncoding::FromCp949("\xEA\xB0") + "\xEE\xBE\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMXEncoding::FromCp949(c.cp949), c.utf8);
        EXPECT_EQ(CMXEncoding::ToCp949(c.utf8), c.cp949);
        EXPECT_EQ(CMXEncoding::Cp949Length(c.utf8), c.cp949.size());
        EXPECT_FALSE(CMXEncoding::RoundTripsCp949(c.cp949));
    }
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

// Every byte sequence comes back from UTF-8 unchanged: every pair, and texts ending
// inside a pair. Text is said to need no stand-in exactly when its conversion has none.
TEST(Encoding, EveryTextComesBackUnchangedAndRoundTripsNeedNoStandIns)
{
    const auto hasStandIn = [](const std::string& utf8) {
        for (std::size_t i = 0; i + 2 < utf8.size(); ++i)
            if (utf8[i] == '\xEE' && (utf8[i + 1] == '\xBE' || utf8[i + 1] == '\xBF'))
                return true;
        return false;
    };
    std::vector<std::string> texts = {"",        "plain, \"quoted\"\t", "\xB0\xA1", "\xB0\xA1\xB0", "\xB0", "a\x80",
                                      "\xFF\xFF"};
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail)
            texts.push_back(std::string("a") + static_cast<char>(lead) + static_cast<char>(trail) + "z");
    for (const std::string& text : texts) {
        const std::string utf8 = CMXEncoding::FromCp949(text);
        ASSERT_EQ(CMXEncoding::ToCp949(utf8), text);
        ASSERT_EQ(CMXEncoding::RoundTripsCp949(text), !hasStandIn(utf8)) << text;
    }
}

TEST(Encoding, EveryPairAndCharacterConvertsAsIconvDoes)
{
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string text = std::string("a") + static_cast<char>(lead) + static_cast<char>(trail) + "z";
            const std::string expected = ByIconv("UTF-8", "CP949", text);
            // What iconv refuses, or would not give back, keeps its bytes as stand-ins.
            if (expected != "<refused>" && ByIconv("CP949", "UTF-8", expected) == text.substr(1, 2) + "z") {
                ASSERT_EQ(CMXEncoding::FromCp949(text), expected) << lead << " " << trail;
            }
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
        if (code >= 0xEF80 && code <= 0xEFFF)
            ASSERT_EQ(CMXEncoding::ToCp949(text), "a" + std::string(1, static_cast<char>(code - 0xEF00)) + "z");
        else
            ASSERT_EQ(CMXEncoding::ToCp949(text), expected == "<refused>" ? "a?z" : expected) << code;
    }
}

// Text of another code page: a byte that is no character there is kept as its stand-in,
// which the way back to CP949 gives as the same byte.
TEST(Encoding, BytesOfNoCharacterOfTheirCodePageAreKeptAsStandIns)
{
    const struct
    {
        const char* name;
        std::string bytes;
        std::string kept; // UTF-8 with the stand-ins, or "" for the bytes as they are
    } cases[] = {
        {"valid UTF-8", "a\xEA\xB0\x80z", ""},
        {"lone byte", "a\xFFz", "a\xEE\xBF\xBFz"},
        {"cut sequence", "a\xEA\xB0", "a\xEE\xBF\xAA\xEE\xBE\xB0"},
        {"overlong form", "\xC0\xAF", "\xEE\xBF\x80\xEE\xBE\xAF"},
        {"surrogate half", "\xED\xA0\x80", "\xEE\xBF\xAD\xEE\xBE\xA0\xEE\xBE\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = CMXEncoding::KeepInvalidUtf8(c.bytes);
        EXPECT_EQ(kept, c.kept.empty() ? c.bytes : c.kept);
        if (!c.kept.empty()) {
            EXPECT_EQ(CMXEncoding::ToCp949(kept), c.bytes);
        }
    }
    CMXCodePageDecoder cp1252("CP1252");
    ASSERT_TRUE(cp1252.IsKnown());
    const std::string decoded = cp1252.Decode("a\x81z");
    EXPECT_EQ(decoded, "a\xEE\xBE\x81z");
    EXPECT_EQ(CMXEncoding::ToCp949(decoded), "a\x81z");
}

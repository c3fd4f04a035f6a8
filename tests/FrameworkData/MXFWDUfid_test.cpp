/*
 * Checks the UFIDs made from a source UFID, their check digit, their length in characters, and the
 * class table a layer name stands for. The check digit is first tested on fixed texts, then used
 * to verify what MakeUFID returns, whose drawn digits differ between calls.
 */
#include "FrameworkData/MXFWDModifyFeatures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills up to the 33 characters the check digit covers; the zeros add nothing to the sum. A start
// longer than 33 would make the unsigned subtraction wrap.
std::string Padded(const std::string& start)
{
    return start + std::string(33 - start.size(), '0');
}

} // namespace

// A character counts as its code less that of '0', so F is 22. Of the sum 233 only 2 + 3 are added
// and the last 3 is dropped, giving 5.
TEST(MXFWDUfid, CheckDigitAddsOnlyTheFirstTwoDigitsUntilOneIsLeft)
{
    const struct
    {
        std::string text;
        int digit;
    } cases[] = {
        {Padded(""), 0},
        {Padded("99999"), 9},         // 45
        {Padded("55"), 1},            // exactly 10
        {Padded("FFFFFFFFFF94"), 5},  // 10 x 22 + 13 = 233 -> 2 + 3
        {Padded("9999999999991"), 1}, // 109 -> 1 + 0
        {Padded("99") + "99999", 9},  // 18; the 34th character and beyond do not count
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcUFIDCheckDigit(c.text), c.digit) << c.text;
}

TEST(MXFWDUfid, NewUFIDKeepsTheSourcePrefixAndEndsInItsCheckDigit)
{
    const std::string source = "ABCD" + std::string(30, '7');
    for (const std::string& from : {std::string(), source, std::string("12345"), std::string("ABCDEFGHIJKLMNOPQRST")}) {
        const std::string ufid = MakeUFID(from);
        ASSERT_EQ(ufid.size(), MX_UFID_LENGTH) << from;
        // Short sources are filled with zeros on the right; std::min keeps the subtraction from
        // wrapping for longer ones.
        const std::string padded = from + std::string(MX_UFID_LENGTH - std::min(from.size(), MX_UFID_LENGTH), '0');
        EXPECT_EQ(ufid.substr(0, 18), padded.substr(0, 18));
        EXPECT_EQ(ufid.substr(18, 15).find_first_not_of("0123456789ABCDEF"), std::string::npos) << ufid;
        EXPECT_EQ(ufid.back() - '0', CalcUFIDCheckDigit(ufid));
    }
    EXPECT_NE(MakeUFID(source), MakeUFID(source));
}

TEST(MXFWDUfid, ClassTableOfALayerDropsEveryFrameSuffix)
{
    EXPECT_EQ(MXFWDTableOfLayer("도로경계_FRAME"), "도로경계");
    EXPECT_EQ(MXFWDTableOfLayer("도로경계"), "도로경계");
    // The suffix is removed wherever it stands, not only at the end.
    EXPECT_EQ(MXFWDTableOfLayer("A_FRAME_FRAMEB"), "AB");
}

TEST(MXFWDUfid, LengthIsCountedInCharactersSoKoreanSheetNumbersFit)
{
    // A sheet number of Korean syllables: 34 characters, more bytes.
    const std::string korean = "도엽가나" + std::string(30, '3');
    EXPECT_EQ(MXFWDUfidLength(korean), MX_UFID_LENGTH);
    // Four syllables take 12 bytes in UTF-8, so the text has 42. Leaving off the last 16, all
    // single-byte digits, keeps 26 bytes, which are 18 characters.
    EXPECT_GT(korean.size(), MX_UFID_LENGTH);
    EXPECT_EQ(MXFWDUfidLength(""), 0u);
    const std::string ufid = MakeUFID(korean);
    EXPECT_EQ(MXFWDUfidLength(ufid), MX_UFID_LENGTH) << ufid;
    // The first 18 characters are the source's, whole syllables and all.
    EXPECT_EQ(ufid.substr(0, korean.size() - 16), korean.substr(0, korean.size() - 16));
    EXPECT_EQ(ufid.back() - '0', CalcUFIDCheckDigit(ufid));
}

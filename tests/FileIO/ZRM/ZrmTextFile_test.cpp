/*
 * Tests the reader and writer of the text map files and the number routines beneath them. Most
 * tests write a small .zrm or .zra under the fixture's base path, open it with CZrmTextFile and
 * compare the tokens, values and reported errors with lists set down here; the writing tests go
 * the other way and read the finished file back. Number printing and parsing are held against
 * snprintf and strtod over fixed edge cases and seeded random values. The recorder of errors has
 * to exist before the reading or writing it listens to.
 */
#include "FileIO/ZRM/Translator/ZrmTextFile.h"

#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmGeometry.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "Platform/FrameServices.h"
#include "Platform/Profile.h"
#include "ZrmTextTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using ZrmTextFileTest = ZrmTextTest;

// Every token of a graphic file, read until the stream ends.
std::vector<std::string> Tokens(CZrmTextFile& file)
{
    // GetToken takes no stream and gives the token read last, so each one is copied before the
    // next read replaces it.
    std::vector<std::string> tokens;
    while (file.ReadToken(ZRM_TEXT_GRAPHIC))
        tokens.emplace_back(file.GetToken());
    return tokens;
}

} // namespace

TEST_F(ZrmTextFileTest, TokenizerSplitsAtSeparatorsCommasAndQuotes)
{
    // Bare tokens are upper-cased, quoted ones keep their case, blanks and commas. A comma right
    // after another one ends an empty token, while an empty pair of quotes gives a single blank,
    // so the two can be told apart. A quote inside a bare token is an ordinary character.
    struct Case
    {
        const char* input;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,b", {"A", "B"}},
        {"a, b", {"A", "B"}},
        {"a,,b", {"A", "", "B"}},
        // The blank after a comma that starts a read ends an empty token.
        {"a , b", {"A", "", "B"}},
        {"a,,,b", {"A", "", "", "B"}},
        {"LINEGATTR(3)\r\n", {"LINEGATTR", "3"}},
        {"\t(x)  \r\n\r\n y", {"X", "Y"}},
        {"\"Mixed Case, (x)\" next", {"Mixed Case, (x)", "NEXT"}},
        // Quotes have no escapes: a doubled quote ends one quoted token and opens the next.
        {"\"a\"\"b\"", {"a", "b"}},
        {"\"\"", {" "}},
        {"a\\\\b \"c\\\\d\"", {"A\\\\B", "c\\\\d"}},
        {"x\"y", {"X\"Y"}},
        // Both bytes of a double-byte character stay as they are, even a trail byte
        // that looks like a small letter.
        {"\x81\x61z \"\x81\x61z\"", {"\x81\x61Z", "\x81\x61z"}},
        {"12.5,-3", {"12.5", "-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        WriteFile(Base() + ".zrm", c.input);
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
        EXPECT_EQ(Tokens(file), c.tokens);
    }
}

// The put-back mark belongs to its stream, while the current token is shared by both. ALPHA
// therefore replaces ONE as the current token, and the next graphic read still has to bring back
// ONE rather than go on to TWO.
TEST_F(ZrmTextFileTest, PutBackTokenSurvivesReadingTheOtherStream)
{
    WriteFile(Base() + ".zrm", "one two");
    WriteFile(Base() + ".zra", "alpha beta");
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
    ASSERT_TRUE(file.ReadToken(ZRM_TEXT_GRAPHIC));
    file.PutBackToken(ZRM_TEXT_GRAPHIC);
    ASSERT_TRUE(file.ReadToken(ZRM_TEXT_ATTRIBUTE));
    EXPECT_EQ(file.GetToken(), "ALPHA");
    ASSERT_TRUE(file.ReadToken(ZRM_TEXT_GRAPHIC));
    EXPECT_EQ(file.GetToken(), "ONE");
    ASSERT_TRUE(file.ReadToken(ZRM_TEXT_GRAPHIC));
    EXPECT_EQ(file.GetToken(), "TWO");
    EXPECT_FALSE(file.ReadToken(ZRM_TEXT_GRAPHIC));
}

// Value lines follow other rules than tokens: a doubled quote inside quotes stands for one quote,
// blanks outside quotes are dropped even within a value (x y gives xy), and case is kept. Two
// commas in a row give an empty value. In the double-byte case the trail byte is 0x22, the code of
// a quote, and must not close the value.
TEST_F(ZrmTextFileTest, ValueLinesSplitIntoFieldValues)
{
    struct Case
    {
        const char* line;
        // The most values the line may give. Further ones are left out, as with 1, 2, 3, 4 read
        // for two fields, and a line may give fewer.
        std::size_t fields;
        std::vector<std::string> values;
    } cases[] = {
        {"\"a,b\",12,,7\r\n", 4, {"a,b", "12", "", "7"}},
        {"\"Park\",    1234.50\r\n", 2, {"Park", "1234.50"}},
        {"\"say \"\"hi\"\"\", x y\n", 2, {"say \"hi\"", "xy"}},
        {"\"  kept  \", 3\r\n", 2, {"  kept  ", "3"}},
        // A comma at the end adds no empty value; a trailing blank loses nothing.
        {"1, 2,\r\n", 3, {"1", "2"}},
        {"1, 2 \r\n", 3, {"1", "2"}},
        {", 5\r\n", 2, {"", "5"}},
        {"\"open to the end\r\n", 1, {"open to the end"}},
        {"\"\x81\x22\"\r\n", 1, {"\x81\x22"}},
        {"1, 2, 3, 4\r\n", 2, {"1", "2"}},
        // An empty line is passed over once: the values stand on the next line.
        {"\r\n\"next\"\r\n", 1, {"next"}},
    };
    // The first line of a file is read before the buffer holds anything; a later
    // line lies whole in the buffer. Both ways must split alike.
    for (const bool afterALine : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.line) + (afterALine ? " after a line" : ""));
            WriteFile(Base() + ".zrm", "");
            WriteFile(Base() + ".zra", (afterALine ? "first\r\n" : "") + std::string(c.line));
            CZrmTextFile file;
            ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
            if (afterALine) {
                // Takes the extra first line, so that the line under test is read with the buffer
                // already filled.
                ASSERT_TRUE(file.ReadHeaderLine(ZRM_TEXT_ATTRIBUTE));
            }
            std::size_t count = 0;
            // count is set to the number of values found, which can be below c.fields, so the loop
            // asks for values up to count only.
            ASSERT_TRUE(file.ReadValueLine(c.fields, count));
            std::vector<std::string> values;
            for (std::size_t i = 0; i < count; ++i)
                values.emplace_back(file.GetValue(i));
            EXPECT_EQ(values, c.values);
        }
    }
}

TEST_F(ZrmTextFileTest, OverlongTokensLinesAndValuesAreCutAndReported)
{
    CMXFrameServicesRecorder recorder;
    const std::string longWord(10000, 'w');
    // A double-byte character straddling the limit is dropped whole.
    const std::string straddling = std::string(126, 'k') + "\xb0\xa1" + "tail";
    WriteFile(Base() + ".zrm",
              "first\r\n" + longWord + " \"" + longWord + "\" " + straddling + " \"unclosed " + longWord);
    const std::string longValue(ZRM_VALUE_MAX + 100, 'w');
    WriteFile(Base() + ".zra", longWord + "\r\n\"" + longValue + "\", 2\r\n");
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
    std::vector<std::string> tokens = Tokens(file);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[1], std::string(ZRM_TOKEN_MAX, 'W'));
    EXPECT_EQ(tokens[2], std::string(ZRM_TOKEN_MAX, 'w'));
    EXPECT_EQ(tokens[3], std::string(126, 'K'));
    // The opening word and its blank take 9 of the 127 bytes, which leaves 118 for the letters.
    EXPECT_EQ(tokens[4], "unclosed " + std::string(ZRM_TOKEN_MAX - 9, 'w'));

    ASSERT_TRUE(file.ReadHeaderLine(ZRM_TEXT_ATTRIBUTE));
    EXPECT_EQ(file.GetLine().size(), ZRM_LINE_MAX);
    std::size_t at = 0;
    EXPECT_EQ(file.NextField(at).size(), ZRM_FIELD_MAX);
    std::size_t count = 0;
    ASSERT_TRUE(file.ReadValueLine(2, count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(file.GetValue(0), std::string(ZRM_VALUE_MAX, 'w'));
    EXPECT_EQ(file.GetValue(1), "2");
    // A value too long to keep is not cut without a word: the reader of the row is told,
    // and leaves the row out.
    EXPECT_TRUE(file.ValueLineWasCut());

    const std::vector<std::string> errors = recorder.Errors();
    const std::string zrm = Base() + ".zrm 2번째 줄: ";
    const std::string zra = Base() + ".zra ";
    // In the order of reading: the three overlong tokens, then the last one twice, first as
    // unclosed and then as too long. The overlong value in the .zra has no entry, because it is
    // told through ValueLineWasCut alone.
    const std::vector<std::string> expected = {
        zrm + "127바이트보다 긴 값을 잘랐습니다",
        zrm + "127바이트보다 긴 값을 잘랐습니다",
        zrm + "127바이트보다 긴 값을 잘랐습니다",
        zrm + "따옴표로 연 값이 파일 끝까지 닫히지 않았습니다",
        zrm + "127바이트보다 긴 값을 잘랐습니다",
        zra + "1번째 줄: 4095바이트보다 긴 줄을 잘랐습니다",
        zra + "1번째 줄: 255바이트보다 긴 머리글 항목을 잘랐습니다",
    };
    EXPECT_EQ(errors, expected);
}

TEST_F(ZrmTextFileTest, ReportedLinesCountFromTheStartOfALargeFile)
{
    CMXFrameServicesRecorder recorder;
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "x\r\n";
    WriteFile(Base() + ".zrm", text + "y\n" + std::string(200, 'z') + "\r\n");
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
    EXPECT_EQ(Tokens(file).size(), 100002u);
    EXPECT_EQ(recorder.Errors(),
              std::vector<std::string>{Base() + ".zrm 100002번째 줄: 127바이트보다 긴 값을 잘랐습니다"});
}

// Opening succeeds with the .zra alone. Its text is a complete block, so the refusals come from
// the absent graphic stream and not from the content, even though the calls name the attribute
// stream. Close fails as well and leaves the attribute stream open.
TEST_F(ZrmTextFileTest, BlockPrimitivesNeedTheGraphicStream)
{
    WriteFile(Base() + ".zra", "<DATA>\r\n$RECORD 1\r\n\"x\"\r\n<END>\r\n");
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, true));
    EXPECT_EQ(file.GetGraphicStream(), nullptr);
    EXPECT_NE(file.GetAttributeStream(), nullptr);
    EXPECT_FALSE(file.BeginBlock("DATA", ZRM_TEXT_ATTRIBUTE));
    std::int32_t id = 0;
    EXPECT_FALSE(file.ReadRecordStart(id, ZRM_TEXT_ATTRIBUTE));
    EXPECT_FALSE(file.EndBlock(ZRM_TEXT_ATTRIBUTE));
    EXPECT_FALSE(file.Close());
    EXPECT_NE(file.GetAttributeStream(), nullptr);
}

TEST_F(ZrmTextFileTest, DecimalPlacesComeFromTheProfileWithinZeroToTen)
{
    // The storage path is static and outlasts this test, which is why the end of the test points
    // it at a file that holds none of these values.
    MXProfile::SetStoragePath((m_dir / "profile.ini").string());
    struct Case
    {
        const char* stored; // nullptr: no value
        // A missing value or one that is not a number gives 5, and numbers outside the range go to
        // its nearer end: 15 becomes 10 and -2 becomes 0. A leading blank does no harm.
        int places;
    } cases[] = {{nullptr, 5}, {"3", 3}, {"0", 0}, {"15", 10}, {"-2", 0}, {"abc", 5}, {" 7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Clears what the last case stored; otherwise a case without a value would read its
        // predecessor's.
        MXProfile::RemoveProfileValue("Application", "Setting_DecimalPlace");
        if (c.stored)
            MXProfile::WriteProfileString("Application", "Setting_DecimalPlace", c.stored);
        EXPECT_EQ(ZrmDecimalPlaceSetting(), c.places);
    }
    MXProfile::SetStoragePath((m_dir / "unused.ini").string());
}

TEST_F(ZrmTextFileTest, VerticesPrintWithTheSetDecimals)
{
    CZrmTextFile file;
    EXPECT_EQ(file.GetDecimals(), 2);
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_WRITE, false));
    file.SetDecimals(3);
    file.WriteVertex(1.5, 2);
    file.SetDecimals(0);
    // With no decimals -0.4 keeps its sign and prints as -0, and 2.5 lies exactly halfway and goes
    // to the even 2.
    file.WriteVertex(-0.4, 2.5, 7);
    // Values above 10 are held at 10, the same limit the profile setting has.
    file.SetDecimals(12);
    EXPECT_EQ(file.GetDecimals(), 10);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(Base() + ".zrm"), "1.500 2.000\r\n-0 2 7\r\n");

    // Every value prints as "%.*f" prints it, halves and very long values included.
    const double values[] = {0.125, 2.675, -1e-11, 1e300, -123456789.987654321, 0.5, 1.5};
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_WRITE, false));
    std::string expected;
    // Room for the longest pair: 1e300 with ten decimals takes 312 characters, and it is printed
    // twice here, once with a minus.
    char text[1024];
    for (int decimals : {0, 2, 5, 10}) {
        file.SetDecimals(decimals);
        for (double value : values) {
            file.WriteVertex(value, -value);
            std::snprintf(text, sizeof(text), "%.*f %.*f\r\n", decimals, value, decimals, -value);
            expected += text;
        }
    }
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(Base() + ".zrm"), expected);
}

// One refused name spoils the whole write: later calls may succeed, but Close returns false, the
// earlier .zra keeps its content and no .zrm appears. A quote or a line break cannot be written
// because quoted names have no escapes.
TEST_F(ZrmTextFileTest, NamesThatCannotBePrintedAreRefusedAndTheFileIsNotKept)
{
    WriteFile(Base() + ".zra", "previous");
    CMXFrameServicesRecorder recorder;
    CZrmTextFile file;
    ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_WRITE, true));
    ZrmFieldDef field;
    field.Set("say \"x\"", ZRM_FIELD_STRING, 10, 0, 1);
    EXPECT_FALSE(file.WriteFieldDef(field));
    ZrmTextRepresent font;
    font.m_strFontName = "line\nbreak";
    EXPECT_FALSE(file.WriteTextRepresent(font));
    EXPECT_FALSE(file.WriteNodeName("a\"b"));
    EXPECT_FALSE(file.WriteQuotedName("\"", "layer name", ZRM_TEXT_GRAPHIC));
    // A style name that would not read back bare is printed in quotes.
    ZrmPointRepresent symbol{3, "two words", 1.5, 7};
    // A blank in a style name is no reason to refuse it, and neither is an empty name below. Both
    // return true and add no error, so the four errors counted at the end belong to the four
    // refusals above.
    EXPECT_TRUE(file.WritePointRepresent(symbol));
    ZrmLineRepresent line{4, "", 2, 9};
    EXPECT_TRUE(file.WriteLineRepresent(line));
    EXPECT_FALSE(file.Close());
    ASSERT_EQ(recorder.Errors().size(), 4u);
    EXPECT_NE(recorder.Errors()[0].find("say \"x\""), std::string::npos);
    EXPECT_NE(recorder.Errors()[0].find("cannot be written"), std::string::npos);
    EXPECT_EQ(ReadFile(Base() + ".zra"), "previous");
    EXPECT_FALSE(std::filesystem::exists(Base() + ".zrm"));
}

TEST(ZrmTextNames, KindMaskAndFieldNamesConvertBothWays)
{
    // Names are listed from the lowest bit up. In these cases the last place is NETWORKCHAIN when
    // bit 0x80 is set and POINT otherwise, so 0x06 gives LINESTRING, POLYGON and a closing POINT,
    // and 0x01 gives POINT twice.
    EXPECT_EQ(ZrmMaskNames(0x06), "LINESTRING,POLYGON,POINT");
    EXPECT_EQ(ZrmMaskNames(0x01), "POINT,POINT");
    EXPECT_EQ(ZrmMaskNames(0), "POINT");
    EXPECT_EQ(ZrmMaskNames(0x82), "LINESTRING,NETWORKCHAIN");
    EXPECT_EQ(ZrmMaskNames(0xFF), "POINT,LINESTRING,POLYGON,MULTIPOINT,MULTILINESTRING,MULTIPOLYGON,TEXT,NETWORKCHAIN");
    // The codes have gaps: 7 has no name, as checked below, so the kinds are listed one by one
    // instead of counted through.
    for (const std::int16_t kind : {1, 2, 3, 4, 5, 6, 8, 12}) {
        EXPECT_EQ(ZrmKindFromName(ZrmKindName(kind)), kind);
        EXPECT_EQ(ZrmMaskBitFromName(ZrmKindName(kind)), ZrmKindMaskBit(kind));
    }
    EXPECT_EQ(ZrmKindFromName("ARC"), -1);
    // Names match in upper case only, which suits the tokenizer, since it upper-cases bare tokens.
    EXPECT_EQ(ZrmKindFromName("point"), -1);
    EXPECT_EQ(ZrmKindName(7), "");
    // An unknown name in a mask counts as the point bit, whereas ZrmKindFromName answers the same
    // name with -1.
    EXPECT_EQ(ZrmMaskBitFromName("ARC"), 0x01);
    EXPECT_EQ(ZrmFieldTypeFromName("DATE"), ZRM_FIELD_DATE);
    EXPECT_EQ(ZrmFieldTypeFromName("TEXT"), -1);
    EXPECT_EQ(ZrmFieldTypeName(ZRM_FIELD_NUMERIC), "NUMERIC");
    EXPECT_EQ(ZrmFlagFromName("TRUE"), 1);
    // Anything but a known true word counts as false here; there is no answer for an invalid flag.
    EXPECT_EQ(ZrmFlagFromName("YES"), 0);
    EXPECT_EQ(ZrmFlagName(0), "FALSE");
    EXPECT_EQ(ZrmFlagName(1), "TRUE");
}

TEST(ZrmTextNumbers, ParseAsAtoiAndAtofWithinRange)
{
    EXPECT_EQ(ZrmParseInt("42"), 42);
    EXPECT_EQ(ZrmParseInt("-7X"), -7);
    EXPECT_EQ(ZrmParseInt(""), 0);
    // Numbers too large for 32 bits stop at the nearest end of the range instead of wrapping
    // around.
    EXPECT_EQ(ZrmParseInt("99999999999"), 2147483647);
    EXPECT_EQ(ZrmParseInt("-99999999999"), -2147483647 - 1);
    EXPECT_DOUBLE_EQ(ZrmParseDouble("123456.78901"), 123456.78901);
    EXPECT_DOUBLE_EQ(ZrmParseDouble("+2.5"), 2.5);
    EXPECT_DOUBLE_EQ(ZrmParseDouble("1.5E3"), 1500);
    EXPECT_DOUBLE_EQ(ZrmParseDouble("3.25ABC"), 3.25);
    // Text without a leading number gives 0, so a caller cannot tell it from a real zero by the
    // result.
    EXPECT_DOUBLE_EQ(ZrmParseDouble("$RECORD"), 0);
}

// Coordinates print as "%.*f" prints them for every number of decimals: exact halves
// (to even), values just beside a half, negative zero and tiny negatives, values too
// large for the quick way, and random map coordinates.
TEST(ZrmPrintFixed, PrintsAsPrintfDoes)
{
    // 0.125 at two decimals is an exact half and gives 0.12, while 1.005 is stored slightly below
    // its half and gives 1.00. 4503599627370495.5 is 2^52 - 0.5; from 2^52 on a double has no
    // fraction left. 5e-324 is the smallest positive double.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.125,
                                  0.375,
                                  2.5,
                                  3.5,
                                  -2.5,
                                  0.05,
                                  1.005,
                                  -0.001,
                                  5e-324,
                                  -5e-324,
                                  0.5,
                                  1.5,
                                  999999.9999995,
                                  201234.56789,
                                  451000.004999,
                                  1e15,
                                  -1e15,
                                  4503599627370495.5,
                                  4503599627370497.0,
                                  123456.789012345,
                                  1e300,
                                  -7.25e-11,
                                  0.45,
                                  1234567.8905};
    // The seed is fixed, so a failing value comes up again on the next run.
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> coordinate(-600000.0, 600000.0);
    // Divided by 1024 below. 1/1024 is 0.0009765625, exactly ten decimals ending in 5, so every
    // odd count is a tie at nine decimals and exact at ten.
    std::uniform_int_distribution<std::int64_t> sixteenths(-100000000, 100000000);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(coordinate(random));
        // Exact binary fractions: many lie exactly halfway at some number of decimals.
        values.push_back(static_cast<double>(sixteenths(random)) / 1024.0);
        // The double nearest to a number of three decimals, which usually lies a little above or
        // below it, as 1.005 does.
        values.push_back(std::round(coordinate(random) * 1000.0) / 1000.0);
    }
    for (int decimals = 0; decimals <= 10; ++decimals)
        for (const double value : values) {
            char expected[400];
            std::snprintf(expected, sizeof(expected), "%.*f", decimals, value);
            // 1e300 with ten decimals needs 312 characters, so 400 leaves room for every value in
            // the list.
            char printed[400];
            const char* end = ZrmPrintFixed(printed, printed + sizeof(printed), value, decimals);
            // The text is taken from the start up to the returned end, so nothing here relies on a
            // terminating zero.
            ASSERT_EQ(std::string(static_cast<const char*>(printed), end), expected) << decimals << " " << value;
        }
}

// Numbers read as strtod reads them, to the last bit: decimals of every length around the
// 15 digits the quick way takes, signs, points at either end, and zeros.
TEST(ZrmParseDouble, ReadsDecimalsAsStrtodDoes)
{
    // A whole number of 15 digits fits exactly into the 53 bits of a double, while one of 16
    // digits may not, hence the pairs on both sides of that length. A lone minus or point holds no
    // number and gives 0, and 1.2.3 is read as 1.2, as strtod does.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.000",
                                      "5.",
                                      ".5",
                                      "-.5",
                                      "007.25",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "99999999999999.9",
                                      "-1",
                                      "450123.4567890123",
                                      "1.7976931348623157e308",
                                      "-",
                                      ".",
                                      "1.2.3"};
    std::mt19937_64 random(29);
    for (int i = 0; i < 50000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 18);
        std::string text = random() % 3 == 0 ? "-" : "";
        // A place equal to digits is never reached in the loop and leaves the number without a
        // point. With three digits, place 0 gives a form like .123 and place 3 one like 123.
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text.push_back('.');
            text.push_back(static_cast<char>('0' + random() % 10));
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const double expected = std::strtod(text.c_str(), nullptr);
        const double read = ZrmParseDouble(text);
        // Compared as bytes because == takes -0 and 0 as equal and would hide a lost sign.
        ASSERT_EQ(std::memcmp(&read, &expected, sizeof(double)), 0) << text;
    }
}

// A number read in one step gives the token ReadToken gives and the value and fault the
// coordinate rule reads from it (a token that is not wholly a number is refused, never cut
// to its leading digits), whatever the token and its separators: plain decimals, tokens the quick
// way leaves to the tokenizer (signs, exponents, letters, quotes, lead bytes, 16 digits,
// commas after them), tokens across the ends of the read buffer, a token given back
// before it is read again, a last token without a separator after it, and random
// decimals of 1 to 18 digits.
TEST_F(ZrmTextFileTest, NumberTokensReadAsTheTokenAndItsParsedValue)
{
    CMXFrameServicesRecorder recorder;
    std::vector<std::string> tokens = {"12",
                                       "-3",
                                       "450123.45",
                                       "-0",
                                       "-0.0",
                                       "0.",
                                       ".5",
                                       "-.5",
                                       "-",
                                       ".",
                                       "5.5.5",
                                       "1e5",
                                       "+5",
                                       "1.5E3",
                                       "123456789012345",
                                       "1234567890123456",
                                       "-99999999999999.9",
                                       "12a",
                                       "abc",
                                       "\"12\"",
                                       "12\x81\x61",
                                       "0000000000000001",
                                       "$RECORD",
                                       "\"\"",
                                       "7-"};
    const std::vector<std::string> separators = {" ", "\t", "\r\n", ",", ", ", "(", ")", ",,", " (", ")\r\n"};
    std::mt19937 random(31);
    // Random decimals of 1 to 18 digits with or without a point and a minus.
    for (int i = 0; i < 400; ++i) {
        const int digits = 1 + static_cast<int>(random() % 18);
        // The last two of the possible places lie past the final digit, so both give a number
        // without a point.
        const int point = static_cast<int>(random() % (digits + 2));
        std::string number = random() % 3 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                number.push_back('.');
            number.push_back(static_cast<char>('0' + random() % 10));
        }
        tokens.push_back(number);
    }
    std::string text;
    // 196,608 bytes. The two draws in one expression may happen in either order, so the text can
    // differ between compilers; that does no harm, since both passes read the same file.
    while (text.size() < 3 * 64 * 1024)
        text += tokens[random() % tokens.size()] + separators[random() % separators.size()];
    text += "-12.75";
    WriteFile(Base() + ".zrm", text);

    // Turns the value into its bit pattern, so that -0 and 0 count as different in the comparison.
    const auto bits = [](double value) {
        std::uint64_t b = 0;
        std::memcpy(&b, &value, sizeof(b));
        return b;
    };
    struct Read
    {
        std::string token;
        std::uint64_t value = 0;
        MXCoordinateFault fault = MXCoordinateFault::None;
        bool operator==(const Read&) const = default;
    };
    // The reference, made in two steps: ReadToken splits, then MXParseCoordinate judges the token.
    // The second pass has to give the same list through ReadNumberToken alone.
    std::vector<Read> expected;
    {
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
        while (file.ReadToken(ZRM_TEXT_GRAPHIC)) {
            double value = 0;
            const MXCoordinateFault fault = MXParseCoordinate(file.GetToken(), value);
            expected.push_back({std::string(file.GetToken()), bits(value), fault});
        }
    }
    const std::vector<std::string> expectedErrors = recorder.Errors();
    // One recorder serves both passes. Without this the errors of the first would be counted again
    // with those of the second.
    recorder.m_arrCommand.clear();
    std::vector<Read> read;
    {
        CZrmTextFile file;
        ASSERT_TRUE(file.Open(Base(), ZRM_TEXT_READ, false));
        // Declared outside the loop and not reset between reads, so a number left over from the
        // token before would show as a difference on a refused token.
        double value = 0;
        MXCoordinateFault fault = MXCoordinateFault::None;
        for (int i = 0; file.ReadNumberToken(ZRM_TEXT_GRAPHIC, value, fault); ++i) {
            read.push_back({std::string(file.GetToken()), bits(value), fault});
            // At tokens 3, 10, 17 and so on the token is given back and read again, and has to
            // return the same text, value and fault.
            if (i % 7 == 3) {
                file.PutBackToken(ZRM_TEXT_GRAPHIC);
                ASSERT_TRUE(file.ReadNumberToken(ZRM_TEXT_GRAPHIC, value, fault));
                ASSERT_EQ(Read({std::string(file.GetToken()), bits(value), fault}), read.back());
            }
        }
        // The last token was -12.75, so 0 here shows that a read at the end of the stream clears
        // the value as well as returning false.
        EXPECT_EQ(value, 0.0);
        EXPECT_FALSE(file.ReadToken(ZRM_TEXT_GRAPHIC));
    }
    // Both passes would also agree if the tokenizer gave up early, so the count and the last token
    // prove that the whole text was read.
    ASSERT_GT(expected.size(), 10000u);
    EXPECT_EQ(expected.back().token, "-12.75");
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i], expected[i]) << "token " << i << " " << expected[i].token;
    EXPECT_EQ(recorder.Errors(), expectedErrors);
}

/*
 * Checks how the text of an insert table becomes entries, how a map layer finds its entry and
 * class, and how the UFID of an inserted feature is put together. The matching tests parse
 * straight into the entry list of a CMXFWDInsertFeatures and then ask it for a layer's class; what
 * they expect depends on the order in which the tables were parsed. The composition test passes
 * fixed digits to get exact results, while the MakeUFID test can check only the shape of the
 * digits it draws.
 */
#include "FrameworkData/MXFWDInsertFeatures.h"

#include "../Vector/EngineTestSupport.h"

#include "FrameworkData/MXSpatialDB.h"
#include "Platform/Encoding.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words after the header constant show that it need only start the line. Test texts add one
// more line, often just "h", because entries are read from the third line on.
const std::string kHead = std::string(MX_FWD_INSERT_TABLE_HEADER) + " rest of the line\n";

struct Parsed
{
    // -1 when the header is missing, otherwise the number of entries this text gave, which may be
    // 0.
    int nResult;
    std::vector<CMXFWDInsertTableEntry> entries;
};

Parsed Parse(const std::string& text)
{
    Parsed parsed;
    parsed.nResult = MXFWDParseInsertTable(text, parsed.entries);
    return parsed;
}

// Flattens entries so that one comparison covers names, order and mappings, as in
// [A001|cap|cls]F1>c1;F2>c2;. A class that was never read leaves nothing before the bracket.
std::string Describe(const std::vector<CMXFWDInsertTableEntry>& entries)
{
    std::string text;
    for (const auto& entry : entries) {
        text += "[" + entry.m_strLayer + "|" + entry.m_strCaption + "|" + entry.m_strClass + "]";
        for (const auto& mapping : entry.m_arrMapping)
            text += mapping.m_strField + ">" + mapping.m_strColumn + ";";
    }
    return text;
}

} // namespace

// A bracketed word opens an entry, the next two are its caption and class, and the rest pair up as
// field and column. Line ends separate words like the other separators, so "F1=c1|F2 , c2" gives
// two mappings.
TEST(MXFWDInsertTable, ParsesEntriesAndMappingsByTheSeparators)
{
    const struct
    {
        const char* name;
        std::string text;
        int nResult;
        std::string entries;
    } cases[] = {
        {"no header", "## Another Table ##\nx\n[A001] c k\n", -1, ""},
        {"fewer than three lines", kHead + "[A001] c k", 0, ""},
        {"second line is skipped even when it holds data",
         kHead + "[Z999] skip me\n[A001] 교통 도로경계\nNAME = name\n", 1, "[A001|교통|도로경계]NAME>name;"},
        {"every separator", kHead + "h\n[A001]\tcap,cls\r\nF1=c1|F2 , c2\n[B002]=c2 k2\n", 2,
         "[A001|cap|cls]F1>c1;F2>c2;[B002|c2|k2]"},
        {"text ends inside an entry head", kHead + "h\n[A001] c k\n[B002] 건물", 2, "[A001|c|k][B002|건물|]"},
        {"a half mapping is dropped", kHead + "h\n[A001] c k\nF1 c1\nF2", 1, "[A001|c|k]F1>c1;"},
        {"a mapping before the first entry ends the reading", kHead + "h\nF1 c1\n[A001] c k\n", 0, ""},
    };
    for (const auto& c : cases) {
        // The parser takes CP949 bytes, while the expected strings stay as written here, so the
        // comparison also covers the decoding of Korean names.
        const Parsed parsed = Parse(CMXEncoding::ToCp949(c.text));
        EXPECT_EQ(parsed.nResult, c.nResult) << c.name;
        EXPECT_EQ(Describe(parsed.entries), c.entries) << c.name;
    }
}

TEST(MXFWDInsertTable, ALayerMeetsTheEntrySpelledAsItIsAndCaseOnlyWhenThatIsUnambiguous)
{
    CMXFWDInsertFeatures insert;
    // Two tables: the first entry of a name wins across them.
    ASSERT_EQ(MXFWDParseInsertTable(kHead + "h\n[a001] first firstClass\n[A001] second secondClass\n[aXb1] u aXb\n",
                                    insert.m_arrEntry),
              3);
    // Parsing appends to the list, but the result counts this table alone, repeated names
    // included: B002, A001, axb1 and c003 twice make 5.
    ASSERT_EQ(MXFWDParseInsertTable(kHead + "h\n[B002] b bClass\n[A001] third thirdClass\n[axb1] l axb\n[c003] c "
                                            "cClass\n[c003] again againClass\n",
                                    insert.m_arrEntry),
              5);
    const struct
    {
        // Compared without trimming: "a001 " with its trailing space meets no entry, and is not
        // ambiguous either.
        const char* layer;
        const char* className; // empty: none
        const char* caption;
        bool bAmbiguous;
    } cases[] = {
        // Spelled exactly: that entry, whatever entries differ in case only.
        {"A001", "secondClass", "second", false},
        {"a001", "firstClass", "first", false},
        {"aXb1", "aXb", "u", false},
        {"axb1", "axb", "l", false},
        // No exact entry, one name in another case: that one (the first of its name).
        {"b002", "bClass", "b", false},
        {"C003", "cClass", "c", false},
        // No exact entry and several names in other cases: none, and said why.
        {"AXB1", "", "unchanged", true},
        {"a001 ", "", "unchanged", false},
        {"D004", "", "unchanged", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        CMXUserLayer layer;
        layer.m_pszName = c.layer;
        // A marker value, to show that a failed lookup leaves the caller's caption alone.
        std::string caption = "unchanged";
        std::string ambiguity;
        EXPECT_EQ(insert.FindClassForLayer(&layer, caption, &ambiguity), c.className);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(!ambiguity.empty(), c.bAmbiguous) << ambiguity;
        if (c.bAmbiguous) {
            // The message lists the competing names in the order their entries were read.
            EXPECT_NE(ambiguity.find("aXb1, axb1"), std::string::npos) << ambiguity;
            EXPECT_NE(ambiguity.find("대소문자"), std::string::npos) << ambiguity;
        }
    }
    std::string caption;
    EXPECT_EQ(insert.FindClassForLayer(nullptr, caption), "");
}

// The reverse ambiguity: one entry and several layers that differ from it in case only. Both
// layers are refused, not just the second. Where axb1 has an exact entry of its own, [AXB1] is
// left to aXb1 alone and both are served.
TEST(MXFWDInsertTable, AnEntryThatSeveralLayersOfTheMapWouldTakeInAnotherCaseIsRefused)
{
    const struct
    {
        const char* what;
        std::vector<const char*> layers;
        const char* entries;
        std::vector<const char*> classes; // each layer's; empty: refused, saying why
        const char* why;
    } cases[] = {
        {"[AXB1], layers aXb1 and axb1", {"aXb1", "axb1"}, "[AXB1] c cls\n", {"", ""}, "Layer 여럿(aXb1, axb1)"},
        {"[AXB1], layer axb1 alone", {"axb1"}, "[AXB1] c cls\n", {"cls"}, ""},
        {"[AXB1] and [axb1], layers aXb1 and axb1",
         {"aXb1", "axb1"},
         "[AXB1] c cls\n[axb1] l own\n",
         {"cls", "own"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMXVectorEngine data;
        for (const char* name : c.layers)
            AddGroup(data, name);
        CMXFWDInsertFeatures insert;
        ASSERT_GT(MXFWDParseInsertTable(kHead + "h\n" + c.entries, insert.m_arrEntry), 0);
        // Gives the lookup the map's other layers; without them it could not tell that another
        // layer would take the same entry.
        insert.m_pDataSet = &data;
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            std::string caption;
            std::string why;
            EXPECT_EQ(insert.FindClassForLayer(MXFrameworkUserLayerNamed(data, c.layers[i]), caption, &why),
                      c.classes[i])
                << c.layers[i];
            // An empty expected text is found in any string, so the accepted cases rely on the
            // next check, that nothing was explained.
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(why.empty(), *c.classes[i] != '\0') << why;
        }
    }
}

TEST(MXFWDInsertTable, LoadingAFileNeedsAnEntry)
{
    CMXFWDInsertFeatures insert;
    EXPECT_FALSE(insert.LoadInsertTable("/nonexistent/folder/table.tbl"));
    EXPECT_FALSE(insert.LoadInsertTable(nullptr));
    EXPECT_TRUE(insert.m_arrEntry.empty());
}

// The parts are 4 characters of organisation, 9 of sheet number, 4 of layer code, a 1, 15 digits
// and a closing 0, 34 in all. The sheet is cut on the right or filled with zeros on the left:
// 376081234567 becomes 376081234 and 3760 becomes 000003760. The organisation follows the layer
// code, case included: for the same sheet P001 gives 3000 and g101 gives 1000.
TEST(MXFWDUfidComposition, OrganisationSheetAndLayerCodeFillTheirWidths)
{
    const std::string digits = "0123456789ABCDE";
    const struct
    {
        const char* sheet;
        const char* layer;
        const char* ufid;
    } cases[] = {
        {"376081234567", "G101",
         "2000376081234G1011"
         "0123456789ABCDE"
         "0"},
        {"3760", "P001",
         "3000000003760P0011"
         "0123456789ABCDE"
         "0"},
        {"3760", "g101",
         "1000000003760g1011"
         "0123456789ABCDE"
         "0"},
        {"37608", "I001",
         "1000000037608I0011"
         "0123456789ABCDE"
         "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MXFWDComposeUFID(c.sheet, c.layer, digits), c.ufid) << c.sheet << " " << c.layer;
    // A Korean layer code of two syllables takes four CP949 bytes, as a code should.
    const std::string korean = MXFWDComposeUFID("37608", "도로", digits);
    // Measured in CP949 because size() counts UTF-8 bytes, three for a syllable, and would give
    // 36.
    EXPECT_EQ(CMXEncoding::Cp949Length(korean), 34u);
    EXPECT_EQ(korean, "1000000037608도로1" + digits + "0");
}

TEST(MXFWDUfidComposition, MakeUFIDRefusesAWrongLengthAndDrawsNewDigitsEachTime)
{
    CMXFWDInsertFeatures insert;
    // A layer code of three or five characters would shift the fixed positions, so the result is
    // empty instead of a UFID of another length.
    EXPECT_EQ(insert.MakeUFID("37608", "ABC", 1), "");
    EXPECT_EQ(insert.MakeUFID("37608", "ABCDE", 1), "");
    const std::string first = insert.MakeUFID("37608", "A001", 1);
    const std::string second = insert.MakeUFID("37608", "A001", 1);
    ASSERT_EQ(first.size(), 34u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(0, 18), "1000000037608A0011");
    // Positions 18 to 32 hold the drawn digits, upper-case hexadecimal; only they can make the two
    // UFIDs differ.
    EXPECT_EQ(first.substr(18, 15).find_first_not_of("0123456789ABCDEF"), std::string::npos) << first;
    EXPECT_EQ(first.back(), '0');
}

TEST(MXFWDUfidComposition, MapSheetNumberDropsFolderAndExtension)
{
    // Both kinds of folder separator are accepted. A bare name with neither folder nor extension
    // gives an empty string, not the name itself.
    EXPECT_EQ(MXFWDMapSheetNumber("/maps/37608123.zrm"), "37608123");
    EXPECT_EQ(MXFWDMapSheetNumber("C:\\maps\\37608.kvs"), "37608");
    EXPECT_EQ(MXFWDMapSheetNumber("abc"), "");
}

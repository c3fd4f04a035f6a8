/*
 * Checks the renaming of layer and table codes from a list of old and new names: reading the list,
 * applying it to ZRM and DXF text, and running it over files on disk. The table and text functions
 * are tried on strings first; the converter is then run on real files in a temporary folder.
 * Output goes to a subfolder beside each input, together with an error log when something fails.
 * Expected bytes are compared whole, so a changed line end or encoding fails as surely as a wrong
 * name. The last case covers the process-wide flag that admits a single run.
 */
#include "conversion/MXCodeConvert.h"

#include "../TempFolderTest.h"
#include "Platform/Encoding.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CodeConvertTest : public CTempFolderTest
{
protected:
    CodeConvertTest() : CTempFolderTest("kartovia_codeconv_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Literals in this source are UTF-8, while the table files and older drawings hold CP949, so
    // Korean input passes through here before it is written or compared.
    static std::string Cp949(const std::string& utf8) { return CMXEncoding::ToCp949(utf8); }
};

// A small text DXF drawing: a layer table with the layers and one line on each layer.
std::string Drawing(const std::vector<std::string>& layers, const std::string& version = "AC1009")
{
    // The table's own name stands under group code 2, the same code that carries a layer's name
    // inside a table entry. A rename that looked at code 2 alone would therefore change the table
    // as well.
    std::string dxf =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\n" + version +
        "\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n" +
        std::to_string(layers.size()) + "\r\n";
    for (const std::string& layer : layers)
        dxf += "  0\r\nLAYER\r\n  2\r\n" + layer + "\r\n 70\r\n     0\r\n 62\r\n     7\r\n  6\r\nCONTINUOUS\r\n";
    dxf += "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    for (const std::string& layer : layers)
        dxf += "  0\r\nLINE\r\n  8\r\n" + layer + "\r\n 10\r\n1.5\r\n 20\r\n2.5\r\n 11\r\n3.0\r\n 21\r\n4.0\r\n";
    dxf += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return dxf;
}

TEST_F(CodeConvertTest, TableReadsSectionsSkipsCommentsAndUpperCasesTokens)
{
    // Three pairs must survive, which show the accepted separators and endings: a comma with a
    // blank, a tab between quoted names that contain blanks, and a blank in a section that ends
    // with the file.
    const std::string table = "@ 표준코드 변환 테이블\r\n"
                              "A0000000 B0000000\r\n" // outside a section: ignored
                              "<검색정보>\r\n"
                              "a0013110, a0013120\r\n"
                              "@ a comment inside\r\n"
                              "\r\n"
                              "\"도로 경계\"\t\"road edge\"\r\n"
                              "LONELY\r\n" // no new name: not a rename
                              "</검색정보>\r\n"
                              "C0000000 D0000000\r\n"
                              "<검색정보>\n"
                              "E1 F1\n"; // unclosed section, LF line ends
    WriteFile(Path("codes.tbl"), Cp949(table));
    MXCodePairArray pairs;
    ASSERT_TRUE(MXReadCodeTable(Path("codes.tbl"), pairs));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"A0013110", "A0013120"}, {"도로 경계", "ROAD EDGE"}, {"E1", "F1"}};
    ASSERT_EQ(pairs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pairs[i].strSearch, expected[i].first) << i;
        EXPECT_EQ(pairs[i].strNew, expected[i].second) << i;
    }
    // A token longer than the table allows is cut, never inside a Korean character.
    const MXCodePair longPair = MXParseCodeLine(std::string(254, 'x') + "가 y");
    // In CP949 the character 가 takes two bytes, so the first token is 254 + 2 = 256 bytes long. A
    // cut after byte 255 would leave half a character; it is dropped whole and 254 bytes remain.
    EXPECT_EQ(CMXEncoding::Cp949Length(longPair.strSearch), 254u);
    EXPECT_EQ(longPair.strNew, "Y");

    MXCodePairArray none;
    EXPECT_FALSE(MXReadCodeTable(Path("missing.tbl"), none));
}

TEST_F(CodeConvertTest, ZrmRuleRenamesOnlyQuotedNamesAtLineEndsAndChains)
{
    // The order of the list matters: a pair works on the text that the pairs before it have left,
    // so "A" turns into "B" and the second pair turns that into "C".
    const MXCodePairArray pairs = {{"A", "B"}, {"B", "C"}, {"ROAD", "도로"}};
    struct Case
    {
        const char* input;
        const char* output;
    } cases[] = {
        {"\"A\"\r\n", "\"C\"\r\n"},   // chained: A -> B -> C
        {"\"A\" \r\n", "\"A\" \r\n"}, // another character before the line end
        {"A\r\n", "A\r\n"},           // not quoted
        {"\"A\"\n", "\"A\"\n"},       // LF alone is not the form the maps are written in
        {"\"AA\"\r\n\"A\"\r\n", "\"AA\"\r\n\"C\"\r\n"},
        {"\"ROAD\"\r\n", "\"도로\"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MXRecodeZrmText(c.input, pairs), c.output) << c.input;
}

TEST_F(CodeConvertTest, DxfRenameChangesLayerNamesOnlyAndKeepsEveryOtherByte)
{
    const std::string input = Drawing({"A0013110", "a0013110", "LAYER"});
    std::string output;
    ASSERT_TRUE(MXRecodeDxfLayers(input, {{"A0013110", "A0013120"}, {"LAYER", "X"}}, output));
    // The table's own name "LAYER" is not a layer; the lower-case layer keeps its name.
    std::string expected = Drawing({"A0013120", "a0013110", "X"});
    EXPECT_EQ(output, expected);

    // Renamed in the drawing's encoding: CP949 before release 2007, UTF-8 from it on.
    ASSERT_TRUE(MXRecodeDxfLayers(Cp949(Drawing({"도로"})), {{"도로", "하천"}}, output));
    EXPECT_EQ(output, Cp949(Drawing({"하천"})));
    ASSERT_TRUE(MXRecodeDxfLayers(Drawing({"도로"}, "AC1021"), {{"도로", "하천"}}, output));
    EXPECT_EQ(output, Drawing({"하천"}, "AC1021"));

    // A marker value shows that a refused drawing leaves the caller's output string as it was. The
    // second input is refused because "bad" stands where a group code number must be.
    output = "untouched";
    EXPECT_FALSE(MXRecodeDxfLayers("AutoCAD Binary DXF\r\n\x1a", {}, output));
    EXPECT_FALSE(MXRecodeDxfLayers("  0\r\nSECTION\r\nbad\r\n", {}, output));
    EXPECT_EQ(output, "untouched");
}

TEST_F(CodeConvertTest, RunWritesBesideEachInputAndLogsFailures)
{
    // Two input folders are used so that the place of the outputs and of the log can be told
    // apart: folder a has no failure, folder b has two.
    fs::create_directories(m_dir / "a");
    fs::create_directories(m_dir / "b");
    WriteFile(Path("a/map.zrm"), "<LAYER_START>\r\n$LAYER_NAME\r\n\"A0013110\"\r\n$END\r\n");
    WriteFile(Path("a/map.zra"), "$TABLE_NAME\r\n\"A0013110\"\r\n$END\r\n");
    WriteFile(Path("b/map.dxf"), Drawing({"A0013110"}));
    WriteFile(Path("b/lone.zrm"), "\"A0013110\"\r\n"); // its .zra is missing
    WriteFile(Path("b/shape.shp"), "not converted");

    CMXCodeConverter converter;
    std::vector<std::string> reported;
    converter.m_onFile = [&](int nIndex, int nCount, const std::string& name) {
        reported.push_back(std::to_string(nIndex) + "/" + std::to_string(nCount) + " " + name);
    };
    const std::vector<std::string> files = {Path("a/map.zrm"), Path("b/lone.zrm"), Path("b/map.dxf"),
                                            Path("b/shape.shp")};
    // The return value counts converted inputs: map.zrm, whose .zra goes along without being
    // counted, and map.dxf. The callback still reports all four, with an index that starts at 1.
    EXPECT_EQ(converter.Run(files, {{"A0013110", "A0013120"}}), 2);
    EXPECT_EQ(converter.m_nFailure, 2);
    EXPECT_EQ(reported, (std::vector<std::string>{"1/4 map.zrm", "2/4 lone.zrm", "3/4 map.dxf", "4/4 shape.shp"}));

    EXPECT_EQ(ReadFile(Path("a/변환파일/map.zrm")), "<LAYER_START>\r\n$LAYER_NAME\r\n\"A0013120\"\r\n$END\r\n");
    EXPECT_EQ(ReadFile(Path("a/변환파일/map.zra")), "$TABLE_NAME\r\n\"A0013120\"\r\n$END\r\n");
    EXPECT_EQ(ReadFile(Path("b/변환파일/map.dxf")), Drawing({"A0013120"}));
    // Nothing is created for a pair whose input is incomplete.
    EXPECT_FALSE(fs::exists(Path("b/변환파일/lone.zrm")));
    // The log is written in the output folder of the inputs that failed, in the order of the run.
    // An existing file of an unsupported kind gets the same line as one with a missing partner.
    EXPECT_EQ(ReadFile(Path("b/변환파일/Error Log.txt")),
              "Open Failed File : " + Path("b/lone.zrm") + "\r\nOpen Failed File : " + Path("b/shape.shp") + "\r\n");
    EXPECT_FALSE(fs::exists(Path("a/변환파일/Error Log.txt")));
    // The inputs are as they were.
    EXPECT_EQ(ReadFile(Path("b/map.dxf")), Drawing({"A0013110"}));
}

TEST_F(CodeConvertTest, CancelStopsAfterTheCurrentFileAndLeavesNoPartialOutput)
{
    WriteFile(Path("one.dxf"), Drawing({"A"}));
    WriteFile(Path("two.dxf"), Drawing({"A"}));
    WriteFile(Path("three.dxf"), Drawing({"A"}));
    CMXCodeConverter converter;
    // Stop is asked while the second file is being converted.
    converter.m_onFile = [&](int nIndex, int, const std::string&) {
        if (nIndex == 2)
            converter.m_bCancel = true;
    };
    converter.Run({Path("one.dxf"), Path("two.dxf"), Path("three.dxf")}, {{"A", "B"}});
    EXPECT_TRUE(converter.m_bCancelled);
    // The second file, during which the stop was asked, counts neither as a success nor as a
    // failure.
    EXPECT_EQ(converter.m_nSuccess, 1);
    EXPECT_EQ(converter.m_nFailure, 0);
    std::vector<std::string> outputs;
    // Listing the whole folder, instead of asking for two.dxf, also catches a temporary file left
    // under another name.
    for (const auto& entry : fs::directory_iterator(m_dir / "변환파일"))
        outputs.push_back(entry.path().filename().string());
    EXPECT_EQ(outputs, std::vector<std::string>{"one.dxf"});
}

TEST(CodeConvertRun, OneRunAtATime)
{
    // A refused second start must not clear the flag held by the first. The closing EndRun leaves
    // the flag clear for whatever else runs in this process.
    ASSERT_TRUE(CMXCodeConverter::TryBeginRun());
    EXPECT_TRUE(CMXCodeConverter::IsRunning());
    EXPECT_FALSE(CMXCodeConverter::TryBeginRun());
    CMXCodeConverter::EndRun();
    EXPECT_FALSE(CMXCodeConverter::IsRunning());
    EXPECT_TRUE(CMXCodeConverter::TryBeginRun());
    CMXCodeConverter::EndRun();
}

} // namespace

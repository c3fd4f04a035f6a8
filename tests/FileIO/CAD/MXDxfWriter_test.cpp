/*
 * Checks the DXF writer from two sides: the text it puts out, and what GDAL makes of the file when
 * it reads it back. Tests fill a data set through the dxftest helpers or by hand, write it into
 * the test's temp folder, mostly with Export, and then search the returned text or open the file.
 * Others go through the format handlers and the map file set, where prompts, cancelling and the
 * modified flag come in. Decimal places, the file size limit and GDAL's config option belong to
 * the process, so a test that changes one must put it back.
 */
#include "FileIO/CAD/MXDxfWriter.h"

#include "DxfTestDataSet.h"
#include "FileIO/Common/MXLayerNameTable.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXMapFileSet.h"

#include "../../TempFolderTest.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>

#include <csignal>
#include <map>
#include <set>
#include <sys/resource.h>
#include <vector>

namespace {

// The text between the first line equal to `from` and the next line equal to `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t start = text.find("\n" + from + "\n");
    if (start == std::string::npos)
        return {};
    // Starting inside the first marker's line lets the newline that ends it also begin the second
    // marker, so two adjacent markers are found.
    const std::size_t end = text.find("\n" + to + "\n", start + 1);
    return text.substr(start + 1, end == std::string::npos ? std::string::npos : end + to.size() + 2 - start - 1);
}

int Count(const std::string& text, const std::string& piece)
{
    // The search moves on by one character, not by the length of the piece, so matches that share
    // a character both count. Pieces here begin and end with a newline, and two neighbours may
    // share it.
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

} // namespace

class MXDxfWriter : public CTempFolderTest
{
protected:
    MXDxfWriter() : CTempFolderTest("kv_dxfw_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // The setting outlives the test, so it is saved here and put back in TearDown; otherwise
        // the decimals one test picks would change the coordinates another one expects.
        m_nPlaces = MXAppSettings().Setting_DecimalPlace;
    }
    void TearDown() override
    {
        MXAppSettings().SetDecimalPlace(m_nPlaces);
        CTempFolderTest::TearDown();
    }

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // Each call writes to the same out.dxf, so the file on disk is that of the last call; the GDAL
    // tests rely on this and open it after Export. The check is an EXPECT because a fatal gtest
    // assertion cannot be used in a function that returns a value.
    std::string Export(const CMXVectorEngine& dataSet, const CMXLayerNameTable* table = nullptr)
    {
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &dataSet;
        writer.m_pLayerNameTable = table;
        EXPECT_EQ(writer.Write(Path("out.dxf")), MX_RESULT_SUCCESS);
        return ReadFile(Path("out.dxf"));
    }

    int m_nPlaces = 5;
};

TEST_F(MXDxfWriter, WritesTheGoldenBytesWithAndWithoutALayerNameTable)
{
    // The setting decides how coordinates are printed (3 gives 10.000), so it has to be the one
    // the golden files hold.
    MXAppSettings().SetDecimalPlace(2);
    CMXVectorEngine dataSet;
    dxftest::Build(dataSet);
    CMXLayerNameTable table;
    // Blanks and brackets of a table's DXF name become '_'; GHOST names no layer.
    WriteFile(Path("names.tbl"), "ROAD A;A ROAD(1)\r\nRIVER;WATER\r\nGHOST;NONE\r\n");
    // The result is a success flag, not a count: three pairs give 1 here, as a single pair does in
    // the tests below.
    ASSERT_EQ(table.Load(Path("names.tbl")), 1);
    const struct
    {
        const CMXLayerNameTable* table;
        const char* golden;
    } cases[] = {{nullptr, "every_entity.txt"}, {&table, "every_entity_named.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string golden = ReadFile(std::string(KARTOVIA_TEST_DATA_DIR) + "/dxf/" + c.golden);
        ASSERT_FALSE(golden.empty());
        // The golden files are kept in UTF-8 to be read; the DXF holds CP949.
        EXPECT_EQ(Export(dataSet, c.table), CMXEncoding::ToCp949(golden));
    }
}

TEST_F(MXDxfWriter, LeavesTheDataSetAsItWas)
{
    CMXVectorEngine dataSet;
    dxftest::Build(dataSet);
    // Building the set leaves it modified, so the flag is cleared first; a write that touched the
    // data set would show up as 1 at the end.
    dataSet.m_bModified = 0;
    CMXUserLayer* group = dataSet.m_mxUserLayerList.GetAt(0);
    // Leaves the layer list's own cursor just past the first layer. If the writer walked the list
    // with that cursor, the GetNext at the end would no longer give the second layer.
    group->m_mxSystemLayerList.MoveFirst();
    group->m_mxSystemLayerList.GetNext();
    CMXLayerNameTable table;
    WriteFile(Path("names.tbl"), "ROAD A;A ROAD\r\n");
    ASSERT_EQ(table.Load(Path("names.tbl")), 1);
    Export(dataSet);
    Export(dataSet, &table);
    // These names hold blanks, which the file gets as '_' (ROAD_A, my_sym). The replacement must
    // work on a copy, or the names in the map and the table would change with the export.
    EXPECT_EQ(dataSet.FindSystemLayerById(0)->m_pszName, "ROAD A");
    EXPECT_EQ(dataSet.m_mxSymbolList.GetAt(0)->m_pszName, "my sym");
    EXPECT_EQ(table.Pairs()[0].second, "A ROAD");
    EXPECT_EQ(dataSet.m_bModified, 0);
    // A walk in progress goes on where it was.
    EXPECT_EQ(group->m_mxSystemLayerList.GetNext()->m_pszName, "건물");
}

TEST_F(MXDxfWriter, WritesEllipsesAndEllipticalArcsAsOutlines)
{
    MXAppSettings().SetDecimalPlace(3);
    CMXVectorEngine dataSet;
    CMXUserLayer* group = dxftest::AddGroup(dataSet, "g", 0xFF);
    CMXSystemLayer* layer = dxftest::AddLayer(dataSet, *group, "E", 0xFF, false);
    auto* ellipse = new CMXEllipse;
    ellipse->m_nLayerId = layer->m_nLayerId;
    ellipse->m_vtCentre = CMXVertex(10, 20, 0);
    ellipse->m_dRadiusX = 4;
    ellipse->m_dRadiusY = 2;
    ellipse->m_nRotation = 90;
    dataSet.AddEntity(ellipse);
    auto* symbol = new CMXSymbol;
    symbol->SetName("S");
    auto* inner = new CMXEllipse(*ellipse);
    inner->m_nLayerId = 0;
    symbol->AddEntity(inner);
    dataSet.AddSymbol(symbol);
    // A rotated elliptical arc from 0 to 90 degrees: 31 points of its outline.
    dataSet.AddEntity(dxftest::MakeArc(layer->m_nLayerId, {0, 0, 0}, 4, 2, 90, 0, 90));

    const std::string out = Export(dataSet);
    // Splitting the text at the sections lets the outline inside the symbol's block be counted
    // apart from the ones placed directly on the map.
    const std::string block = Between(out, "BLOCKS", "ENDSEC");
    // The outlines step by 3 degrees with both ends included: 360 / 3 + 1 = 121 points for a full
    // ellipse, whose last point repeats the first, and 90 / 3 + 1 = 31 for the arc.
    EXPECT_EQ(Count(block, "\nVERTEX\n"), 121);
    // Inside a block the vertices carry the symbol's name as their layer, not the name of layer E.
    EXPECT_EQ(Count(block, "\nVERTEX\n  8\nS\n"), 121);
    EXPECT_EQ(Count(block, " 70\n    0\n"), 121 + 1); // each vertex, and the block's own flags
    const std::string entities = Between(out, "ENTITIES", "EOF");
    EXPECT_EQ(Count(entities, "\nPOLYLINE\n"), 2);
    EXPECT_EQ(Count(entities, "\nVERTEX\n"), 121 + 31);
    EXPECT_EQ(Count(entities, "\nARC\n"), 0);
    // Each of the two polyline headers carries flag 8, which marks a 3D polyline in DXF. It is
    // written without padding, unlike the zero flags in the block, so the next check can tell them
    // apart by the spaces.
    EXPECT_EQ(Count(entities, " 70\n8\n"), 2);
    EXPECT_EQ(Count(entities, " 70\n    "), 0); // no vertex flags outside blocks
    // The rotated ellipse starts on its turned x axis: (10, 24); the arc at (0, 4).
    EXPECT_NE(entities.find(" 10\n10.000\n 20\n24.000\n 30\n0.000\n 70\n8\n"), std::string::npos);
    // The start of the x axis is (4, 0) from the centre; turned by 90 degrees it becomes (0, 4).
    // Added to the centre (10, 20) that gives (10, 24), and for the arc around 0,0 it stays (0,
    // 4).
    EXPECT_NE(entities.find(" 10\n0.000\n 20\n4.000\n 30\n0.000\n 70\n8\n"), std::string::npos);
}

TEST_F(MXDxfWriter, TextWithoutItsStyleIsOneHighAndEmptyDataSetGivesEmptySections)
{
    CMXVectorEngine empty;
    const std::string bare = Export(empty);
    EXPECT_NE(bare.find("  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"), std::string::npos);
    EXPECT_NE(bare.find("  2\nLAYER\n 70\n    0\n  0\nENDTAB\n"), std::string::npos);
    EXPECT_NE(bare.find("  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n"), std::string::npos);

    CMXVectorEngine dataSet;
    dxftest::Build(dataSet);
    // The style goes after the text is in: the writer finds none for it.
    auto* text = static_cast<CMXText*>(dataSet.FindSystemLayerById(2)->m_mxEntityList.GetAt(0));
    // The cast above is unchecked, so the type has to be confirmed before a text member is written
    // through the pointer.
    ASSERT_EQ(text->GetType(), MX_ENTITY_TEXT);
    text->m_nTextStyleId = 9;
    const std::string out = Export(dataSet);
    // The fallback height of 1 is printed with six decimals, and the text goes to the STANDARD
    // style.
    EXPECT_NE(out.find(" 40\n1.000000\n 1\nR\n   7\nSTANDARD\n"), std::string::npos);
}

TEST_F(MXDxfWriter, ProgressStepsOnceForEveryEntityOfAWrittenLayer)
{
    CMXVectorEngine dataSet;
    dxftest::Build(dataSet);
    CMXFrameServicesRecorder frame;
    Export(dataSet);
    // The upper bound comes from the next entity id while the steps count entities met, so the two
    // numbers need not agree and the bar may end short of its range. The position is set back to 0
    // when the write is over.
    EXPECT_EQ(frame.m_nUpper, static_cast<int>(dataSet.m_nNextEntityId));
    EXPECT_EQ(frame.m_nStep, 1);
    EXPECT_EQ(frame.m_nStepCount, 11); // the user-style line and the orphan placed symbol too
    EXPECT_EQ(frame.m_nPosition, 0);

    CMXLayerNameTable table;
    WriteFile(Path("names.tbl"), "RIVER;W\n");
    ASSERT_EQ(table.Load(Path("names.tbl")), 1);
    CMXFrameServicesRecorder named;
    Export(dataSet, &table);
    EXPECT_EQ(named.m_nStepCount, 6); // the layers without a name are skipped
}

TEST_F(MXDxfWriter, FailedWriteLeavesThePreviousFileAndGivesFailure)
{
    CMXVectorEngine dataSet;
    dxftest::Build(dataSet);
    // The extra points make the output far larger than the 4096 bytes allowed below, so the write
    // is sure to hit the limit partway.
    for (int i = 0; i < 2000; ++i)
        dataSet.AddEntity(dxftest::MakePoint(0, {static_cast<double>(i), 1, 0}));
    CMXDxfWriter writer;
    writer.m_pVectorEngine = &dataSet;
    EXPECT_EQ(writer.Write(Path("no/such/folder/x.dxf")), MX_RESULT_FAILURE);

    WriteFile(Path("old.dxf"), "previous");
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write call fail with an error that the writer can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard limit again.
    tiny.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const int nResult = writer.Write(Path("old.dxf"));
    // The limit and the signal handler go back before the checks, since they hold for the whole
    // process and would also hit files written by the test runner.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(nResult, MX_RESULT_FAILURE);
    EXPECT_EQ(ReadFile(Path("old.dxf")), "previous");
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string(), "old.dxf"); // no working file left
}

TEST_F(MXDxfWriter, MapFileSetSavesAndExportsThroughTheWriter)
{
    ASSERT_TRUE(MXHasFormatHandler(MXFormatOperation::Write, "DXF"));
    ASSERT_TRUE(MXHasFormatHandler(MXFormatOperation::Export, "dxf"));
    auto* dataSet = new CMXVectorEngine;
    dxftest::Build(*dataSet);
    dataSet->m_pszFilePath = Path("map.dxf");
    CMXMapFileSet set;
    set.Add(dataSet);
    CMXScriptedPrompts prompts;
    // The upper-case extension still finds the handler. An export writes a copy: the data set
    // keeps its own path and stays modified, and only the save clears the flag.
    ASSERT_EQ(set.ExportActive(Path("copy.DXF"), nullptr), MX_RESULT_SUCCESS);
    EXPECT_EQ(dataSet->m_pszFilePath, Path("map.dxf"));
    EXPECT_EQ(dataSet->m_bModified, 1);
    ASSERT_EQ(set.SaveActive(false), MX_RESULT_SUCCESS);
    EXPECT_EQ(dataSet->m_bModified, 0);
    EXPECT_EQ(ReadFile(Path("map.dxf")), ReadFile(Path("copy.DXF")));
    // A save that fails keeps the data set modified.
    dataSet->SetModified();
    dataSet->m_pszFilePath = Path("gone/map.dxf");
    EXPECT_EQ(set.SaveActive(false), MX_RESULT_FAILURE);
    EXPECT_EQ(dataSet->m_bModified, 1);
    // Each write asked only what it leaves out of the map (a batch run goes on).
    ASSERT_EQ(prompts.Shown().size(), 3u);
    for (const MXPromptRequest& shown : prompts.Shown())
        EXPECT_EQ(shown.buttons, MXPromptButtons::OkCancel);
}

// What a DXF file cannot hold is named with how many before anything is written, as the
// DGN export does: lines of user line styles and placements of missing symbols. A
// Cancel writes nothing and is told apart from a failure; a map the file holds whole is
// written without a question.
TEST_F(MXDxfWriter, ExportNamesWhatItLeavesOutBeforeWriting)
{
    CMXVectorEngine dataSet;
    dxftest::Build(dataSet);
    EXPECT_EQ(CMXDxfWriter::ExportLosses(dataSet),
              (std::vector<std::string>{"사용자 선형 객체 1개는 저장되지 않습니다.",
                                        "심볼이 없는 심볼 배치 1개는 저장되지 않습니다."}));
    CMXScriptedPrompts prompts;
    prompts.Push(MXPromptAnswer::Cancel);
    // The scripted Cancel answers the single question, which names the target path and both losses
    // in one text.
    EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Export, "dxf", dataSet, nullptr, Path("out.dxf")),
              MX_RESULT_CANCELLED);
    EXPECT_FALSE(std::filesystem::exists(Path("out.dxf")));
    ASSERT_EQ(prompts.Shown().size(), 1u);
    const std::string& text = prompts.Shown()[0].text;
    EXPECT_NE(text.find(Path("out.dxf")), std::string::npos) << text;
    EXPECT_NE(text.find("사용자 선형 객체 1개"), std::string::npos) << text;
    EXPECT_NE(text.find("심볼이 없는 심볼 배치 1개"), std::string::npos) << text;

    CMXVectorEngine whole;
    CMXUserLayer* group = dxftest::AddGroup(whole, "ROAD", 1);
    CMXSystemLayer* layer = dxftest::AddLayer(whole, *group, "ROAD", 1, true);
    whole.AddEntity(dxftest::MakeLine(layer->m_nLayerId, {{0, 0, 0}, {1, 1, 0}}));
    EXPECT_TRUE(CMXDxfWriter::ExportLosses(whole).empty());
    EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Export, "dxf", whole, nullptr, Path("whole.dxf")),
              MX_RESULT_SUCCESS);
    // Still one: the second export had nothing to leave out and went ahead without asking.
    EXPECT_EQ(prompts.Shown().size(), 1u);
}

// GDAL's own DXF driver reads back what the writer wrote.
TEST_F(MXDxfWriter, GdalReadsEveryLayerEntityCoordinateAndKoreanText)
{
    CMXVectorEngine dataSet;
    dxftest::Build(dataSet);
    // A small text keeps its height (it was once written 0 high).
    auto* small = new CMXTextStyle;
    small->SetFontName("굴림");
    small->m_dHeight = small->m_dWidth = 0.4;
    dataSet.AddTextStyle(small);
    dataSet.AddEntity(dxftest::MakeText(dataSet.FindSystemLayerByName("RIVER")->m_nLayerId, small->m_nTextStyleId,
                                        {8, 9, 0}, "작은 글", 0));
    Export(dataSet);

    // The file says its code page: GDAL reads the Korean names and texts as they are.
    GDALAllRegister();
    // With inlining off, GDAL hands over a placed symbol as one feature with a BlockName instead
    // of the block's own geometry. The option is cleared right after opening, as the block
    // placement test below needs the default.
    CPLSetConfigOption("DXF_INLINE_BLOCKS", "FALSE");
    const char* const drivers[] = {"DXF", nullptr};
    GDALDatasetH source = GDALOpenEx(Path("out.dxf").c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    CPLSetConfigOption("DXF_INLINE_BLOCKS", nullptr);
    ASSERT_NE(source, nullptr);
    OGRLayerH entities = GDALDatasetGetLayerByName(source, "entities");
    ASSERT_NE(entities, nullptr);

    std::map<std::string, int> perLayer;
    std::vector<std::string> texts;
    std::vector<std::string> blocks;
    std::vector<std::vector<double>> firstPoints;
    std::vector<std::string> heights;
    OGR_L_ResetReading(entities);
    // Each feature belongs to the caller and is destroyed at the end of the pass, before the
    // source is closed.
    while (OGRFeatureH feature = OGR_L_GetNextFeature(entities)) {
        const std::string layer = OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "Layer"));
        ++perLayer[layer];
        const std::string text = OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "Text"));
        if (!text.empty()) {
            texts.push_back(text);
            // The label's size in ground units: "s:2.5g".
            const std::string style = OGR_F_GetStyleString(feature) ? OGR_F_GetStyleString(feature) : "";
            const std::size_t at = style.find(",s:");
            // Cuts out what lies between ",s:" and the next 'g', so ",s:2.5g" gives 2.5. A style
            // without a size is kept whole, so the comparison below fails with the style in its
            // message.
            heights.push_back(at == std::string::npos ? style : style.substr(at + 3, style.find('g', at) - at - 3));
        }
        const int nBlock = OGR_F_GetFieldIndex(feature, "BlockName");
        if (nBlock >= 0 && OGR_F_IsFieldSetAndNotNull(feature, nBlock))
            blocks.emplace_back(OGR_F_GetFieldAsString(feature, nBlock));
        if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature); geometry && OGR_G_GetPointCount(geometry) > 0)
            firstPoints.push_back({OGR_G_GetX(geometry, 0), OGR_G_GetY(geometry, 0), OGR_G_GetZ(geometry, 0),
                                   static_cast<double>(OGR_G_GetPointCount(geometry))});
        OGR_F_Destroy(feature);
    }
    GDALClose(source);

    // The sum is 11: the built set has 11 entities, two of them are left out of the file, the hole
    // comes back as a feature of its own, and the small text adds one.
    const std::map<std::string, int> expected = {{"ROAD_A", 2}, {"건물", 4}, {"RIVER", 5}};
    EXPECT_EQ(perLayer, expected);
    EXPECT_EQ(texts, (std::vector<std::string>{"도로 1  길", "R", "작은 글"}));
    EXPECT_EQ(heights, (std::vector<std::string>{"2.5", "2.5", "0.4"}));
    EXPECT_EQ(blocks, (std::vector<std::string>{"my_sym"}));
    ASSERT_GE(firstPoints.size(), 4u);
    EXPECT_EQ(firstPoints[0], (std::vector<double>{1, 2, 3, 1})); // the point
    EXPECT_EQ(firstPoints[1], (std::vector<double>{0, 0, 0, 2})); // the line
    EXPECT_EQ(firstPoints[2], (std::vector<double>{0, 0, 0, 4})); // the outer ring
    EXPECT_EQ(firstPoints[3], (std::vector<double>{2, 1, 0, 4})); // the hole
}

// A symbol drawn around an origin off 0,0 lands where the map shows it, placed plain,
// scaled and turned: the block's base point is the symbol's origin.
TEST_F(MXDxfWriter, GdalPlacesBlocksDrawnAroundAnOriginOffZeroWhereTheMapHasThem)
{
    CMXVectorEngine dataSet;
    CMXUserLayer* group = dxftest::AddGroup(dataSet, "g", 0);
    CMXSystemLayer* layer = dxftest::AddLayer(dataSet, *group, "L", 0, true);
    auto* symbol = new CMXSymbol;
    symbol->SetName("mark");
    // If the base point were left at 0,0, the plain placement would start at (1100, 2200) instead
    // of (1000, 2000).
    symbol->m_vtOrigin = CMXVertex(100, 200, 0);
    symbol->AddEntity(dxftest::MakeLine(0, {{100, 200, 0}, {110, 200, 0}}));
    dataSet.AddSymbol(symbol);
    struct Case
    {
        double dScale;
        int nRotation;
        double dEndX; // the line's far end on the map
        double dEndY;
    };
    // The line is 10 long from the origin. Scaled by 2 it ends 20 to the right, at (1020, 2000);
    // turned by 90 degrees as well, it ends 20 above, at (1000, 2020).
    const Case cases[] = {{1, 0, 1010, 2000}, {2, 0, 1020, 2000}, {2, 90, 1000, 2020}};
    for (const Case& c : cases) {
        auto* insert = new CMXSymbolEntity;
        insert->m_nLayerId = layer->m_nLayerId;
        insert->m_nSymbolId = symbol->m_nSymbolId;
        insert->m_vtInsertion = CMXVertex(1000, 2000, 0);
        insert->m_dScaleX = insert->m_dScaleY = c.dScale;
        insert->m_nRotation = c.nRotation;
        dataSet.AddEntity(insert);
    }
    Export(dataSet);

    GDALAllRegister();
    const char* const drivers[] = {"DXF", nullptr};
    // Blocks are inlined by default, so each placement comes back as its line in map coordinates.
    GDALDatasetH source = GDALOpenEx(Path("out.dxf").c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    ASSERT_NE(source, nullptr);
    OGRLayerH entities = GDALDatasetGetLayer(source, 0);
    std::vector<std::vector<double>> ends;
    OGR_L_ResetReading(entities);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(entities)) {
        if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature); geometry && OGR_G_GetPointCount(geometry) == 2)
            ends.push_back(
                {OGR_G_GetX(geometry, 0), OGR_G_GetY(geometry, 0), OGR_G_GetX(geometry, 1), OGR_G_GetY(geometry, 1)});
        OGR_F_Destroy(feature);
    }
    GDALClose(source);
    // Must be fatal, as the loop uses the same index for both lists and takes the features in the
    // order the placements were added.
    ASSERT_EQ(ends.size(), std::size(cases));
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ends[i][0], 1000, 1e-6);
        EXPECT_NEAR(ends[i][1], 2000, 1e-6);
        EXPECT_NEAR(ends[i][2], cases[i].dEndX, 1e-6);
        EXPECT_NEAR(ends[i][3], cases[i].dEndY, 1e-6);
    }
}

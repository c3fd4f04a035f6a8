// The map-sheet, label and export files against small golden files (CP949, CR LF).
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "Platform/Encoding.h"
#include "Utility/MXMapSheetFiles.h"
#include "Vector/Data/MXCoordinateRule.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"

#include <gtest/gtest.h>

namespace {

const std::string kData = std::string(KARTOVIA_TEST_DATA_DIR) + "/sheets/";

// Binary mode keeps CR LF pairs as stored, so a comparison covers line endings too. A file that
// cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The caller passes the ring already closed, since no vertex is appended here. The polygon is
// returned so that its m_nId can be read after the add.
CMXPolygon* AddRing(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const std::vector<CMXVertex>& ring)
{
    auto* polygon = new CMXPolygon;
    auto list = std::make_unique<CMXVertexList>();
    for (const CMXVertex& v : ring)
        list->AddVertex(v);
    polygon->m_ringList.push_back(std::move(list));
    polygon->m_nLayerId = layer.m_nLayerId;
    static_cast<CMXEntity&>(*polygon).UpdateMBR();
    EXPECT_EQ(dataSet.AddEntity(polygon), MX_RESULT_SUCCESS);
    return polygon;
}

// Five vertices from the lower left corner round to it again: Box(0, 0, 10, 10) gives (0,0),
// (10,0), (10,10), (0,10), (0,0).
std::vector<CMXVertex> Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

CMXTextStyle* AddStyle(CMXVectorEngine& dataSet, const char* name)
{
    auto* style = new CMXTextStyle;
    style->SetStyleName(name);
    style->SetFontName("굴림");
    style->m_dWidth = style->m_dHeight = 1.0;
    dataSet.AddTextStyle(style);
    return style;
}

// Returns nothing because ASSERT_EQ leaves the function with a plain return; AddRing, which
// returns a pointer, uses EXPECT_EQ instead.
void AddText(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const CMXTextStyle& style, const char* text,
             double x, double y)
{
    auto* label = new CMXText;
    label->m_nLayerId = layer.m_nLayerId;
    label->m_nTextStyleId = style.m_nTextStyleId;
    label->SetText(text);
    label->m_vtInsertion = CMXVertex(x, y, 0);
    label->UpdateMBR();
    ASSERT_EQ(dataSet.AddEntity(label), MX_RESULT_SUCCESS);
}

// The cast is unchecked, so each entity on the layer must really be a T. The order is that of the
// layer's list, which lets tests index the result by order of adding.
template <class T> std::vector<T*> EntitiesOf(const CMXSystemLayer& layer)
{
    std::vector<T*> entities;
    for (CMXEntity* entity : layer.m_mxEntityList)
        entities.push_back(static_cast<T*>(entity));
    return entities;
}

class MapSheetFiles : public CTempFolderTest
{
public:
    MapSheetFiles() : CTempFolderTest("sheets_") { m_pGroup = AddGroup(m_dataSet, "g"); }
    CMXSystemLayer* Layer(const char* name) { return AddLayer(m_dataSet, *m_pGroup, name); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    CMXVectorEngine m_dataSet;
    CMXUserLayer* m_pGroup = nullptr;
};

} // namespace

TEST(MapSheetNames, SplitsAtCommasAndParsesDegreesMinutesSeconds)
{
    // A blank after an inner comma stays part of the name and an empty inner piece stays an empty
    // name, while blanks at the two ends and an empty piece after the last comma are dropped.
    // Empty text gives no names.
    const struct
    {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {{"A, B", {"A", " B"}}, {"A,,B", {"A", "", "B"}}, {"  A,B,  ", {"A", "B"}}, {"A,", {"A"}}, {"", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(MXSplitLayerNames(c.text), c.names) << c.text;
    // 30 minutes are 0.5 and 36 seconds 0.01 of a degree, so the text stands for 127.51.
    EXPECT_DOUBLE_EQ(MXParseDmsText("127-30-36"), 127 + 30 / 60.0 + 36 / 3600.0);
    EXPECT_DOUBLE_EQ(MXParseDmsText("37-0-0"), 37.0);
}

TEST_F(MapSheetFiles, PolygonExportMatchesGoldenFile)
{
    CMXSystemLayer* buildings = Layer("bld");
    CMXSystemLayer* linesOnly = Layer("bld2");
    CMXSystemLayer* texts = Layer("txt");
    CMXSystemLayer* firstTexts = Layer("txt2");
    CMXTextStyle* style = AddStyle(m_dataSet, "s");
    AddRing(m_dataSet, *buildings, Box(0, 0, 10, 10));
    auto* line = new CMXLine;
    line->m_nLayerId = buildings->m_nLayerId;
    line->AddVertex(0, 0, 0);
    line->AddVertex(5, 5, 0);
    m_dataSet.AddEntity(line);
    AddRing(m_dataSet, *buildings, Box(20, 0, 30, 10));
    AddRing(m_dataSet, *buildings, {{1000.5, 2000.25, 0}, {1010, 2000.25, 0}, {1010, 2010, 0}, {1000.5, 2000.25, 0}});
    auto* other = new CMXLine(*line);
    other->m_nLayerId = linesOnly->m_nLayerId;
    m_dataSet.AddEntity(other);
    // The text layers are searched in the order named: "가나" of txt2 wins over "second".
    AddText(m_dataSet, *texts, *style, "second", 6, 6);
    // On the triangle's vertical side: x is 1010 and 2005 lies between 2000.25 and 2010.
    AddText(m_dataSet, *texts, *style, "edge", 1010, 2005);
    AddText(m_dataSet, *texts, *style, "outside", 15, 5);
    AddText(m_dataSet, *firstTexts, *style, "가나", 5, 5);

    const std::string out = Path("labels.csv");
    // The layer text splits into "bld", "", "bld2" and " nothing" with its leading blank; the last
    // names no layer made here, and the export must still succeed.
    ASSERT_TRUE(MXExportPolygonLabels(m_dataSet, MXSplitLayerNames("bld,,bld2, nothing"), MXSplitLayerNames("txt2,txt"),
                                      out, 3));
    EXPECT_EQ(ReadBytes(out), ReadBytes(kData + "polygon_labels.csv"));
    EXPECT_FALSE(MXExportPolygonLabels(m_dataSet, {"bld"}, {"txt"}, Path("missing/labels.csv"), 3));
}

TEST_F(MapSheetFiles, HeightCsvAddsSymbolAndTwoTextsPerRecord)
{
    // The file name matters: the layers, symbol and text style made below all begin with its stem,
    // "spot".
    std::filesystem::copy_file(kData + "spot.csv", Path("spot.csv"));
    std::string error;
    // Without its layers, symbol and style the file is refused and nothing is added.
    EXPECT_EQ(MXImportHeightCsv(m_dataSet, Path("spot.csv"), error), -1);
    EXPECT_NE(error.find("[spot]"), std::string::npos);
    CMXSystemLayer* symbols = Layer("spot");
    CMXSystemLayer* codes = Layer("spot_관리코드");
    CMXSystemLayer* heights = Layer("spot_고도");
    CMXTextStyle* style = AddStyle(m_dataSet, "spot");
    // Layers and text style exist now but the symbol does not, which is still enough for a
    // refusal; the count of 0 below covers both attempts.
    EXPECT_EQ(MXImportHeightCsv(m_dataSet, Path("spot.csv"), error), -1);
    EXPECT_EQ(m_dataSet.GetEntityCount(), 0);
    auto* symbol = new CMXSymbol;
    symbol->m_pszName = "spot";
    m_dataSet.AddSymbol(symbol);

    // The result counts records, not entities: three records put one symbol, one code text and one
    // height text each on the three layers.
    ASSERT_EQ(MXImportHeightCsv(m_dataSet, Path("spot.csv"), error), 3) << error;
    const auto placed = EntitiesOf<CMXSymbolEntity>(*symbols);
    const auto codeTexts = EntitiesOf<CMXText>(*codes);
    const auto heightTexts = EntitiesOf<CMXText>(*heights);
    ASSERT_EQ(placed.size(), 3u);
    ASSERT_EQ(codeTexts.size(), 3u);
    ASSERT_EQ(heightTexts.size(), 3u);
    EXPECT_EQ(placed[0]->m_nSymbolId, symbol->m_nSymbolId);
    EXPECT_EQ(placed[0]->m_vtInsertion.x, 100.0);
    EXPECT_EQ(placed[0]->m_vtInsertion.z, 35.25);
    // A district not in the table leaves only the number.
    EXPECT_EQ(codeTexts[0]->m_pszText, "010012");
    EXPECT_EQ(codeTexts[1]->m_pszText, "140007");
    EXPECT_EQ(codeTexts[2]->m_pszText, "0123");
    EXPECT_EQ(codeTexts[0]->GetAlignment(), 72);
    // The code text stands at y = 210 and the height text of the same record at 190, so the two do
    // not share an insertion point.
    EXPECT_EQ(codeTexts[0]->m_vtInsertion.y, 210.0);
    EXPECT_EQ(codeTexts[0]->m_nTextStyleId, style->m_nTextStyleId);
    EXPECT_EQ(heightTexts[0]->m_pszText, "35.25");
    EXPECT_EQ(heightTexts[1]->m_pszText, "40.00");
    EXPECT_EQ(heightTexts[0]->GetAlignment(), 66);
    EXPECT_EQ(heightTexts[0]->m_vtInsertion.y, 190.0);
}

TEST_F(MapSheetFiles, HeightCsvRefusesARecordWithADamagedCoordinateAndReadsOn)
{
    Layer("spot");
    Layer("spot_관리코드");
    Layer("spot_고도");
    AddStyle(m_dataSet, "spot");
    auto* symbol = new CMXSymbol;
    symbol->m_pszName = "spot";
    m_dataSet.AddSymbol(symbol);
    // A letter inside the number, an exponent without digits, the two non-finite words, and a
    // finite number far too large for a coordinate.
    for (const char* bad : {"46x7521.21000", "12e", "nan", "inf", "1e300"}) {
        SCOPED_TRACE(bad);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the import reads it; opening it again replaces the file of the round before.
        std::ofstream(Path("spot.csv"), std::ios::binary)
            << "a,12,100,200,35.25\r\nb,7,110," << bad << ",40\r\nc,3,120,220,41\r\n";
        // The data set is kept from round to round, so the test counts the growth: two good
        // records of three entities each make 6.
        const int nBefore = m_dataSet.GetEntityCount();
        std::string error;
        std::vector<std::string> refused;
        ASSERT_EQ(MXImportHeightCsv(m_dataSet, Path("spot.csv"), error, &refused), 2) << error;
        EXPECT_EQ(m_dataSet.GetEntityCount() - nBefore, 6);
        double value = 0;
        // The expected reason is built by the coordinate rule's own parser and describer, so only
        // the record number, counted from 1, is spelt out here.
        EXPECT_EQ(refused,
                  std::vector<std::string>{"줄 2: " + MXDescribeCoordinateFault(MXParseCoordinate(bad, value), bad)});
    }
}

TEST_F(MapSheetFiles, SheetFramesImportAsClosedRectanglesOrNotAtAll)
{
    CMXSystemLayer* frames = Layer("frame");
    // The import takes no layer argument; the frames are looked for on the active layer set here.
    m_dataSet.m_nActiveLayerId = frames->m_nLayerId;
    std::string error;
    EXPECT_EQ(MXImportSheetFrames(m_dataSet, kData + "frames_bad.txt", error), -1);
    EXPECT_NE(error.find("2번째 줄"), std::string::npos) << error;
    EXPECT_EQ(m_dataSet.GetEntityCount(), 0);

    ASSERT_EQ(MXImportSheetFrames(m_dataSet, kData + "frames.txt", error), 2) << error;
    const auto polygons = EntitiesOf<CMXPolygon>(*frames);
    ASSERT_EQ(polygons.size(), 2u);
    const CMXVertexList* ring = polygons[0]->GetRing(0);
    ASSERT_EQ(ring->GetCount(), 5);
    // One eighth of a degree is 7 minutes 30 seconds. The ring is expected to start at the upper
    // left corner, go right, down and left, and close on its first vertex.
    const double minX = 127.0, maxX = 127.125, minY = 37.5, maxY = 37.625;
    const CMXVertex expected[] = {{minX, maxY, 0}, {maxX, maxY, 0}, {maxX, minY, 0}, {minX, minY, 0}, {minX, maxY, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(ring->m_arrVertex[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(ring->m_arrVertex[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(polygons[0]->m_crLineColor, 0xFF0000u);
    EXPECT_EQ(polygons[0]->m_nLineType, 1);
    EXPECT_TRUE(polygons[0]->IsByLayer());
}

TEST_F(MapSheetFiles, SheetFramesRefuseALineWithADamagedCornerAndReadOn)
{
    CMXSystemLayer* frames = Layer("frame");
    m_dataSet.m_nActiveLayerId = frames->m_nLayerId;
    // Non-finite values, a letter within the minutes, an oversized degree, an empty part between
    // two dashes, and a fourth part.
    for (const char* bad : {"nan-0-0", "127-3x-0", "inf", "1e300-0-0", "127--0", "127-0-0-0"}) {
        SCOPED_TRACE(bad);
        std::ofstream(Path("frames.txt"), std::ios::binary)
            << "a,1,127-0-0,37-30-0,127-7-30,37-37-30\r\nb,2," << bad
            << ",37-30-0,127-15-0,37-37-30\r\nc,3,127-15-0,37-30-0,127-22-30,37-37-30\r\n";
        const int nBefore = m_dataSet.GetEntityCount();
        std::string error;
        std::vector<std::string> refused;
        ASSERT_EQ(MXImportSheetFrames(m_dataSet, Path("frames.txt"), error, &refused), 2) << error;
        EXPECT_EQ(m_dataSet.GetEntityCount() - nBefore, 2);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].rfind("줄 2: ", 0), 0u) << refused[0];
        EXPECT_NE(refused[0].find(bad), std::string::npos) << refused[0];
    }
    double value = 0;
    EXPECT_EQ(MXParseDmsCoordinate("127-30-36", value), MXCoordinateFault::None);
    EXPECT_DOUBLE_EQ(value, 127 + 30 / 60.0 + 36 / 3600.0);
    // Text without dashes is read as plain decimal degrees.
    EXPECT_EQ(MXParseDmsCoordinate("37.5", value), MXCoordinateFault::None);
    EXPECT_DOUBLE_EQ(value, 37.5);
}

TEST_F(MapSheetFiles, SheetFramesExportMatchesGoldenFile)
{
    CMXSystemLayer* frames = Layer("H001");
    const int a = AddRing(m_dataSet, *frames, Box(0, 0, 10, 10))->m_nId;
    const int b = AddRing(m_dataSet, *frames, Box(20, 0, 30, 10))->m_nId;
    AddRing(m_dataSet, *frames, Box(40, 0, 50, 10));
    // The third ring's id is in neither branch, so the lookup answers false for it and the export
    // of three rings is expected to write two.
    const MXSheetCodeLookup codes = [a, b](int nId, std::string& code) {
        if (nId == a)
            code = "nj52-3.tif";
        else if (nId == b)
            code = "358T";
        return nId == a || nId == b;
    };
    std::string error;
    const std::string out = Path("frames.csv");
    ASSERT_EQ(MXExportSheetFrames(m_dataSet, codes, out, error), 2) << error;
    EXPECT_EQ(ReadBytes(out), ReadBytes(kData + "frames_export.csv"));
}

TEST_F(MapSheetFiles, HeritageSymbolsGetTheirNameOnALayerMadeOnce)
{
    CMXSystemLayer* treasures = Layer("보물");
    std::string error;
    // Tried before the text style, the symbol and its placings exist, so there is nothing to label
    // with yet.
    EXPECT_EQ(MXMakeHeritageLabels(m_dataSet, error), -1);
    AddStyle(m_dataSet, "0");
    auto* symbol = new CMXSymbol;
    symbol->m_pszName = "s";
    m_dataSet.AddSymbol(symbol);
    for (double x : {1.0, 2.0}) {
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = treasures->m_nLayerId;
        placed->m_nSymbolId = symbol->m_nSymbolId;
        placed->m_vtInsertion = CMXVertex(x, 3, 0);
        placed->UpdateMBR();
        ASSERT_EQ(m_dataSet.AddEntity(placed), MX_RESULT_SUCCESS);
    }
    EXPECT_EQ(MXMakeHeritageLabels(m_dataSet, error), 2);
    // The second run has to reuse the layer and add its texts again: two runs of two placings
    // leave 4 texts, and index 1 is still the second placing of the first run, at x = 2.
    EXPECT_EQ(MXMakeHeritageLabels(m_dataSet, error), 2);
    CMXSystemLayer* labels = m_dataSet.FindSystemLayerByName("보물_T3");
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->m_crLineColor, 0xFF0000u);
    EXPECT_EQ(labels->m_nUserLayerId, treasures->m_nUserLayerId);
    const auto texts = EntitiesOf<CMXText>(*labels);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1]->m_pszText, "보물");
    EXPECT_EQ(texts[1]->GetAlignment(), 136);
    EXPECT_EQ(texts[1]->m_vtInsertion.x, 2.0);
}

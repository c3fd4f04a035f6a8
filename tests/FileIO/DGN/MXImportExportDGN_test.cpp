// The DGN exchange against GDAL: exports are read back by OGR's DGN driver, imports read
// files made by GDAL's DGN writer.
#include "FileIO/DGN/MXImportExportDGN.h"

#include "../../TempFolderTest.h"
#include "DgnTestFiles.h"
#include "FileIO/DGN/MXDgnPlacement.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#ifdef KARTOVIA_HAVE_DGNLIB

using namespace dgntest;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Where the control block stores the x of the design's global origin (a VAX double).
constexpr std::size_t kGlobalOriginOffset = 1240;

// Adds a user layer and, inside it, a system layer of the same name and colour. The group goes in
// first because its number is read after AddUserLayer and links the two. As in the other helpers,
// the object is handed to the data set and not deleted here; the returned pointer is for further
// changes.
CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, const char* name, std::uint32_t colour)
{
    auto* group = new CMXUserLayer;
    group->SetName(name);
    group->m_crLineColor = colour;
    dataSet.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group->m_nLayerId;
    layer->SetName(name);
    layer->m_crLineColor = colour;
    dataSet.AddSystemLayer(layer);
    return layer;
}

CMXLine* AddLine(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, int nCount, double dY = 0.0)
{
    auto* line = new CMXLine;
    line->m_nLayerId = layer.m_nLayerId;
    // A zigzag along x: the steps are 10 long and y swings between dY and dY + 5. A line of 250
    // vertices therefore ends at x = 2490.
    for (int i = 0; i < nCount; ++i)
        line->AddVertex(i * 10.0, dY + (i % 2) * 5.0, 0.0);
    dataSet.AddEntity(line);
    return line;
}

short AddStyle(CMXVectorEngine& dataSet, double dWidth, double dHeight)
{
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->m_dWidth = dWidth;
    style->m_dHeight = dHeight;
    dataSet.AddTextStyle(style);
    // The number is read after the style was added, and it is what AddText expects.
    return style->m_nTextStyleId;
}

// The insertion point has a fixed y of 50, so texts are told apart by dX. The alignment byte
// combines a horizontal and a vertical bit; the justification test lists the nine combinations.
CMXText* AddText(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, short nStyle, const char* text,
                 std::uint8_t byAlignment, double dX)
{
    auto* entity = new CMXText;
    entity->m_nLayerId = layer.m_nLayerId;
    entity->m_nTextStyleId = nStyle;
    entity->SetText(text);
    entity->SetAlignment(byAlignment);
    entity->m_vtInsertion.Set(dX, 50.0, 0.0);
    dataSet.AddEntity(entity);
    return entity;
}

// A polygon of one ring, the triangle (0, 0), (10, 0), (10, 10).
void AddTriangle(CMXVectorEngine& dataSet, const CMXSystemLayer& layer)
{
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = layer.m_nLayerId;
    // The ring repeats its first vertex at the end, so a triangle has four vertices. Its area is
    // 10 * 10 / 2 = 50.
    auto ring = std::make_unique<CMXVertexList>();
    for (const CMXVertex& v : {CMXVertex(0, 0, 0), CMXVertex(10, 0, 0), CMXVertex(10, 10, 0), CMXVertex(0, 0, 0)})
        ring->AddVertex(v);
    polygon->m_ringList.push_back(std::move(ring));
    dataSet.AddEntity(polygon);
}

// Angles are whole degrees and the arc runs counter-clockwise from start to end, so a start above
// the end, such as 350 to 10, passes through zero.
CMXArc* AddArc(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, double dRadius, int nStart, int nEnd,
               const CMXVertex& centre)
{
    auto* arc = new CMXArc;
    arc->m_nLayerId = layer.m_nLayerId;
    arc->m_dRadiusX = arc->m_dRadiusY = dRadius;
    arc->m_nStartAngle = nStart;
    arc->m_nEndAngle = nEnd;
    arc->m_vtCentre = centre;
    dataSet.AddEntity(arc);
    return arc;
}

CMXCircle* AddCircle(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, double dRadius, const CMXVertex& centre)
{
    auto* circle = new CMXCircle;
    circle->m_nLayerId = layer.m_nLayerId;
    circle->m_dRadius = dRadius;
    circle->m_vtCentre = centre;
    dataSet.AddEntity(circle);
    return circle;
}

// A symbol of one two-point line, placed once on the layer.
CMXSymbolEntity* AddPlacedLine(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const char* name,
                               const CMXVertex& end, const CMXVertex& insertion)
{
    auto* symbol = new CMXSymbol;
    symbol->SetName(name);
    symbol->m_vtOrigin.Set(0.0, 0.0, 0.0);
    auto* component = new CMXLine;
    component->AddVertex(0, 0, 0);
    component->AddVertex(end.x, end.y, end.z);
    symbol->AddEntity(component);
    dataSet.AddSymbol(symbol);
    // The placement refers to the symbol by number, which is read after AddSymbol, so the symbol
    // has to be added first. A caller may still set rotation and scale on the returned placement,
    // as long as it does so before the export.
    auto* placed = new CMXSymbolEntity;
    placed->m_nLayerId = layer.m_nLayerId;
    placed->m_nSymbolId = symbol->m_nSymbolId;
    placed->m_vtInsertion = insertion;
    dataSet.AddEntity(placed);
    return placed;
}

std::map<int, int> CountByType(const std::vector<OgrFeature>& features)
{
    std::map<int, int> counts;
    for (const OgrFeature& feature : features)
        ++counts[feature.nType];
    return counts;
}

// Runs an export or import through a new exchange object each time and keeps its messages for the
// test to look at. Import stores the error but not the notices, so m_notices still belongs to the
// last Export; a test that needs import notices has to use an exchange of its own.
class DgnExchangeTest : public CTempFolderTest
{
protected:
    DgnExchangeTest() : CTempFolderTest("kartovia_dgn_") {}

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    int Export(CMXVectorEngine& dataSet, const std::string& path, const char* seed = kSeed2D,
               const std::string& table = std::string())
    {
        CMXImportExportDGN exchange;
        exchange.m_pVectorEngine = &dataSet;
        const int nResult = exchange.Export(path, seed, table);
        m_notices = exchange.m_arrNotice;
        m_error = exchange.m_strError;
        return nResult;
    }

    int Import(CMXVectorEngine& dataSet, const std::string& path)
    {
        CMXImportExportDGN exchange;
        exchange.m_pVectorEngine = &dataSet;
        const int nResult = exchange.Import(path, std::string());
        m_error = exchange.m_strError;
        return nResult;
    }

    std::vector<std::string> m_notices;
    std::string m_error;
};

// Goes through user layers, their system layers and the entities in them, so the result is ordered
// by layer first and not by position in the file. The type is compared exactly, which is what lets
// callers use a static_cast on the results.
std::vector<CMXEntity*> Entities(CMXVectorEngine& dataSet, int nType)
{
    std::vector<CMXEntity*> found;
    for (CMXUserLayer* user : dataSet.m_mxUserLayerList)
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                if (entity->GetType() == nType)
                    found.push_back(entity);
    return found;
}

TEST_F(DgnExchangeTest, ExportCutsLinesIntoPiecesOf101VerticesOnBothSeeds)
{
    for (const char* seed : {kSeed2D, kSeed3D}) {
        CMXVectorEngine dataSet;
        CMXSystemLayer* layer = AddLayer(dataSet, "ROAD", 255);
        // Three lengths for three outcomes: 250 vertices need several pieces, 101 are the most
        // that fit one line string, and 2 become a plain line element.
        AddLine(dataSet, *layer, 250);
        AddLine(dataSet, *layer, 101, 1000.0);
        AddLine(dataSet, *layer, 2, 2000.0);
        AddTriangle(dataSet, *layer);

        // Both seeds write to the same path, so the second round also exports over an existing
        // file.
        const std::string path = Path("chunks.dgn");
        ASSERT_EQ(Export(dataSet, path, seed), MX_RESULT_SUCCESS) << seed << m_error;
        const std::vector<OgrFeature> features = ReadWithOgr(path);
        // OGR gathers a complex chain into one feature; the pieces themselves are
        // counted by GDAL's reader below.
        std::map<int, int> counts = CountByType(features);
        EXPECT_EQ(counts[DGNT_COMPLEX_CHAIN_HEADER], 1) << seed;
        EXPECT_EQ(counts[DGNT_LINE_STRING], 2) << seed; // the 101-vertex line and the ring
        EXPECT_EQ(counts[DGNT_LINE], 1) << seed;
        // Reading with [] adds a zero for a type that did not occur, which is why the map is not
        // const.
        EXPECT_EQ(counts[DGNT_SHAPE], 0) << seed;
        for (const OgrFeature& feature : features) {
            if (feature.nType == DGNT_COMPLEX_CHAIN_HEADER) {
                // The pieces hold 252 vertices together; ReadWithOgr drops the two repeated
                // joints, which leaves the 250 of the source.
                ASSERT_EQ(feature.points.size(), 250u);
                EXPECT_DOUBLE_EQ(feature.points.back().x, 2490.0);
            }
            // The seed decides whether the file is 2D or 3D, although the source has z = 0 in both
            // rounds.
            EXPECT_EQ(feature.nDimension, seed == kSeed3D ? 3 : 2);
        }

        std::vector<int> pieceSizes;
        DGNHandle hDGN = DGNOpen(path.c_str(), 0);
        ASSERT_NE(hDGN, nullptr);
        while (DGNElemCore* element = DGNReadElement(hDGN)) {
            // The complex flag marks elements that belong to a header. It leaves out the line
            // string of 101 vertices and the ring, which stand alone, and the second condition
            // leaves out elements without vertices of their own.
            if (element->complex && element->stype == DGNST_MULTIPOINT)
                pieceSizes.push_back(reinterpret_cast<DGNElemMultiPoint*>(element)->num_vertices);
            DGNFreeElement(hDGN, element);
        }
        DGNClose(hDGN);
        // A piece starts with the last vertex of the one before: 101 + 101 + 50 = 252, less two
        // joints, is 250.
        EXPECT_EQ(pieceSizes, (std::vector<int>{101, 101, 50})) << seed;
    }
}

TEST_F(DgnExchangeTest, ExportSymbologyFromLayersOrLevelTableWithLevelsMovedInto1To63)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* first = AddLayer(dataSet, "FIRST", 0x0000FF);   // number 0: red, index 3 of the default table
    CMXSystemLayer* second = AddLayer(dataSet, "SECOND", 0x123456); // in no default colour
    // Width and type are set on the first line alone. They come out as weight 4 and style 2 when
    // no level table is given.
    CMXLine* line = AddLine(dataSet, *first, 2);
    line->m_nLineWidth = 4;
    line->m_nLineType = 2;
    AddLine(dataSet, *second, 2, 100.0);

    const std::string path = Path("symbology.dgn");
    ASSERT_EQ(Export(dataSet, path), MX_RESULT_SUCCESS) << m_error;
    std::vector<OgrFeature> features = ReadWithOgr(path);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].nLevel, 2); // layer number 0 is no DGN level: the lowest free one
    EXPECT_EQ(features[0].nColor, 3);
    EXPECT_EQ(features[0].nWeight, 4);
    EXPECT_EQ(features[0].nStyle, 2);
    // SECOND keeps its own number 1 as its level, which is why the lowest free level for FIRST is
    // 2 here. In the export with a table SECOND's row claims 12, so level 1 is free and FIRST gets
    // that one.
    EXPECT_EQ(features[1].nLevel, second->m_nLayerId);
    // A colour that has no entry in the default table goes out as index 0.
    EXPECT_EQ(features[1].nColor, 0);
    // One notice for the one layer that was moved; SECOND kept its number and is not mentioned.
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NE(m_notices[0].find("FIRST"), std::string::npos);

    const std::string table = Path("levels.tbl");
    // The columns are name, level, style, weight and colour. A number in a row wins over the
    // entity's own value: FIRST's line goes out with style 5 and weight 9 instead of its type 2
    // and width 4.
    WriteFile(table, "FIRST;70;5;9;*\nSECOND;12;*;3;44\n");
    ASSERT_EQ(Export(dataSet, path, kSeed2D, table), MX_RESULT_SUCCESS) << m_error;
    features = ReadWithOgr(path);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].nLevel, 1); // 70 is no DGN level: the lowest free one
    EXPECT_EQ(features[0].nStyle, 5);
    EXPECT_EQ(features[0].nWeight, 9);
    EXPECT_EQ(features[0].nColor, 3); // '*': the layer's own colour
    EXPECT_EQ(features[1].nLevel, 12);
    EXPECT_EQ(features[1].nStyle, 0);
    EXPECT_EQ(features[1].nWeight, 3);
    EXPECT_EQ(features[1].nColor, 44);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NE(m_notices[0].find("70"), std::string::npos);
}

TEST_F(DgnExchangeTest, ExportArcSweepsCounterClockwiseThroughZero)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, "ARCS", 255);
    // The arc covers 20 degrees, from 350 through 0 to 10. Taking end minus start as it stands
    // would give -340 and draw the other side of the circle.
    AddArc(dataSet, *layer, 100.0, 350, 10, {1000.0, 1000.0, 0.0});
    AddCircle(dataSet, *layer, 20.0, {500.0, 500.0, 0.0});

    const std::string path = Path("arcs.dgn");
    ASSERT_EQ(Export(dataSet, path), MX_RESULT_SUCCESS) << m_error;
    const std::vector<OgrFeature> features = ReadWithOgr(path);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].nType, DGNT_ARC);
    // The stroked arc stays within 10 degrees of the x axis, right of the centre.
    ASSERT_GT(features[0].points.size(), 2u);
    for (const CMXVertex& point : features[0].points) {
        // The bound leaves one degree of slack: 100 * cos(11°) is about 98.16, while the arc's own
        // ends lie at 100 * cos(10°), about 98.48. A sweep the long way round would have points
        // left of the centre.
        EXPECT_GT(point.x, 1000.0 + 100.0 * std::cos(11.0 * kPi / 180.0));
        EXPECT_NEAR(std::hypot(point.x - 1000.0, point.y - 1000.0), 100.0, 1e-3);
    }
    // A circle has no element type of its own in the file; it goes out as an ellipse.
    EXPECT_EQ(features[1].nType, DGNT_ELLIPSE);
}

TEST_F(DgnExchangeTest, ExportTextsWithStringSizeAndJustification)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, "TEXT", 255);
    const short nStyle = AddStyle(dataSet, 3.0, 6.0);
    struct Case
    {
        std::uint8_t byAlignment;
        int nJustification;
    };
    // In the high half of the byte 8 is left, 4 centre and 2 right; in the low half 2 is top, 4
    // centre and 8 bottom. DGN numbers the same places 0 to 2 for left, 6 to 8 for centre and 12
    // to 14 for right, from top to bottom.
    const Case cases[] = {{0x82, 0}, {0x84, 1},  {0x88, 2},  {0x42, 6}, {0x44, 7},
                          {0x48, 8}, {0x22, 12}, {0x24, 13}, {0x28, 14}};
    // Raised by 100 inside the call below, so the cases stand at x = 100, 200 and so on up to 900,
    // and a text can be matched to its case by position.
    double dX = 0.0;
    for (const Case& c : cases)
        AddText(dataSet, *layer, nStyle, "ROAD 1", c.byAlignment, dX += 100.0);
    // Added last, so the loops over the cases do not reach it and the totals are the number of
    // cases plus one.
    AddText(dataSet, *layer, nStyle, "도로", 0x88, 2000.0);

    const std::string path = Path("texts.dgn");
    ASSERT_EQ(Export(dataSet, path), MX_RESULT_SUCCESS) << m_error;
    const std::vector<OgrFeature> features = ReadWithOgr(path);
    ASSERT_EQ(features.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(features[i].nType, DGNT_TEXT);
        EXPECT_EQ(features[i].text, "ROAD 1");
        // The label's size is the style's height of 6 in ground units; the width of 3 does not
        // show up in it.
        EXPECT_NE(features[i].styleString.find("s:6g"), std::string::npos) << features[i].styleString;
        ASSERT_EQ(features[i].points.size(), 1u);
        EXPECT_NEAR(features[i].points[0].x, 100.0 * (i + 1), 1e-6);
    }
    // OGR's label keeps no justification; GDAL's DGN reader gives it.
    std::vector<int> justifications;
    DGNHandle hDGN = DGNOpen(path.c_str(), 0);
    ASSERT_NE(hDGN, nullptr);
    // GDAL allocates each element it reads, so the loop has to free it, including the kinds it
    // does not look at. The texts come in the order in which they were exported.
    while (DGNElemCore* element = DGNReadElement(hDGN)) {
        if (element->stype == DGNST_TEXT)
            justifications.push_back(reinterpret_cast<DGNElemText*>(element)->justification);
        DGNFreeElement(hDGN, element);
    }
    DGNClose(hDGN);
    ASSERT_EQ(justifications.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(justifications[i], cases[i].nJustification);

    // Read back by the exchange: the Korean text comes back whole.
    CMXVectorEngine again;
    ASSERT_EQ(Import(again, path), MX_RESULT_SUCCESS);
    std::vector<CMXEntity*> texts = Entities(again, MX_ENTITY_TEXT);
    ASSERT_EQ(texts.size(), std::size(cases) + 1);
    // The texts share a layer and keep the file's order, so the Korean one is still the last.
    EXPECT_EQ(static_cast<CMXText*>(texts.back())->m_pszText, "도로");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(static_cast<CMXText*>(texts[i])->GetAlignment(), cases[i].byAlignment);
}

TEST_F(DgnExchangeTest, ImportBuildsLayersLinesArcsAndTextStyles)
{
    const std::string path = Path("elements.dgn");
    {
        // The writer lives in its own block: its destructor closes the file, and the import below
        // needs the finished file.
        CDgnFixtureWriter writer(path);
        ASSERT_TRUE(writer.IsOpen());
        writer.Write(writer.MultiPoint(DGNT_LINE, {{0, 0, 0}, {10, 0, 0}}, 5, 3));
        // This shape repeats its first vertex at the end and the next one does not; both have to
        // arrive as the same closed ring.
        writer.Write(writer.MultiPoint(DGNT_SHAPE, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, 5));
        writer.Write(writer.MultiPoint(DGNT_SHAPE, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 5));
        writer.Chain({writer.MultiPoint(DGNT_LINE_STRING, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 6),
                      writer.MultiPoint(DGNT_LINE_STRING, {{2, 0, 0}, {3, 1, 0}}, 6)},
                     6);
        writer.Write(writer.Arc(DGNT_ELLIPSE, 100, 100, 20, 10, 0, 360, 30, 7));
        writer.Write(writer.Arc(DGNT_ARC, 100, 100, 20, 20, 30, 90, 0, 7));
        // Starts at 350 and turns clockwise by 340, so it ends at 350 - 340 = 10. The import has
        // counter-clockwise arcs, so the same curve is expected back with its ends swapped, as 10
        // to 350.
        writer.Write(writer.Arc(DGNT_ARC, 100, 100, 20, 20, 350, -340, 0, 7));
        writer.Write(writer.Text("A", 2, 0.4, 2.7, 15, 50, 60, 8));
    }
    CMXVectorEngine dataSet;
    ASSERT_EQ(Import(dataSet, path), MX_RESULT_SUCCESS) << m_error;

    CMXSystemLayer* level5 = dataSet.FindSystemLayerByName("LEVEL_5");
    ASSERT_NE(level5, nullptr);
    // The colour value has red in its low byte. The line, first on the level, has index 3 while
    // the two shapes after it have index 0, so later elements must not change the layer's colour.
    EXPECT_EQ(level5->m_crLineColor, 0x0000FFu); // index 3, red in the default table
    ASSERT_NE(dataSet.FindUserLayerByName("LEVEL_5"), nullptr);
    ASSERT_EQ(level5->m_mxEntityList.GetCount(), 3);
    EXPECT_EQ(level5->m_mxEntityList.GetAt(0)->GetType(), MX_ENTITY_LINE);
    // Shapes are areas: polygons, the open one closed.
    for (int i = 1; i <= 2; ++i) {
        auto* shape = dynamic_cast<CMXPolygon*>(level5->m_mxEntityList.GetAt(i));
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->GetRingCount(), 1);
        // Four vertices for both: the first shape came closed, and the second had three and gets
        // its closing one.
        EXPECT_EQ(shape->GetRing(0)->GetCount(), 4);
        EXPECT_NEAR(shape->m_dArea, 50.0, 1e-6);
    }

    CMXSystemLayer* level6 = dataSet.FindSystemLayerByName("LEVEL_6");
    ASSERT_NE(level6, nullptr);
    ASSERT_EQ(level6->m_mxEntityList.GetCount(), 1);
    auto* chain = static_cast<CMXLine*>(level6->m_mxEntityList.GetAt(0));
    // Pieces of 3 and 2 vertices meet at (2, 0), which leaves 3 + 2 - 1 = 4.
    EXPECT_EQ(chain->m_mxVertices.GetCount(), 4); // the shared joint once
    // The layer's extent is already right after the import; the test does not ask for a
    // recalculation.
    EXPECT_DOUBLE_EQ(level6->m_mxMBR.m_vtMax.x, 3.0);

    std::vector<CMXEntity*> ellipses = Entities(dataSet, MX_ENTITY_ELLIPSE);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(static_cast<CMXEllipse*>(ellipses[0])->m_nRotation, 30);
    EXPECT_NEAR(static_cast<CMXEllipse*>(ellipses[0])->m_dRadiusX, 20.0, 1e-6);
    std::vector<CMXEntity*> arcs = Entities(dataSet, MX_ENTITY_ARC);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(static_cast<CMXArc*>(arcs[0])->m_nStartAngle, 30);
    // The end is start plus sweep: 30 + 90 = 120.
    EXPECT_EQ(static_cast<CMXArc*>(arcs[0])->m_nEndAngle, 120);
    EXPECT_EQ(static_cast<CMXArc*>(arcs[1])->m_nStartAngle, 10);
    EXPECT_EQ(static_cast<CMXArc*>(arcs[1])->m_nEndAngle, 350);

    std::vector<CMXEntity*> texts = Entities(dataSet, MX_ENTITY_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    auto* text = static_cast<CMXText*>(texts[0]);
    const CMXTextStyle* style = dataSet.FindTextStyleById(text->m_nTextStyleId);
    ASSERT_NE(style, nullptr);
    // The sizes as stored, not cut to whole numbers.
    EXPECT_EQ(style->m_pszFontName, "굴림");
    // Compared for equality, not nearness: the import has to arrive at the very double 0.4
    // although the file stores sizes in steps.
    EXPECT_EQ(style->m_dWidth, 0.4);
    EXPECT_EQ(style->m_dHeight, 2.7);
    EXPECT_EQ(text->m_nAngle, 15);
    // Justification 2 is left bottom, so this is the export's mapping read backwards.
    EXPECT_EQ(text->GetAlignment(), 0x88);
}

TEST_F(DgnExchangeTest, ImportCellsPlacedThreeTimesAndRotatedMatchOgr)
{
    const std::string path = Path("cells.dgn");
    const DGNPoint origins[] = {{100, 100, 0}, {200, 100, 0}, {300, 100, 0}};
    {
        CDgnFixtureWriter writer(path);
        ASSERT_TRUE(writer.IsOpen());
        for (const DGNPoint& o : origins)
            writer.Cell("TREE",
                        {writer.MultiPoint(DGNT_LINE_STRING, {{o.x, o.y, 0}, {o.x + 4, o.y, 0}, {o.x + 4, o.y + 2, 0}}),
                         writer.Arc(DGNT_ELLIPSE, o.x, o.y, 1, 1, 0, 360, 0)},
                        {o.x, o.y, 0}, 1.0, 1.0, 0.0);
        // A rotated, scaled cell: its components are stored as drawn.
        const double c = std::cos(30.0 * kPi / 180.0), s = std::sin(30.0 * kPi / 180.0);
        // Scales by 2, turns by 30 degrees and moves to (500, 500). The point (5, 0) becomes about
        // (508.66, 505).
        auto placed = [&](double x, double y) {
            return DGNPoint{500 + 2 * (x * c - y * s), 500 + 2 * (x * s + y * c), 0};
        };
        writer.Cell("POLE", {writer.MultiPoint(DGNT_LINE_STRING, {placed(0, 0), placed(5, 0), placed(5, 1)})},
                    {500, 500, 0}, 2.0, 2.0, 30.0);
    }
    CMXVectorEngine dataSet;
    ASSERT_EQ(Import(dataSet, path), MX_RESULT_SUCCESS) << m_error;

    std::string treeName = "TREE";
    CMXSymbol* tree = dataSet.FindSymbolByName(treeName);
    ASSERT_NE(tree, nullptr);
    // The name is stored in lower case, and the lookup with capitals finds it all the same.
    EXPECT_EQ(tree->m_pszName, "tree");
    EXPECT_EQ(tree->m_mxEntityList.GetCount(), 2); // the first placement's components only
    auto* treeLine = static_cast<CMXLine*>(tree->m_mxEntityList.GetAt(0));
    ASSERT_EQ(treeLine->m_mxVertices.GetCount(), 3);
    // The drawing is kept relative to the cell's origin: the file has (104, 102) for the cell at
    // (100, 100), which gives (4, 2).
    EXPECT_NEAR(treeLine->m_mxVertices.m_arrVertex[2].x, 4.0, 1e-6);
    EXPECT_NEAR(treeLine->m_mxVertices.m_arrVertex[2].y, 2.0, 1e-6);
    // Placements go on a layer named after the cell and not after the level number.
    CMXSystemLayer* treeLayer = dataSet.FindSystemLayerByName("LEVEL_TREE");
    ASSERT_NE(treeLayer, nullptr);
    ASSERT_EQ(treeLayer->m_mxEntityList.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* symbol = static_cast<CMXSymbolEntity*>(treeLayer->m_mxEntityList.GetAt(i));
        EXPECT_EQ(symbol->m_nSymbolId, tree->m_nSymbolId);
        EXPECT_NEAR(symbol->m_vtInsertion.x, origins[i].x, 1e-6);
    }
    // The extent has to cover the placed drawing and not just the insertion points: the last tree
    // stands at x = 300 and its line reaches 4 further.
    EXPECT_GE(treeLayer->m_mxMBR.m_vtMax.x, 304.0 - 1e-6);

    // The rotated cell: placing the symbol's drawing by the placed symbol gives back
    // what OGR reads of the components.
    std::string poleName = "POLE";
    CMXSymbol* pole = dataSet.FindSymbolByName(poleName);
    ASSERT_NE(pole, nullptr);
    std::vector<CMXEntity*> placedSymbols = Entities(dataSet, MX_ENTITY_SYMBOL);
    // Three trees and the pole. Trees and pole are on layers of their own, and the pole's comes
    // last, so back() is the pole.
    ASSERT_EQ(placedSymbols.size(), 4u);
    auto* placedPole = static_cast<CMXSymbolEntity*>(placedSymbols.back());
    EXPECT_EQ(placedPole->m_nRotation, 30);
    EXPECT_NEAR(placedPole->m_dScaleX, 2.0, 1e-4); // the file's matrix is that precise
    auto* poleLine = static_cast<CMXLine*>(pole->m_mxEntityList.GetAt(0));
    ASSERT_NE(poleLine, nullptr);
    ASSERT_EQ(poleLine->m_mxVertices.GetCount(), 3);
    // GDAL's 2D seed file resolves 1/120 of a unit: the stored components are that close.
    EXPECT_NEAR(poleLine->m_mxVertices.m_arrVertex[1].x, 5.0, 1e-2);
    EXPECT_NEAR(poleLine->m_mxVertices.m_arrVertex[1].y, 0.0, 1e-2);

    // Carries over what the import stored for the placement, so that Place can be run on the
    // symbol's drawing and compared with the coordinates in the file.
    MXDgnPlacement placement;
    placement.insertion = placedPole->m_vtInsertion;
    placement.dScaleX = placedPole->m_dScaleX;
    placement.dScaleY = placedPole->m_dScaleY;
    placement.nRotation = placedPole->m_nRotation;
    const std::vector<OgrFeature> features = ReadWithOgr(path);
    const OgrFeature* oracle = nullptr;
    // The trees' lines begin at x = 100, 200 and 300, so a start beyond 400 picks out the pole's
    // line.
    for (const OgrFeature& feature : features)
        if (feature.nType == DGNT_LINE_STRING && !feature.points.empty() && feature.points[0].x > 400)
            oracle = &feature;
    ASSERT_NE(oracle, nullptr);
    ASSERT_EQ(oracle->points.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The tolerance is far tighter than the one for the drawing above. The import got the
        // drawing by undoing the placement on the file's rounded coordinates, so placing it again
        // returns those coordinates and the rounding cancels out.
        const CMXVertex placedVertex = placement.Place(poleLine->m_mxVertices.m_arrVertex[i]);
        EXPECT_NEAR(placedVertex.x, oracle->points[i].x, 1e-6);
        EXPECT_NEAR(placedVertex.y, oracle->points[i].y, 1e-6);
    }
}

TEST_F(DgnExchangeTest, ExportThenImportKeepsTheGeometryAndPlacesRotatedSymbols)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, "MAP", 0x00FF00);
    AddLine(dataSet, *layer, 250);
    auto* ellipse = new CMXEllipse;
    ellipse->m_nLayerId = layer->m_nLayerId;
    ellipse->m_dRadiusX = 30.0;
    ellipse->m_dRadiusY = 10.0;
    ellipse->m_nRotation = 20;
    ellipse->m_vtCentre.Set(700.0, 700.0, 0.0);
    dataSet.AddEntity(ellipse);
    // The symbol's line runs from (0, 0) to (10, 0). Turned by 90 degrees, scaled by 3 and moved
    // to (1000, 1000), its end lies at (1000, 1030), which is what the file has to contain.
    CMXSymbolEntity* placed = AddPlacedLine(dataSet, *layer, "mark", {10, 0, 0}, {1000.0, 1000.0, 0.0});
    placed->m_nRotation = 90;
    placed->m_dScaleX = placed->m_dScaleY = 3.0;

    const std::string path = Path("round.dgn");
    ASSERT_EQ(Export(dataSet, path), MX_RESULT_SUCCESS) << m_error;
    // The cell's component is drawn turned and scaled in the file.
    bool bFoundComponent = false;
    for (const OgrFeature& feature : ReadWithOgr(path)) {
        // This type and size fit the cell's component alone, since the line of 250 vertices
        // arrives as a complex chain.
        if (feature.nType == DGNT_LINE && feature.points.size() == 2) {
            bFoundComponent = true;
            EXPECT_NEAR(feature.points[1].x, 1000.0, 1e-6);
            EXPECT_NEAR(feature.points[1].y, 1030.0, 1e-6);
        }
    }
    EXPECT_TRUE(bFoundComponent);

    CMXVectorEngine again;
    ASSERT_EQ(Import(again, path), MX_RESULT_SUCCESS) << m_error;
    std::vector<CMXEntity*> lines = Entities(again, MX_ENTITY_LINE);
    // The chain comes back as one line, and the cell's component is not counted because it belongs
    // to the symbol and not to a layer.
    ASSERT_EQ(lines.size(), 1u);
    const CMXVertexList& read = static_cast<CMXLine*>(lines[0])->m_mxVertices;
    const CMXVertexList& written = static_cast<CMXLine*>(layer->m_mxEntityList.GetAt(0))->m_mxVertices;
    ASSERT_EQ(read.GetCount(), written.GetCount());
    for (int i = 0; i < read.GetCount(); ++i) {
        EXPECT_NEAR(read.m_arrVertex[i].x, written.m_arrVertex[i].x, 1e-6);
        EXPECT_NEAR(read.m_arrVertex[i].y, written.m_arrVertex[i].y, 1e-6);
    }
    std::vector<CMXEntity*> ellipses = Entities(again, MX_ENTITY_ELLIPSE);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(static_cast<CMXEllipse*>(ellipses[0])->m_nRotation, 20);
    EXPECT_NEAR(static_cast<CMXEllipse*>(ellipses[0])->m_dRadiusY, 10.0, 1e-6);
    std::vector<CMXEntity*> symbols = Entities(again, MX_ENTITY_SYMBOL);
    ASSERT_EQ(symbols.size(), 1u);
    auto* readPlaced = static_cast<CMXSymbolEntity*>(symbols[0]);
    EXPECT_EQ(readPlaced->m_nRotation, 90);
    EXPECT_NEAR(readPlaced->m_dScaleX, 3.0, 1e-4);
    std::string markName = "MARK";
    CMXSymbol* mark = again.FindSymbolByName(markName);
    ASSERT_NE(mark, nullptr);
    auto* readComponent = static_cast<CMXLine*>(mark->m_mxEntityList.GetAt(0));
    ASSERT_EQ(readComponent->m_mxVertices.GetCount(), 2);
    // The placement is undone here: (0, 30) from the insertion point, turned back by 90 degrees
    // and divided by 3, is (10, 0) again. The scale read from the file is not exact, hence the
    // wider tolerance.
    EXPECT_NEAR(readComponent->m_mxVertices.m_arrVertex[1].x, 10.0, 1e-3);
    EXPECT_NEAR(readComponent->m_mxVertices.m_arrVertex[1].y, 0.0, 1e-3);
}

// A symbol known by name only (a ZRM map's symbol that the seed does not define) has no
// drawing to make a cell of: each placement goes out as a point does, at its insertion
// point, and the export's question names how many.
TEST_F(DgnExchangeTest, PlacementsOfSymbolsKnownByNameOnlyGoOutAsPointsAndAreNamedFirst)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, "MAP", 0x00FF00);
    // The symbol gets a name and no entities, which is the state under test.
    auto* tree = new CMXSymbol;
    tree->SetName("TREE");
    dataSet.AddSymbol(tree);
    auto* placed = new CMXSymbolEntity;
    placed->m_nLayerId = layer->m_nLayerId;
    placed->m_nSymbolId = tree->m_nSymbolId;
    placed->m_vtInsertion = CMXVertex(500.0, 600.0, 0.0);
    ASSERT_EQ(dataSet.AddEntity(placed), MX_RESULT_SUCCESS);
    // The losses are worked out from the data set alone, before a file is written. The text says
    // that one placement of a symbol without a drawing is saved as a point.
    EXPECT_EQ(CMXImportExportDGN::ExportLosses(dataSet),
              (std::vector<std::string>{"모양이 없는(이름만 있는) 기호의 배치 1개는 점으로 저장됩니다."}));

    const std::string path = Path("named.dgn");
    ASSERT_EQ(Export(dataSet, path), MX_RESULT_SUCCESS) << m_error;
    const std::vector<OgrFeature> features = ReadWithOgr(path);
    ASSERT_EQ(features.size(), 1u);
    ASSERT_FALSE(features[0].points.empty());
    // A point goes out as a line whose ends coincide, so whatever vertices the feature has must
    // lie at the insertion point.
    for (const CMXVertex& point : features[0].points) {
        EXPECT_NEAR(point.x, 500.0, 1e-6);
        EXPECT_NEAR(point.y, 600.0, 1e-6);
    }
}

TEST_F(DgnExchangeTest, MalformedFileOrMissingSeedFailsWithMessageAndChangesNothing)
{
    const std::string bad = Path("bad.dgn");
    WriteFile(bad, std::string("\x08\x09\xfe\x02", 4) + " not a design file at all");
    CMXVectorEngine dataSet;
    EXPECT_EQ(Import(dataSet, bad), MX_RESULT_FAILURE);
    EXPECT_NE(m_error.find(bad), std::string::npos);
    // The import must not leave an empty layer behind when it gives up.
    EXPECT_EQ(dataSet.m_mxUserLayerList.GetCount(), 0);

    // Export with a missing seed leaves the old target as it was and nothing beside it.
    const std::string target = Path("old.dgn");
    WriteFile(target, "previous");
    CMXVectorEngine map;
    AddLine(map, *AddLayer(map, "A", 255), 3);
    // The target already exists, so the export must not touch it before it knows that the seed can
    // be opened.
    EXPECT_EQ(Export(map, target, "/nonexistent/seed.dgn"), MX_RESULT_FAILURE);
    EXPECT_NE(m_error.find("seed.dgn"), std::string::npos);
    EXPECT_EQ(ReadFile(target), "previous");
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir))
        ++nFiles;
    EXPECT_EQ(nFiles, 2); // bad, old
}

// Polygons as a GIS library writes them: a polygon with a hole is a nameless cell of
// shapes (the hole flagged), a simple one a shape; a complex shape is one polygon.
TEST_F(DgnExchangeTest, ImportsShapesAsPolygonsAndNamelessCellsOfShapesAsPolygonsWithHoles)
{
    const std::string path = Path("polygons.dgn");
    {
        // This test asks for the driver by name before ReadWithOgr could have registered it, so
        // the registration is done here.
        GDALAllRegister();
        GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("DGN"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(dataset, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(dataset, "elements", nullptr, wkbUnknown, nullptr);
        for (const char* wkt : {"POLYGON((0 0,100 0,100 100,0 100,0 0),(10 10,20 10,20 20,10 10))",
                                "POLYGON((200 0,210 0,210 10,200 0))"}) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGRGeometryH geometry = nullptr;
            // OGR moves the pointer it is given forward through the text, so it gets a separate
            // variable.
            char* text = const_cast<char*>(wkt);
            ASSERT_EQ(OGR_G_CreateFromWkt(&text, nullptr, &geometry), OGRERR_NONE);
            // The feature takes over the geometry, so destroying the feature below releases both.
            OGR_F_SetGeometryDirectly(feature, geometry);
            OGR_F_SetFieldInteger(feature, OGR_F_GetFieldIndex(feature, "Level"), 7);
            ASSERT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
            OGR_F_Destroy(feature);
        }
        // Closing writes out what is still pending; the import opens the file afterwards.
        GDALClose(dataset);
    }
    {
        // A complex shape of two line strings, after GDAL's elements.
        const std::string copy = ReadFile(path);
        const std::string complexPath = Path("complex.dgn");
        CDgnFixtureWriter writer(complexPath);
        // The two strings share (310, 10) and stop at (300, 10), so the outline is left open along
        // its last side. The fixture's last argument makes the header a shape's and not a chain's.
        writer.Chain({writer.MultiPoint(DGNT_LINE_STRING, {{300, 0, 0}, {310, 0, 0}, {310, 10, 0}}, 8),
                      writer.MultiPoint(DGNT_LINE_STRING, {{310, 10, 0}, {300, 10, 0}}, 8)},
                     8, DGNT_COMPLEX_SHAPE_HEADER);
    }
    for (const char* file : {"polygons.dgn", "complex.dgn"}) {
        SCOPED_TRACE(file);
        CMXVectorEngine dataSet;
        ASSERT_EQ(Import(dataSet, Path(file)), MX_RESULT_SUCCESS) << m_error;
        // A cell with a name would have become a symbol and a placement. The nameless one must
        // leave no trace of either.
        EXPECT_EQ(dataSet.m_mxSymbolList.GetCount(), 0);
        EXPECT_TRUE(Entities(dataSet, MX_ENTITY_SYMBOL).empty());
        std::vector<CMXEntity*> polygons = Entities(dataSet, MX_ENTITY_POLYGON);
        if (std::string(file) == "complex.dgn") {
            ASSERT_EQ(polygons.size(), 1u);
            auto* shape = static_cast<CMXPolygon*>(polygons[0]);
            // Three vertices and two, less the shared joint, plus the closing one: 3 + 2 - 1 + 1 =
            // 5.
            EXPECT_EQ(shape->GetRing(0)->GetCount(), 5); // the joint once, closed
            EXPECT_NEAR(shape->m_dArea, 100.0, 1e-6);
            EXPECT_EQ(shape->m_pSystemLayer, dataSet.FindSystemLayerByName("LEVEL_8"));
            continue;
        }
        ASSERT_EQ(polygons.size(), 2u);
        auto* holed = static_cast<CMXPolygon*>(polygons[0]);
        ASSERT_EQ(holed->GetRingCount(), 2);
        // The outer ring is 100 by 100, and the triangular hole takes away 10 * 10 / 2 = 50. Had
        // the hole come in as a polygon of its own, the area would be the full 10000.
        EXPECT_NEAR(holed->m_dArea, 10000.0 - 50.0, 1e-3);
        EXPECT_NEAR(holed->GetRing(1)->m_arrVertex[0].x, 10.0, 1e-3);
        auto* simple = static_cast<CMXPolygon*>(polygons[1]);
        EXPECT_EQ(simple->GetRingCount(), 1);
        EXPECT_NEAR(simple->m_dArea, 50.0, 1e-3);
        // Where the file puts them: the cell's level.
        EXPECT_EQ(holed->m_pSystemLayer, dataSet.FindSystemLayerByName("LEVEL_7"));
    }
}

// A design file cut short or with a flipped bit is refused whole, naming the file and the
// element, and the open map keeps what it had.
TEST_F(DgnExchangeTest, DamagedFileIsRefusedAndTheMapStaysAsItWas)
{
    const std::string good = Path("good.dgn");
    {
        CDgnFixtureWriter writer(good);
        for (int i = 0; i < 5; ++i)
            writer.Write(writer.MultiPoint(DGNT_LINE, {{0, 0, 0}, {10.0 * i, 5, 0}}, 2));
        writer.Write(writer.MultiPoint(DGNT_LINE_STRING, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 3));
        writer.Write(writer.Text("ABC", 2, 1, 1, 0, 5, 5, 4));
        writer.Write(writer.Arc(DGNT_ARC, 100, 100, 20, 20, 30, 90, 0, 7));
    }
    struct Element
    {
        int offset, size, type;
    };
    // GDAL's reader gives the position of each element in the undamaged file, so that the damage
    // below can be aimed at a chosen field without fixed offsets into the file.
    std::vector<Element> elements;
    {
        DGNHandle hDGN = DGNOpen(good.c_str(), 0);
        ASSERT_NE(hDGN, nullptr);
        while (DGNElemCore* element = DGNReadElement(hDGN)) {
            elements.push_back({element->offset, element->size, element->type});
            DGNFreeElement(hDGN, element);
        }
        DGNClose(hDGN);
    }
    const auto offsetOf = [&](int type, int nth) {
        // nth counts from 0 and goes down on elements of the wanted type alone, because the right
        // side of && is not evaluated for the others. offsetOf(DGNT_LINE, 2) is thus the third
        // line.
        for (const Element& e : elements)
            if (e.type == type && nth-- == 0)
                return static_cast<std::size_t>(e.offset);
        ADD_FAILURE() << "no element of type " << type;
        return std::size_t(0);
    };
    const std::string content = ReadFile(good);
    const auto cut = [&](std::size_t size) { return content.substr(0, size); };
    const auto flip = [&](std::size_t at, unsigned char bit) {
        std::string bytes = content;
        // The exclusive or changes the one bit given and leaves the length as it was, so a failure
        // comes from the field and not from a shifted file.
        bytes[at] = static_cast<char>(bytes[at] ^ bit);
        return bytes;
    };
    const std::size_t line = offsetOf(DGNT_LINE, 2);
    // The offsets are counted from the start of an element. Small changes are enough: the line
    // string has 3 vertices and claims 3 + 16 = 19 after its flip, and the text has 3 characters
    // and claims 3 + 64 = 67. Neither count fits into the element that holds it.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut inside the last element", cut(content.size() - 10)},
        {"cut after the last element, the end word gone", cut(content.size() - 2)},
        {"cut inside an element's header", cut(line + 2)},
        {"cut inside a line", cut(line + 40)},
        {"a flipped bit in a line's size", flip(line + 2, 0x04)},
        {"a flipped bit high in a line's size", flip(line + 3, 0x01)},
        {"a flipped bit in a line's attribute index", flip(line + 30, 0x20)},
        {"a flipped bit in a line string's vertex count", flip(offsetOf(DGNT_LINE_STRING, 0) + 36, 0x10)},
        {"a flipped bit in a text's length", flip(offsetOf(DGNT_TEXT, 0) + 58, 0x40)},
    };
    CMXVectorEngine unchanged;
    // The undamaged file must import first, or the refusals below would prove nothing. It has five
    // lines, a line string, a text and an arc, eight entities in all.
    ASSERT_EQ(Import(unchanged, good), MX_RESULT_SUCCESS) << m_error;
    EXPECT_EQ(unchanged.GetEntityCount(), 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = Path("damaged.dgn");
        WriteFile(damaged, c.bytes);
        CMXVectorEngine map;
        AddLine(map, *AddLayer(map, "MINE", 255), 3);
        // The map has content of its own, and its counts are taken before the import, so both lost
        // and added objects would show.
        const int nEntities = map.GetEntityCount();
        const int nGroups = map.m_mxUserLayerList.GetCount();
        const int nStyles = map.m_mxTextStyleList.GetCount();
        EXPECT_EQ(Import(map, damaged), MX_RESULT_FAILURE);
        EXPECT_EQ(map.GetEntityCount(), nEntities);
        EXPECT_EQ(map.m_mxUserLayerList.GetCount(), nGroups);
        // The file contains a text, so a style created before the damage was noticed would be left
        // over here.
        EXPECT_EQ(map.m_mxTextStyleList.GetCount(), nStyles);
        EXPECT_NE(m_error.find(damaged), std::string::npos) << m_error;
        // The expected words say that the file is damaged and go on with the number of the
        // element.
        EXPECT_NE(m_error.find("손상되었습니다 (요소 "), std::string::npos) << m_error;
    }

    // A control block whose global origin lies at about -8.5e35 puts every coordinate
    // beyond the limit: each element is left out and named, and a file that brings
    // nothing is refused.
    std::string farAway = content;
    const unsigned char huge[8] = {0x80, 0x7F, 0, 0, 0, 0, 0, 0}; // the largest VAX exponent
    // Eight bytes take the place of eight, so the elements stay where they were and the offset
    // expected in the message still holds.
    farAway.replace(kGlobalOriginOffset, 8, reinterpret_cast<const char*>(huge), 8);
    WriteFile(Path("far.dgn"), farAway);
    CMXVectorEngine map;
    EXPECT_EQ(Import(map, Path("far.dgn")), MX_RESULT_FAILURE);
    EXPECT_EQ(map.GetEntityCount(), 0);
    EXPECT_EQ(map.m_mxUserLayerList.GetCount(), 0);
    // The message says that there are no elements that can be imported. The check after it wants
    // the first line's byte position and the remark about its coordinates.
    EXPECT_NE(m_error.find("가져올 수 있는 요소가 없습니다"), std::string::npos) << m_error;
    EXPECT_NE(m_error.find("(바이트 " + std::to_string(offsetOf(DGNT_LINE, 0)) + "): 좌표가"), std::string::npos)
        << m_error;
}

// Every element kind the export writes passes the import's checks on both seed files.
TEST_F(DgnExchangeTest, EveryExportedKindReadsBackOnBothSeeds)
{
    for (const char* seed : {kSeed2D, kSeed3D}) {
        SCOPED_TRACE(seed);
        CMXVectorEngine dataSet;
        CMXSystemLayer* layer = AddLayer(dataSet, "ALL", 255);
        // With 150 vertices the line is beyond the limit of 101, so this kind is tested as a
        // complex chain of two pieces.
        AddLine(dataSet, *layer, 150);
        AddText(dataSet, *layer, AddStyle(dataSet, 1.5, 2.5), "T", 0x44, 10.0);
        AddCircle(dataSet, *layer, 5.0, {50, 50, 0});
        AddArc(dataSet, *layer, 7.0, 10, 100, {80, 80, 0});
        AddPlacedLine(dataSet, *layer, "pole", {0, 3, 0}, {200, 200, 0});
        const std::string path = Path("kinds.dgn");
        ASSERT_EQ(Export(dataSet, path, seed), MX_RESULT_SUCCESS) << m_error;
        CMXVectorEngine again;
        ASSERT_EQ(Import(again, path), MX_RESULT_SUCCESS) << m_error;
        // The counts agree only if the chain comes back as one line and the cell as one placement.
        EXPECT_EQ(again.GetEntityCount(), dataSet.GetEntityCount());
    }
}

// Exports read back by OGR's DGN driver: Korean texts, text heights, element counts.
TEST_F(DgnExchangeTest, ExportIsReadBackByOgrWithKoreanTextsSizesAndCounts)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, "도로", 255);
    AddLine(dataSet, *layer, 4);
    AddTriangle(dataSet, *layer);
    AddText(dataSet, *layer, AddStyle(dataSet, 0.4, 0.4), "도로 1", 0x88, 100.0);
    AddText(dataSet, *layer, AddStyle(dataSet, 2.5, 2.5), "하천", 0x88, 200.0);
    AddText(dataSet, *layer, AddStyle(dataSet, 1e-6, 1e-6), "작은 글자", 0x88, 300.0);

    const std::string path = Path("korean.dgn");
    ASSERT_EQ(Export(dataSet, path), MX_RESULT_SUCCESS) << m_error;
    const std::vector<OgrFeature> features = ReadWithOgr(path);
    std::map<int, int> counts = CountByType(features);
    // The line of four vertices and the triangle's ring both go out as line strings; with the
    // three texts that makes five features.
    EXPECT_EQ(counts[DGNT_LINE_STRING], 2);
    EXPECT_EQ(counts[DGNT_TEXT], 3);
    EXPECT_EQ(features.size(), 5u);
    std::vector<std::string> texts;
    std::vector<double> heights;
    for (const OgrFeature& feature : features) {
        if (feature.nType != DGNT_TEXT)
            continue;
        // OGR passes the text on as the bytes in the file, which are CP949, so it is converted
        // before the comparison.
        texts.push_back(CMXEncoding::FromCp949(feature.text));
        const std::size_t at = feature.styleString.find("s:");
        ASSERT_NE(at, std::string::npos) << feature.styleString;
        // Skips the two characters "s:"; stod then stops at the unit letter behind the number.
        heights.push_back(std::stod(feature.styleString.substr(at + 2)));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"도로 1", "하천", "작은 글자"}));
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_NEAR(heights[0], 0.4, 1e-6);
    EXPECT_NEAR(heights[1], 2.5, 1e-6);
    // Too small for the file's resolution: raised to the smallest size it stores, and said so.
    EXPECT_GT(heights[2], 0.0);
    // The notice names the text concerned, and exactly one such notice is wanted, so the message
    // must not be repeated.
    EXPECT_EQ(std::count_if(m_notices.begin(), m_notices.end(),
                            [](const std::string& notice) { return notice.find("작은 글자") != std::string::npos; }),
              1);

    // Read back by the exchange: the sizes as stored.
    CMXVectorEngine again;
    ASSERT_EQ(Import(again, path), MX_RESULT_SUCCESS) << m_error;
    std::vector<CMXEntity*> read = Entities(again, MX_ENTITY_TEXT);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(again.FindTextStyleById(static_cast<CMXText*>(read[0])->m_nTextStyleId)->m_dHeight, 0.4);
    EXPECT_EQ(static_cast<CMXText*>(read[0])->m_pszText, "도로 1");
}

TEST_F(DgnExchangeTest, FormatHandlersReadAndExportByExtensionAndReport)
{
    // Has to exist before the first export, because it collects what the engine reports to the
    // user from here on.
    CMXFrameServicesRecorder recorder;
    CMXVectorEngine dataSet;
    AddLine(dataSet, *AddLayer(dataSet, "ZERO", 255), 3);
    const std::string path = Path("handler.dgn");
    ASSERT_EQ(dataSet.ExportDgn(path, kSeed2D, std::string()), MX_RESULT_SUCCESS);
    ASSERT_EQ(recorder.m_arrCommand.size(), 1u); // the level of layer number 0
    EXPECT_EQ(recorder.m_arrCommand[0].kind, MX_COMMAND_INFO);

    CMXVectorEngine read;
    EXPECT_EQ(read.OpenByExtension(path, nullptr), MX_RESULT_SUCCESS);
    EXPECT_EQ(read.GetEntityCount(), 1);
    // The layer had number 0, which is no DGN level, so it was moved to level 1 and its name is
    // now made from that level.
    EXPECT_NE(read.FindSystemLayerByName("LEVEL_1"), nullptr);

    const std::string bad = Path("bad.dgn");
    WriteFile(bad, "nothing");
    CMXVectorEngine failed;
    EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Read, "dgn", failed, nullptr, bad), MX_RESULT_FAILURE);
    // The recorder has been listening since the start, so a count of one also shows that the
    // earlier export and import reported no error.
    ASSERT_EQ(recorder.Errors().size(), 1u);
    EXPECT_NE(recorder.Errors()[0].find(bad), std::string::npos);
}

// An export is in metres to the millimetre, far from the origin too, whatever the
// seed's units; a point goes out as a line of one position and comes back a point; a
// map read from a design file goes back on the levels it came from.
TEST_F(DgnExchangeTest, ExportInMetresToTheMillimetreKeepsPointsAndLevelsThroughARoundTrip)
{
    for (const char* seed : {kSeed2D, kSeed3D}) {
        SCOPED_TRACE(seed);
        CMXVectorEngine dataSet;
        // Layers named as the import names them, made out of level order.
        CMXSystemLayer* level3 = AddLayer(dataSet, "LEVEL_3", 255);
        CMXSystemLayer* level1 = AddLayer(dataSet, "LEVEL_1", 255);
        CMXSystemLayer* level2 = AddLayer(dataSet, "LEVEL_2", 255);
        // A DGN coordinate is a 32-bit integer. At a millimetre a step it reaches about 2147 km to
        // either side of the middle, so values of this size fit, while their last decimal, a tenth
        // of a millimetre, has to be rounded away.
        const std::vector<CMXVertex> ends = {{200000.1234, 450000.5678, 0}, {1000000.3337, 1950000.6661, 0}};
        auto* line = new CMXLine;
        line->m_nLayerId = level3->m_nLayerId;
        for (const CMXVertex& v : ends)
            line->AddVertex(v.x, v.y, 0.0);
        dataSet.AddEntity(line);
        auto* point = new CMXPoint;
        point->m_nLayerId = level1->m_nLayerId;
        point->m_vtPoint = CMXVertex(300000.0004, 500000.9996, 0.0);
        dataSet.AddEntity(point);
        AddArc(dataSet, *level2, 50.0, 0, 2, {400000.25, 600000.75, 0.0});
        dataSet.RecalcExtent();

        const std::string path = Path("metres.dgn");
        ASSERT_EQ(Export(dataSet, path, seed), MX_RESULT_SUCCESS) << m_error;
        // The control block names the units: metres of millimetres.
        const std::string bytes = ReadFile(path);
        // The unit names are read at fixed places. The length is asserted first because substr
        // throws when its start lies beyond the end.
        ASSERT_GT(bytes.size(), 1124u);
        EXPECT_EQ(bytes.substr(1120, 1), "m");
        EXPECT_EQ(bytes.substr(1122, 2), "mm");

        const std::vector<OgrFeature> features = ReadWithOgr(path);
        ASSERT_EQ(features.size(), 3u);
        EXPECT_EQ(features[0].nLevel, 3);
        ASSERT_EQ(features[0].points.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            // Rounding to the nearest millimetre moves a value by at most 0.0005, so the tolerance
            // leaves some room.
            EXPECT_NEAR(features[0].points[i].x, ends[i].x, 0.001);
            EXPECT_NEAR(features[0].points[i].y, ends[i].y, 0.001);
        }
        EXPECT_EQ(features[1].nLevel, 1);
        // The point arrives in OGR as a line, so its first vertex is compared here; the import
        // below has to turn it back into a point entity.
        ASSERT_FALSE(features[1].points.empty());
        EXPECT_NEAR(features[1].points[0].x, 300000.0004, 0.001);
        EXPECT_NEAR(features[1].points[0].y, 500000.9996, 0.001);
        EXPECT_EQ(features[2].nLevel, 2);

        CMXVectorEngine back;
        ASSERT_EQ(Import(back, path), MX_RESULT_SUCCESS) << m_error;
        const std::vector<CMXEntity*> points = Entities(back, MX_ENTITY_POINT);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(static_cast<CMXPoint*>(points[0])->m_vtPoint.x, 300000.0004, 0.001);
        // This second export starts from the imported map, whose layers were named by the import,
        // and must find the levels again without a level table.
        ASSERT_EQ(Export(back, Path("again.dgn"), seed), MX_RESULT_SUCCESS) << m_error;
        std::vector<int> levels;
        for (const OgrFeature& feature : ReadWithOgr(Path("again.dgn")))
            levels.push_back(feature.nLevel);
        // Sorted because the question is which levels are used and not in which order the elements
        // were written.
        std::sort(levels.begin(), levels.end());
        EXPECT_EQ(levels, (std::vector<int>{1, 2, 3}));
    }
}

// Positions go to the nearest millimetre: a source on a 1 cm grid comes back exactly,
// on both sides of the design plane's zero and in z, and the export of its import is the
// same file.
TEST_F(DgnExchangeTest, ExportRoundsToTheNearestPositionAndAReExportIsTheSame)
{
    for (const char* seed : {kSeed2D, kSeed3D}) {
        SCOPED_TRACE(seed);
        const bool b3D = seed == kSeed3D;
        CMXVectorEngine dataSet;
        CMXSystemLayer* layer = AddLayer(dataSet, "LEVEL_1", 255);
        auto* line = new CMXLine;
        line->m_nLayerId = layer->m_nLayerId;
        std::vector<CMXVertex> grid;
        // Stays below the limit of 101 vertices, so the line is one element and the file has two
        // features.
        for (int i = 0; i < 99; ++i) {
            // The remainders scatter the vertices over 200 by 300 metres in whole centimetres. For
            // i = 1 that is x = 195000 + 79.19 and y = 450000 + 147.29. In the 3D round z runs
            // from 10.00 to 10.49.
            grid.emplace_back(195000.0 + ((i * 7919) % 20000) * 0.01, 450000.0 + ((i * 104729) % 30000) * 0.01,
                              b3D ? 10.0 + (i % 50) * 0.01 : 0.0);
            line->AddVertex(grid.back().x, grid.back().y, grid.back().z);
        }
        dataSet.AddEntity(line);
        auto* text = new CMXText;
        text->m_nLayerId = layer->m_nLayerId;
        text->m_nTextStyleId = AddStyle(dataSet, 2.0, 2.0);
        text->SetText("grid");
        text->m_vtInsertion.Set(195123.45, 450067.89, 0.0);
        dataSet.AddEntity(text);
        dataSet.RecalcExtent();

        ASSERT_EQ(Export(dataSet, Path("grid.dgn"), seed), MX_RESULT_SUCCESS) << m_error;
        const std::vector<OgrFeature> features = ReadWithOgr(Path("grid.dgn"));
        ASSERT_EQ(features.size(), 2u);
        ASSERT_EQ(features[0].points.size(), grid.size());
        int nMoved = 0;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            const CMXVertex& read = features[0].points[i];
            // Counts single coordinates that moved. A centimetre value has no exact double and can
            // fall just under its whole millimetre; cutting instead of rounding would then land
            // one millimetre lower, far outside this tolerance.
            nMoved += std::fabs(read.x - grid[i].x) > 1e-6;
            nMoved += std::fabs(read.y - grid[i].y) > 1e-6;
            nMoved += b3D && std::fabs(read.z - grid[i].z) > 1e-6;
        }
        EXPECT_EQ(nMoved, 0);
        ASSERT_FALSE(features[1].points.empty());
        EXPECT_NEAR(features[1].points[0].x, 195123.45, 1e-6);
        EXPECT_NEAR(features[1].points[0].y, 450067.89, 1e-6);

        CMXVectorEngine back;
        ASSERT_EQ(Import(back, Path("grid.dgn")), MX_RESULT_SUCCESS) << m_error;
        // The first map had its extent recalculated before its export, so this one gets the same
        // treatment before the files are compared.
        back.RecalcExtent();
        ASSERT_EQ(Export(back, Path("again.dgn"), seed), MX_RESULT_SUCCESS) << m_error;
        // Compared byte for byte, so the export must not put anything into the file that differs
        // from run to run, such as the time.
        EXPECT_EQ(ReadFile(Path("again.dgn")), ReadFile(Path("grid.dgn")));
    }
}

// Elements of a kind the import does not convert are named with their count.
TEST_F(DgnExchangeTest, ImportNamesTheElementsItLeavesOutWithTheirCount)
{
    const std::string path = Path("curves.dgn");
    {
        CDgnFixtureWriter writer(path);
        ASSERT_TRUE(writer.IsOpen());
        constexpr int kCurve = 11;
        for (int i = 0; i < 2; ++i)
            writer.Write(writer.MultiPoint(kCurve, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}}));
        writer.Write(writer.MultiPoint(DGNT_LINE, {{0, 0, 0}, {10, 10, 0}}));
    }
    CMXVectorEngine dataSet;
    // Uses its own exchange because the fixture's Import does not keep the notices.
    CMXImportExportDGN exchange;
    exchange.m_pVectorEngine = &dataSet;
    ASSERT_EQ(exchange.Import(path, std::string()), MX_RESULT_SUCCESS) << exchange.m_strError;
    // Leaving elements out is not a failure as long as something is imported: the line arrives and
    // the two curves end up in one notice.
    EXPECT_EQ(dataSet.GetEntityCount(), 1);
    ASSERT_EQ(exchange.m_arrNotice.size(), 1u);
    // The expected words say "2 elements of type 11": one notice for the kind, with a count, and
    // not one for each element.
    EXPECT_NE(exchange.m_arrNotice[0].find("유형 11의 요소 2개"), std::string::npos) << exchange.m_arrNotice[0];
}

#endif // KARTOVIA_HAVE_DGNLIB

} // namespace

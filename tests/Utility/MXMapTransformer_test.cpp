/*
 * Checks that a map can be moved to another coordinate system with its entities, layers, styles
 * and attribute rows intact. BuildSample makes the source map, and a test puts it through either
 * the Coordal library or CShiftTransformation, whose results can be worked out by hand. Positions
 * flattens entities to vertex lists for comparison, with PROJ as the independent reference for the
 * real conversions. The tests of CMXMapTransformer call SetContext, then CopySymbolsAndTextStyles,
 * then TransformEntities; the later ones call MXTransformMapToFile and read the written file back.
 */
#include "Utility/MXMapTransformer.h"

#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "ProjReference.h"
#include "Utility/MXMapTransformRun.h"
#include "Utility/MXMapTransformSetup.h"
#include "Utility/MXTransformationClient.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A transformation that moves every point by a fixed offset and reports the codes it was
// given; positions at or beyond a limit are refused, as Coordal refuses a point outside
// the systems' range.
class CShiftTransformation : public ITransformation
{
public:
    // The counts are constant because the tests create this object on the stack; Release must not
    // delete it.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT SetParameterDialog() override { return S_FALSE; }
    HRESULT SetParameter(int, int, double, double, double, double, double, std::int32_t, int, int, double, double,
                         double, double, double, std::int32_t, double, double, double, double, double, double, double,
                         std::int32_t, std::int32_t, int) override
    {
        return S_OK;
    }
    // A refused point comes back unchanged with S_FALSE. COM counts S_FALSE as a success code, so
    // a caller notices the refusal only by comparing with S_OK. The test is >=, so a point exactly
    // at m_dRefuseFrom is refused as well.
    HRESULT Transformation2D(double x, double y, double* outX, double* outY) override
    {
        ++m_nCalls;
        if (x >= m_dRefuseFrom) {
            *outX = x;
            *outY = y;
            return S_FALSE;
        }
        *outX = x + m_dDx;
        *outY = y + m_dDy;
        return S_OK;
    }
    // Height passes through unchanged and is set before the 2D call, so it is filled in even when
    // the point is refused; the limit and the call count of Transformation2D apply here too.
    HRESULT Transformation3D(double x, double y, double z, double* outX, double* outY, double* outZ) override
    {
        *outZ = z;
        return Transformation2D(x, y, outX, outY);
    }
    // Source ellipsoid, source system, target ellipsoid and target system, in that order. Only the
    // last can be changed by a test, which can so announce geographic output while the points are
    // merely shifted.
    HRESULT TransTypeInfo(int* a, int* b, int* c, int* d) override
    {
        *a = MX_ELLIPSOID_BESSEL;
        *b = MX_COORD_TM;
        *c = MX_ELLIPSOID_GRS80;
        *d = m_nOutCoord;
        return S_OK;
    }
    HRESULT SetParam(int, int, double, double, double, double, double, std::int32_t, int, int, double, double, double,
                     double, double, std::int32_t, double, double, double, double, double, double, double, std::int32_t,
                     std::int32_t, int, int, int, double, double, double, const double*, const double*, const double*,
                     std::int64_t, const double*, std::int64_t) override
    {
        return S_OK;
    }

    // With these offsets the sample point (201000.125, 551000.5) must arrive at (201100.125,
    // 550950.5).
    double m_dDx = 100.0;
    double m_dDy = -50.0;
    double m_dRefuseFrom = 1e300;
    int m_nOutCoord = MX_COORD_TM;
    int m_nCalls = 0;
};

// Ids of the entities of the sample map, by type.
struct SampleIds
{
    // Keyed by the MX_ENTITY_ constant, so iteration follows the type codes and not the order of
    // adding.
    std::map<int, int> byType;
};

// The layer id and bounding box are set before the entity is added. The same pointer comes back,
// so the caller reads m_nId once the map has taken the entity in.
template <typename Entity> Entity* Placed(CMXVectorEngine& map, CMXSystemLayer& layer, Entity* entity)
{
    entity->m_nLayerId = layer.m_nLayerId;
    entity->UpdateMBR();
    EXPECT_EQ(map.AddEntity(entity), MX_RESULT_SUCCESS);
    return entity;
}

// A small sheet on the central belt: one entity of every type in two layers of the group
// "도로", one point in the group "건물", a symbol, a text style and a user line style.
SampleIds BuildSample(CMXVectorEngine& map)
{
    SampleIds ids;
    auto* road = new CMXUserLayer;
    road->SetName("도로");
    road->m_crLineColor = 0x0000ff;
    map.AddUserLayer(road);
    auto* building = new CMXUserLayer;
    building->SetName("건물");
    map.AddUserLayer(building);
    // Reads the group's id, so it is called only after the group has been added to the map. The
    // fill colour is a distinctive value by which the copied layers are checked later.
    const auto layer = [&map](CMXUserLayer& group, const char* name) {
        auto* made = new CMXSystemLayer;
        made->SetName(name);
        made->m_nUserLayerId = group.m_nLayerId;
        made->m_crFillColor = 0x123456;
        map.AddSystemLayer(made);
        return made;
    };
    CMXSystemLayer* centre = layer(*road, "중심선");
    CMXSystemLayer* marks = layer(*road, "표지");
    CMXSystemLayer* houses = layer(*building, "건물선");

    auto* symbol = new CMXSymbol;
    symbol->SetName("신호등");
    symbol->m_vtOrigin = CMXVertex(0, 0, 0);
    auto* dot = new CMXCircle;
    dot->m_vtCentre = CMXVertex(0, 0, 0);
    dot->m_dRadius = 0.5;
    dot->UpdateMBR();
    symbol->AddEntity(dot);
    map.AddSymbol(symbol);
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->SetStyleName("지명");
    style->m_dHeight = 3.0;
    style->m_dWidth = 2.5;
    map.AddTextStyle(style);
    // The style's only element is a dash from (0,0) to (5,0). It is added to the map before the
    // railway below reads its id.
    auto* lineStyle = new CMXUserLineStyle;
    lineStyle->SetName("철도");
    auto* dash = new CMXLineStyleDash;
    dash->AddVertex(0, 0, 0);
    dash->AddVertex(5, 0, 0);
    lineStyle->m_mxElementList.Add(dash);
    map.AddUserLineStyle(lineStyle);

    auto* point = new CMXPoint;
    point->m_vtPoint = CMXVertex(201000.125, 551000.5, 12.5);
    ids.byType[MX_ENTITY_POINT] = Placed(map, *centre, point)->m_nId;
    auto* line = new CMXLine;
    // Vertices run from (200000, 550000) to (202100, 550900) with heights 0 to 3, so a lost or
    // swapped height would show.
    for (int i = 0; i < 4; ++i)
        line->m_mxVertices.AddXYZ(200000 + 700.0 * i, 550000 + 300.0 * i, i);
    ids.byType[MX_ENTITY_LINE] = Placed(map, *centre, line)->m_nId;
    auto* polygon = new CMXPolygon;
    // An outer ring of 800 and an inner one of 200 share a centre: for size 200 the start is
    // 203000 + (800 - 200) / 2 = 203300, so the inner ring spans 203300 to 203500 in x. The fifth
    // pair closes the ring.
    for (double size : {800.0, 200.0}) {
        auto ring = std::make_unique<CMXVertexList>();
        const double x = 203000 + (800 - size) / 2, y = 553000 + (800 - size) / 2;
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}, {0.0, 0.0}})
            ring->AddXYZ(x + dx, y + dy, 0);
        polygon->m_ringList.push_back(std::move(ring));
    }
    ids.byType[MX_ENTITY_POLYGON] = Placed(map, *houses, polygon)->m_nId;
    auto* placed = new CMXSymbolEntity;
    placed->m_nSymbolId = symbol->m_nSymbolId;
    placed->m_vtInsertion = CMXVertex(202000, 552000, 0);
    placed->m_dScaleX = placed->m_dScaleY = 2.0;
    placed->m_nRotation = 450;
    ids.byType[MX_ENTITY_SYMBOL] = Placed(map, *marks, placed)->m_nId;
    auto* text = new CMXText;
    text->SetText("세종로");
    text->m_nTextStyleId = style->m_nTextStyleId;
    text->m_vtInsertion = CMXVertex(202500, 552500, 0);
    ids.byType[MX_ENTITY_TEXT] = Placed(map, *marks, text)->m_nId;
    auto* circle = new CMXCircle;
    // Exactly at 204000, the limit used in the refusal tests, so this centre checks the >= of the
    // comparison.
    circle->m_vtCentre = CMXVertex(204000, 551000, 0);
    circle->m_dRadius = 15;
    ids.byType[MX_ENTITY_CIRCLE] = Placed(map, *marks, circle)->m_nId;
    auto* ellipse = new CMXEllipse;
    ellipse->m_vtCentre = CMXVertex(204100, 551100, 0);
    ellipse->m_dRadiusX = 20;
    ellipse->m_dRadiusY = 10;
    ellipse->m_nRotation = 300;
    ids.byType[MX_ENTITY_ELLIPSE] = Placed(map, *marks, ellipse)->m_nId;
    auto* arc = new CMXArc;
    arc->m_vtCentre = CMXVertex(204200, 551200, 0);
    arc->m_dRadiusX = arc->m_dRadiusY = 30;
    arc->m_nStartAngle = 0;
    arc->m_nEndAngle = 900;
    ids.byType[MX_ENTITY_ARC] = Placed(map, *marks, arc)->m_nId;
    auto* railway = new CMXUserStyleLine;
    railway->m_nLineStyleId = lineStyle->m_nLineStyleId;
    railway->AddVertex(205000, 550000, 0);
    railway->AddVertex(205500, 550400, 0);
    ids.byType[MX_ENTITY_USER_STYLE_LINE] = Placed(map, *centre, railway)->m_nId;
    return ids;
}

// Every x, y position an entity has, in order.
std::vector<CMXVertex> Positions(const CMXEntity& entity)
{
    std::vector<CMXVertex> out;
    const auto list = [&out](const CMXVertexList& vertices) {
        for (int i = 0; i < vertices.m_nCount; ++i)
            out.push_back(vertices.m_arrVertex[i]);
    };
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        out.push_back(static_cast<const CMXPoint&>(entity).m_vtPoint);
        break;
    case MX_ENTITY_LINE:
        list(static_cast<const CMXLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON:
        for (const auto& ring : static_cast<const CMXPolygon&>(entity).m_ringList)
            list(*ring);
        break;
    case MX_ENTITY_SYMBOL:
        out.push_back(static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion);
        break;
    case MX_ENTITY_TEXT:
        out.push_back(static_cast<const CMXText&>(entity).m_vtInsertion);
        break;
    case MX_ENTITY_CIRCLE:
        out.push_back(static_cast<const CMXCircle&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_ELLIPSE:
        out.push_back(static_cast<const CMXEllipse&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_ARC:
        out.push_back(static_cast<const CMXArc&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        list(static_cast<const CMXUserStyleLine&>(entity).m_mxVertices);
        break;
    default:
        break;
    }
    return out;
}

const CMXSystemLayer* LayerOf(const CMXEntity& entity)
{
    return entity.m_pSystemLayer;
}

class MapTransformerTest : public ::testing::Test
{
protected:
    // The process id and test name keep folders apart when tests run in parallel; clearing first
    // removes what an earlier process with the same id may have left.
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kartovia-maptransform-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // Coordal set up for the conversion on the central origin.
    static void MakeCoordal(CMXTransformationClient& client, int nChoice)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(client.CreateInstance(COORDAL_LIBRARY_PATH, CLSID_Transformation)) << client.ErrorText();
        MXCoordalDialogValues values;
        ASSERT_TRUE(MXMapTransformValues(nChoice, 258, values));
        ASSERT_EQ(client.SetParameter(values), S_OK);
    }

    fs::path m_dir;
    // Keeps the messages raised while a test runs; the attribute run clears it and then counts
    // what ShownTexts() holds.
    CMXScriptedPrompts m_prompts;
};

TEST_F(MapTransformerTest, BesselToGrs80MovesEveryEntityTypeAsProjDoesAndKeepsIds)
{
    CMXTransformationClient coordal;
    MakeCoordal(coordal, MX_MAP_TRANSFORM_BESSEL_TO_GRS80);
    CMXVectorEngine source;
    const SampleIds ids = BuildSample(source);
    CMXVectorEngine destination;
    destination.EnsureDefaultLayer();

    CMXMapTransformer transformer;
    transformer.SetContext(coordal.Get(), nullptr, nullptr);
    // Definitions are copied before the entities, which refer to them by id; the checks at the end
    // look those ids up in the destination.
    transformer.CopySymbolsAndTextStyles(&destination, &source);
    ASSERT_TRUE(transformer.TransformEntities(&source, &destination, nullptr, nullptr));
    EXPECT_EQ(transformer.GetRefusedPositionCount(), 0);
    EXPECT_EQ(transformer.GetLeftOutEntityCount(), 0);
    EXPECT_EQ(transformer.GetCopiedEntityCount(), source.GetEntityCount());
    EXPECT_EQ(destination.GetEntityCount(), source.GetEntityCount());
    // Ids are carried over, so the counter for new entities has to stand beyond them, or an entity
    // added later could repeat one.
    EXPECT_GT(destination.m_nNextEntityId, static_cast<std::uint32_t>(ids.byType.rbegin()->second));

    // PROJ serves as an independent reference for the same step, on the meridian 127 degrees east.
    const CProjReference proj(ProjBesselToGrs80Tm(127.0));
    ASSERT_TRUE(proj.IsValid());
    for (const auto& [nType, nId] : ids.byType) {
        SCOPED_TRACE("type " + std::to_string(nType));
        const CMXEntity* before = source.FindEntityById(nId);
        const CMXEntity* after = destination.FindEntityById(nId);
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(after->GetType(), nType);
        const std::vector<CMXVertex> from = Positions(*before);
        const std::vector<CMXVertex> to = Positions(*after);
        ASSERT_EQ(from.size(), to.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            double x = 0, y = 0;
            ASSERT_TRUE(proj.Forward(from[i].x, from[i].y, x, y));
            EXPECT_NEAR(to[i].x, x, 0.001);
            EXPECT_NEAR(to[i].y, y, 0.001);
            EXPECT_EQ(to[i].z, from[i].z);
            // The shift is a few hundred metres here: every position really moved.
            EXPECT_GT(std::hypot(to[i].x - from[i].x, to[i].y - from[i].y), 100.0);
        }
        ASSERT_NE(LayerOf(*after), nullptr);
        // Layer and group are matched by name, so the check does not depend on the ids they have
        // in the destination.
        EXPECT_EQ(LayerOf(*after)->m_pszName, LayerOf(*before)->m_pszName);
        EXPECT_EQ(LayerOf(*after)->m_crFillColor, 0x123456u);
        ASSERT_NE(LayerOf(*after)->m_pUserLayer, nullptr);
        EXPECT_EQ(LayerOf(*after)->m_pUserLayer->m_pszName, LayerOf(*before)->m_pUserLayer->m_pszName);
    }
    // Sizes, angles and the references to definitions carry over.
    const auto& arc = static_cast<const CMXArc&>(*destination.FindEntityById(ids.byType.at(MX_ENTITY_ARC)));
    EXPECT_EQ(arc.m_dRadiusX, 30);
    EXPECT_EQ(arc.m_nEndAngle, 900);
    // The static_casts here rest on the loop above, which has asserted the type behind each of
    // these ids.
    const auto& ellipse = static_cast<const CMXEllipse&>(*destination.FindEntityById(ids.byType.at(MX_ENTITY_ELLIPSE)));
    EXPECT_EQ(ellipse.m_nRotation, 300);
    const auto& placed =
        static_cast<const CMXSymbolEntity&>(*destination.FindEntityById(ids.byType.at(MX_ENTITY_SYMBOL)));
    EXPECT_EQ(placed.m_dScaleX, 2.0); // projected output keeps the scales
    EXPECT_EQ(placed.m_nRotation, 450);
    std::string symbolName = "신호등";
    const CMXSymbol* symbol = destination.FindSymbolByName(symbolName);
    ASSERT_NE(symbol, nullptr);
    // The id must lead to the destination's own symbol of that name, whatever number it had in the
    // source.
    EXPECT_EQ(placed.m_nSymbolId, symbol->m_nSymbolId);
    EXPECT_EQ(symbol->m_mxEntityList.GetCount(), 1);
    const auto& railway =
        static_cast<const CMXUserStyleLine&>(*destination.FindEntityById(ids.byType.at(MX_ENTITY_USER_STYLE_LINE)));
    ASSERT_NE(destination.m_mxUserLineStyleList.GetCount(), 0);
    EXPECT_EQ(railway.m_nLineStyleId, destination.m_mxUserLineStyleList.GetAt(0)->m_nLineStyleId);

    // Text sizes follow the scale of the conversion at the origin (close to 1 here).
    const CMXTextStyle* style = destination.FindTextStyleByName("지명");
    ASSERT_NE(style, nullptr);
    // Near 3.0 and yet not equal: the scale was really applied and the height not just copied.
    EXPECT_NEAR(style->m_dHeight, 3.0, 0.01);
    EXPECT_NE(style->m_dHeight, 3.0);
    const auto& text = static_cast<const CMXText&>(*destination.FindEntityById(ids.byType.at(MX_ENTITY_TEXT)));
    EXPECT_EQ(text.m_nTextStyleId, style->m_nTextStyleId);
}

TEST_F(MapTransformerTest, GeographicOutputRescalesSymbolsAndRefusedPositionsAreCounted)
{
    CMXVectorEngine source;
    const SampleIds ids = BuildSample(source);
    CShiftTransformation shift;
    // Only the announced system is geographic; the points are still shifted in metres, so the
    // expected scales can be worked out from the source entity alone.
    shift.m_nOutCoord = MX_COORD_GEOGRAPHIC;
    CMXVectorEngine destination;
    destination.EnsureDefaultLayer();
    CMXMapTransformer transformer;
    transformer.SetContext(&shift, nullptr, nullptr);
    transformer.CopySymbolsAndTextStyles(&destination, &source);
    ASSERT_TRUE(transformer.TransformEntities(&source, &destination, nullptr, nullptr));
    const CMXEntity* before = source.FindEntityById(ids.byType.at(MX_ENTITY_SYMBOL));
    const auto& placed =
        static_cast<const CMXSymbolEntity&>(*destination.FindEntityById(ids.byType.at(MX_ENTITY_SYMBOL)));
    const auto& insertion = static_cast<const CMXSymbolEntity&>(*before).m_vtInsertion;
    // With geographic output the scale of 2.0 is not kept: it becomes the distance from the
    // insertion point to the lower left corner of the source entity's box, along x and y
    // separately.
    EXPECT_DOUBLE_EQ(placed.m_dScaleX, std::fabs(insertion.x - before->m_mxMBR.m_vtMin.x));
    EXPECT_DOUBLE_EQ(placed.m_dScaleY, std::fabs(insertion.y - before->m_mxMBR.m_vtMin.y));
    // A shift has scale 1 at the origin: text styles keep their size.
    EXPECT_EQ(destination.FindTextStyleByName("지명")->m_dHeight, 3.0);
    EXPECT_EQ(transformer.GetRefusedPositionCount(), 0);

    // Positions from x = 204,000 on are refused: each is counted.
    CShiftTransformation refusing;
    refusing.m_dRefuseFrom = 204000;
    CMXVectorEngine second;
    second.EnsureDefaultLayer();
    CMXMapTransformer again;
    again.SetContext(&refusing, nullptr, nullptr);
    again.CopySymbolsAndTextStyles(&second, &source);
    again.TransformEntities(&source, &second, nullptr, nullptr);
    // Counted from the source alone. Five positions reach 204000: the centres of circle, ellipse
    // and arc (204000, 204100, 204200) and both railway vertices (205000, 205500); the polygon
    // ends at 203800. The railway shows that positions are counted, not entities.
    int nExpected = 0;
    for (const auto& [nType, nId] : ids.byType)
        for (const CMXVertex& v : Positions(*source.FindEntityById(nId)))
            nExpected += v.x >= 204000 ? 1 : 0;
    EXPECT_GE(nExpected, 5);
    EXPECT_EQ(again.GetRefusedPositionCount(), nExpected);
}

// The four national conversions on every origin agree with PROJ: the datum changes within
// 1 mm, UTM-K within 2 mm (its series, 4 degrees from the central meridian at the eastern
// edge, differs from PROJ's by a little over a millimetre there).
TEST_F(MapTransformerTest, NationalSetUpsAgreeWithProjOnEveryOrigin)
{
    for (const MXTmOrigin& origin : MXTmOrigins()) {
        const CProjReference datum(ProjBesselToGrs80Tm(origin.dLongitude, origin.dFalseNorthing));
        const CProjReference utmk(ProjGrs80TmToUtmK(origin.dLongitude, origin.dFalseNorthing));
        ASSERT_TRUE(datum.IsValid() && utmk.IsValid());
        // The loop relies on the four choices being consecutive constants, from the first datum
        // change to UTM-K back to TM.
        for (int nChoice = MX_MAP_TRANSFORM_BESSEL_TO_GRS80; nChoice <= MX_MAP_TRANSFORM_UTMK_TO_TM; ++nChoice) {
            SCOPED_TRACE(std::string(origin.pszName) + " choice " + std::to_string(nChoice));
            // A new client for each choice, so no set-up of the previous one is left in force.
            CMXTransformationClient coordal;
            ASSERT_TRUE(coordal.CreateInstance(COORDAL_LIBRARY_PATH, CLSID_Transformation));
            MXCoordalDialogValues values;
            ASSERT_TRUE(MXMapTransformValues(nChoice, origin.nCode, values));
            ASSERT_EQ(coordal.SetParameter(values), S_OK);
            // The origin itself, then a point 60 km west and 45 km north and one 70 km east and 80
            // km south of it.
            for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {-60000.0, 45000.0}, {70000.0, -80000.0}}) {
                double x = origin.dFalseEasting + dx, y = origin.dFalseNorthing + dy;
                // This choice expects UTM-K input, so the TM point is first taken there by PROJ;
                // the inverse below should then lead back to the starting point.
                if (nChoice == MX_MAP_TRANSFORM_UTMK_TO_TM) {
                    ASSERT_TRUE(utmk.Forward(x, y, x, y));
                }
                double expectedX = 0, expectedY = 0;
                switch (nChoice) {
                case MX_MAP_TRANSFORM_BESSEL_TO_GRS80:
                    ASSERT_TRUE(datum.Forward(x, y, expectedX, expectedY));
                    break;
                case MX_MAP_TRANSFORM_GRS80_TO_BESSEL:
                    ASSERT_TRUE(datum.Inverse(x, y, expectedX, expectedY));
                    break;
                case MX_MAP_TRANSFORM_TM_TO_UTMK:
                    ASSERT_TRUE(utmk.Forward(x, y, expectedX, expectedY));
                    break;
                default:
                    ASSERT_TRUE(utmk.Inverse(x, y, expectedX, expectedY));
                    break;
                }
                double outX = 0, outY = 0;
                ASSERT_EQ(coordal.CallTransformation2D(x, y, &outX, &outY), S_OK);
                // Rests on the order of the constants too: the two datum changes come first and
                // get the tighter limit.
                const double tolerance = nChoice <= MX_MAP_TRANSFORM_GRS80_TO_BESSEL ? 0.001 : 0.002;
                EXPECT_NEAR(outX, expectedX, tolerance);
                EXPECT_NEAR(outY, expectedY, tolerance);
            }
        }
    }
    // Neither an empty choice nor an unknown origin code may touch the caller's values; the 7 set
    // beforehand shows that.
    MXCoordalDialogValues untouched;
    untouched.dInAddX = 7;
    EXPECT_FALSE(MXMapTransformValues(MX_MAP_TRANSFORM_NONE, 258, untouched));
    EXPECT_FALSE(MXMapTransformValues(MX_MAP_TRANSFORM_BESSEL_TO_GRS80, 999, untouched));
    EXPECT_EQ(untouched.dInAddX, 7);
}

// The run into a file: attributes with the plain decimal id, nothing written when a
// position is refused, and an attribute store already at the target left as it was.
TEST_F(MapTransformerTest, RunWritesAttributesAndWritesNothingUntransformed)
{
    CMXMapFileSet fileSet;
    auto* source = new CMXVectorEngine;
    // The map was not read from disk; its path is set by hand and gives the same-file check below
    // something to compare the target with.
    source->m_pszFilePath = Path("sheet.kvs");
    fileSet.Add(source);
    const SampleIds ids = BuildSample(*source);
    CMXDBEngineArray engines;
    auto* sourceEngine = source->CreateDatabaseEngine();
    ASSERT_NE(sourceEngine, nullptr);
    ASSERT_EQ(source->CreateEmptyDatabase(sourceEngine), MX_RESULT_SUCCESS);
    ASSERT_TRUE(source->ConnectDatabase(sourceEngine, false));
    // The data set id ties the store to its map: an engine is looked up by it, as FindByDataSetId
    // does for the reopened file.
    sourceEngine->m_nDataSetId = source->m_nDataSetId;
    engines.Add(sourceEngine);
    // The table bears the name of the group, not of a layer. CreateTable answers 1 on success.
    ASSERT_EQ(sourceEngine->CreateTable("도로", {"ID", "NAME"}, {"string", "string"}), 1);
    const int nLine = ids.byType.at(MX_ENTITY_LINE);
    const int nPoint = ids.byType.at(MX_ENTITY_POINT);
    // The ids are stored in two other spellings, with leading zeros and with ".0"; for id 7 that
    // would be 0007 and 7.0, and both must come out as 7.
    ASSERT_EQ(sourceEngine->InsertRecord("도로", nLine, {"000" + std::to_string(nLine), "세종대로"}), 1);
    ASSERT_EQ(sourceEngine->InsertRecord("도로", nPoint, {std::to_string(nPoint) + ".0", "교차점"}), 1);
    // A table with a field of a kind the attribute engine has no type for.
    ASSERT_EQ(sourceEngine->ExecuteSQL("CREATE TABLE 건물 (ID INTEGER, PHOTO BLOB)"), 1);
    // The copy keeps the layer of the first polygon, so two entities meet the table that cannot be
    // carried over, and a message per entity would show up as two.
    auto* second =
        new CMXPolygon(static_cast<const CMXPolygon&>(*source->FindEntityById(ids.byType.at(MX_ENTITY_POLYGON))));
    ASSERT_EQ(source->AddEntity(second), MX_RESULT_SUCCESS);

    // Refused positions: no map, and the store that stood at the target stays as it was.
    const std::string target = Path("new.kvs");
    {
        // An ordinary text is enough: the run has to leave the bytes of this file alone, whatever
        // they are. The temporary stream closes at once, before the run starts.
        std::ofstream(Path("new.mdb"), std::ios::binary) << "earlier store";
        CShiftTransformation refusing;
        refusing.m_dRefuseFrom = 204000;
        const MXMapTransformReport report = MXTransformMapToFile(refusing, fileSet, engines, target, nullptr);
        EXPECT_EQ(report.outcome, MXMapTransformOutcome::PositionsRefused);
        EXPECT_GT(report.nRefusedPositions, 0);
        EXPECT_FALSE(fs::exists(target));
        std::ifstream in(Path("new.mdb"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier store");
        EXPECT_NE(MXDescribeMapTransform(report, target).find("저장하지 않았습니다"), std::string::npos);
        // Removed so that the successful run below starts without a store at the target.
        fs::remove(Path("new.mdb"));
    }
    // The open map's own file is never the target.
    CShiftTransformation shift;
    EXPECT_EQ(MXTransformMapToFile(shift, fileSet, engines, source->m_pszFilePath, nullptr).outcome,
              MXMapTransformOutcome::SameFile);
    // The extension of the target decides the format, and a shapefile is not among those the run
    // writes.
    EXPECT_EQ(MXTransformMapToFile(shift, fileSet, engines, Path("new.shp"), nullptr).outcome,
              MXMapTransformOutcome::FormatNotWritten);

    // Drops what the refused runs may have shown, so that the count below belongs to this run
    // alone.
    m_prompts.Clear();
    const MXMapTransformReport report = MXTransformMapToFile(shift, fileSet, engines, target, nullptr);
    ASSERT_EQ(report.outcome, MXMapTransformOutcome::Written) << MXDescribeMapTransform(report, target);
    // Both entities of the layer are copied; its table is told of once and left behind.
    int nTold = 0;
    for (const std::string& text : m_prompts.ShownTexts())
        nTold += text.find("건물 테이블 또는 PHOTO 필드가 존재하지 않습니다.") != std::string::npos ? 1 : 0;
    EXPECT_EQ(nTold, 1);
    EXPECT_TRUE(report.bAttributes);
    // Only the line and the point have rows in the road table.
    EXPECT_EQ(report.nRecords, 2);
    EXPECT_EQ(report.nEntities, source->GetEntityCount());
    // The open map is untouched.
    EXPECT_EQ(static_cast<const CMXPoint*>(source->FindEntityById(nPoint))->m_vtPoint.x, 201000.125);

    CMXMapFileSet reopened;
    CMXDBEngineArray reopenedEngines;
    ASSERT_EQ(reopened.OpenFile(target, &reopenedEngines, true), MX_RESULT_SUCCESS);
    CMXVectorEngine* written = reopened.GetActive();
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetEntityCount(), source->GetEntityCount());
    // dynamic_cast gives null for a wrong type as well as for a missing entity, and the next line
    // catches both.
    const auto* point = dynamic_cast<const CMXPoint*>(written->FindEntityById(nPoint));
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->m_vtPoint.x, 201100.125);
    EXPECT_DOUBLE_EQ(point->m_vtPoint.y, 550950.5);
    CMXDBEngine* engine = reopenedEngines.FindByDataSetId(written->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    const auto record = engine->GetRecordValues("도로", nLine, 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record, (MXStringArray{std::to_string(nLine), "세종대로"}));
    EXPECT_EQ(engine->TableExists("건물"), 0);
    EXPECT_NE(written->FindEntityById(second->m_nId), nullptr);
    const auto other = engine->GetRecordValues("도로", nPoint, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ((*other)[0], std::to_string(nPoint));
    // The test deletes the engines of both arrays itself; the map sets are left to their
    // destructors.
    for (int i = 0; i < reopenedEngines.GetSize(); ++i)
        delete reopenedEngines.GetAt(i);
    for (int i = 0; i < engines.GetSize(); ++i)
        delete engines.GetAt(i);
}

// Every format the run offers besides the program's own is read back by GDAL with the
// moved coordinates.
TEST_F(MapTransformerTest, DxfAndDgnResultsReadBackThroughGdal)
{
    CMXMapFileSet fileSet;
    auto* source = new CMXVectorEngine;
    source->m_pszFilePath = Path("sheet.kvs");
    fileSet.Add(source);
    BuildSample(*source);
    CMXDBEngineArray engines;
    // Without registered drivers GDALOpenEx would recognise neither format.
    GDALAllRegister();
    for (const char* name : {"out.dxf", "out.dgn"}) {
        SCOPED_TRACE(name);
        CShiftTransformation shift;
        const MXMapTransformReport report = MXTransformMapToFile(shift, fileSet, engines, Path(name), nullptr);
        ASSERT_EQ(report.outcome, MXMapTransformOutcome::Written) << MXDescribeMapTransform(report, Path(name));
        GDALDatasetH read = GDALOpenEx(Path(name).c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        ASSERT_NE(read, nullptr);
        // The DXF and DGN drivers put all entities into one layer, so index 0 is enough.
        OGRLayerH layer = GDALDatasetGetLayer(read, 0);
        ASSERT_NE(layer, nullptr);
        bool bFoundLine = false;
        int nFeatures = 0;
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            ++nFeatures;
            // The geometry belongs to the feature and must not be used after OGR_F_Destroy.
            // wkbFlatten drops the Z flag, as the line may come back as 3D. Its first vertex,
            // (200000, 550000), is expected at (200100, 549950).
            OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
            // The line's first vertex, moved.
            if (geometry && wkbFlatten(OGR_G_GetGeometryType(geometry)) == wkbLineString &&
                std::fabs(OGR_G_GetX(geometry, 0) - 200100.0) < 0.01 &&
                std::fabs(OGR_G_GetY(geometry, 0) - 549950.0) < 0.01)
                bFoundLine = true;
            OGR_F_Destroy(feature);
        }
        GDALClose(read);
        EXPECT_GT(nFeatures, 5);
        EXPECT_TRUE(bFoundLine);
    }
}

} // namespace

// The run copies every row whole into the new map's store: whole numbers of 10 to 18
// digits and dates, into a ZRM map's tables and a seed file's SQLite store, as each reads
// back; the closing line counts the rows.
TEST_F(MapTransformerTest, RunCopiesWideWholeNumbersAndDatesWhole)
{
    CMXMapFileSet fileSet;
    auto* source = new CMXVectorEngine;
    source->m_pszFilePath = Path("sheet.zrm");
    fileSet.Add(source);
    BuildSample(*source);
    // Created by hand instead of through the map, to fix its kind as ZRA.
    auto* sourceEngine = new CMXDBEngine;
    sourceEngine->m_nKind = MX_DBKIND_ZRA;
    sourceEngine->m_nDataSetId = source->m_nDataSetId;
    CMXDBEngineArray engines;
    engines.Add(sourceEngine);
    ASSERT_EQ(sourceEngine->CreateTable("도로", {"ID", "CODE", "DAY"}, {"long", "long", "date"}), 1);
    // Prefixes of this string become the codes. Ten digits of it already exceed a 32-bit integer,
    // and from 16 digits on the values pass 2^53, beyond which a double cannot hold each whole
    // number.
    const std::string digits = "918273645546372819";
    std::map<int, std::pair<std::string, std::string>> rows;
    std::size_t n = 10;
    for (CMXUserLayer* group : source->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (group->m_pszName != "도로")
                    continue;
                // Odd lengths get a minus sign and the year follows the length: n = 10 gives
                // 9182736455 and 1990-12-31, n = 11 gives -91827364554 and 1991-12-31.
                const std::string code = (n % 2 ? "-" : "") + digits.substr(0, n);
                const std::string day = "19" + std::to_string(80 + n) + "-12-31";
                // The ID field is left empty; the row is tied to its entity by the id argument.
                ASSERT_EQ(sourceEngine->InsertRecord("도로", entity->m_nId, {"", code, day}), 1);
                rows[entity->m_nId] = {code, day};
                n = n == 18 ? 10 : n + 1;
            }
    // Guards against loops that found nothing, which would let the comparisons below pass without
    // checking a row.
    ASSERT_GE(rows.size(), 5u);

    for (const char* name : {"new.zrm", "new.kvs"}) {
        SCOPED_TRACE(name);
        CShiftTransformation shift;
        const MXMapTransformReport report = MXTransformMapToFile(shift, fileSet, engines, Path(name), nullptr);
        ASSERT_EQ(report.outcome, MXMapTransformOutcome::Written) << MXDescribeMapTransform(report, Path(name));
        EXPECT_EQ(report.nRecords, static_cast<int>(rows.size()));
        EXPECT_EQ(report.nRefusedRecords, 0) << report.strRefusal;
        CMXMapFileSet reopened;
        CMXDBEngineArray reopenedEngines;
        ASSERT_EQ(reopened.OpenFile(Path(name), &reopenedEngines, true), MX_RESULT_SUCCESS);
        CMXDBEngine* engine = reopenedEngines.FindByDataSetId(reopened.GetActive()->m_nDataSetId);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->GetFieldType("도로", "DAY"), "date");
        for (const auto& [nId, expected] : rows) {
            const auto values = engine->GetRecordValues("도로", nId, 3);
            ASSERT_TRUE(values && values->size() == 3u) << nId;
            std::string code = (*values)[1];
            // Leading blanks are stripped so that a number padded on the left still compares
            // equal. On a value of blanks alone find_first_not_of gives npos and erase empties the
            // string, so the comparison fails.
            code.erase(0, code.find_first_not_of(' '));
            EXPECT_EQ(code, expected.first) << nId;
            EXPECT_EQ((*values)[2], expected.second) << nId;
        }
        for (int i = 0; i < reopenedEngines.GetSize(); ++i)
            delete reopenedEngines.GetAt(i);
    }
    delete sourceEngine;
}

/*
 * Calls the engine's checks one by one on entities drawn into a temporary sheet and compares the
 * codes, and in some tests the positions, that land in m_errorList. Checks append to that list, so
 * a test empties it before a case whose errors are compared alone. Other engine state, such as the
 * scale code, the area tolerance and the land-information mode, is set directly on m_engine before
 * the call. Attribute values are read through m_engine.m_attributes, which has to be reset after a
 * record is added and before a check reads it.
 */
#include "../TempFolderTest.h"
#include "QA20Sheet.h"

#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Code and vertex position of each error, in order.
struct Found
{
    short nCode;
    double x;
    double y;
    // The code must be equal and x and y may differ by less than 1e-6. The height is not held
    // here, so no test using Found notices a wrong z.
    bool operator==(const Found& o) const
    {
        return nCode == o.nCode && std::fabs(x - o.x) < 1e-6 && std::fabs(y - o.y) < 1e-6;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Found;
// otherwise a failed comparison prints raw bytes.
void PrintTo(const Found& f, std::ostream* os)
{
    *os << "{" << f.nCode << " at " << f.x << "," << f.y << "}";
}

// Keeps the order of the list, so comparing the result also fixes the order in which a check
// reports.
std::vector<Found> Errors(const CQAErrorList& list)
{
    std::vector<Found> found;
    for (const auto& record : list)
        found.push_back({record->m_nCode, record->m_vtPosition.x, record->m_vtPosition.y});
    return found;
}

std::vector<short> Codes(const CQAErrorList& list)
{
    std::vector<short> codes;
    for (const auto& record : list)
        codes.push_back(record->m_nCode);
    return codes;
}

class QA20EntityChecksTest : public CTempFolderTest
{
protected:
    QA20EntityChecksTest() : CTempFolderTest("kartovia_qa20_entity_") {}
    // The base class goes first because the sheet is created under m_dir. The engine is then set
    // up from the sheet, and its attribute reader is pointed at the sheet's store.
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_sheet = std::make_unique<CQA20Sheet>(m_dir, "sheet");
        // The crossing test depends on this value: its "T" line starts 0.3 from the other line,
        // within the tolerance, while the ends of its nearly parallel lines lie further apart than
        // 0.5.
        MXAppSettings().Join_Tol = 0.5;
        m_sheet->SetUp(m_engine, 2);
        m_engine.m_attributes.Reset(&m_sheet->Store());
    }
    // The sheet has its files in the temporary folder, so it is released before the base class
    // cleans up.
    void TearDown() override
    {
        m_sheet.reset();
        CTempFolderTest::TearDown();
    }

    CQA20SettingsGuard m_settings;
    CMXScriptedPrompts m_prompts;
    CQA20Main m_engine;
    std::unique_ptr<CQA20Sheet> m_sheet;
};

} // namespace

TEST_F(QA20EntityChecksTest, LayerTypesAcceptOnlyTheEntityTypesOfTheirClass)
{
    enum Kind
    {
        Point,
        Line,
        Polygon,
        Symbol
    };
    struct Case
    {
        short nClass;
        std::vector<Kind> accepted;
    };
    // Each class is tried with all four kinds. A kind that is not listed must return 0 and add
    // code 6, so the empty lists of classes 0 and 2 mean that every kind is refused.
    const Case cases[] = {
        {1, {Line}},
        {11, {Line}},
        {17, {Line}},
        {41, {Line}},
        {53, {Line}},
        {4, {Polygon}},
        {19, {Polygon}},
        {33, {Polygon}},
        {52, {Polygon}},
        {32, {Line}},
        {54, {Line}},
        {45, {Polygon}},
        {48, {Point, Symbol}},
        {50, {Point, Symbol}},
        {55, {Symbol}},
        {56, {Polygon}},
        {57, {Polygon}},
        {0, {}},
        {2, {}},
    };
    // One layer serves all cases because the class under test is passed to CheckLayerType as an
    // argument and is not taken from the layer.
    CMXSystemLayer* layer = m_sheet->Layer("g", "L", -1);
    for (const Case& c : cases) {
        for (Kind kind : {Point, Line, Polygon, Symbol}) {
            CMXEntity* entity = nullptr;
            switch (kind) {
            case Point: {
                auto* point = new CMXPoint;
                point->m_vtPoint = CMXVertex(1, 1, 0);
                entity = m_sheet->Add(layer, point);
                break;
            }
            case Line:
                entity = m_sheet->AddLine(layer, {{0, 0, 0}, {5, 0, 0}});
                break;
            case Polygon:
                entity = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 5, 5)});
                break;
            case Symbol:
                entity = m_sheet->AddSymbol(layer, {2, 2, 0});
                break;
            }
            m_engine.m_errorList.RemoveAll();
            const bool bAccepted = std::find(c.accepted.begin(), c.accepted.end(), kind) != c.accepted.end();
            EXPECT_EQ(m_engine.CheckLayerType(entity, c.nClass), bAccepted ? 1 : 0) << c.nClass << " kind " << kind;
            EXPECT_EQ(Codes(m_engine.m_errorList), bAccepted ? std::vector<short>{} : std::vector<short>{6})
                << c.nClass << " kind " << kind;
        }
    }
}

// A return value of 0 only says that the entity is left out of further checking; whether it is an
// error shows in the list alone. Both bridge lines return 0, but only the one whose "종류" is not
// "목교" adds code 6.
TEST_F(QA20EntityChecksTest, BridgeLinesAreWoodenBridgesOrWrongAndA001TakesAnythingInLandInformationMode)
{
    m_sheet->Fields("bridges", {"종류"});
    CMXSystemLayer* bridges = m_sheet->Layer("bridges", "B", 45);
    CMXLine* wooden = m_sheet->AddLine(bridges, {{0, 0, 0}, {5, 0, 0}}, {{"종류", "목교"}});
    CMXLine* other = m_sheet->AddLine(bridges, {{0, 1, 0}, {5, 1, 0}}, {{"종류", "철교"}});
    EXPECT_EQ(m_engine.CheckLayerType(wooden, 45), 0);
    EXPECT_TRUE(m_engine.m_errorList.IsEmpty()) << "a wooden bridge line is no error, only left out";
    EXPECT_EQ(m_engine.CheckLayerType(other, 45), 0);
    EXPECT_EQ(Codes(m_engine.m_errorList), std::vector<short>{6});

    // By-layer system layers answer to their group's name.
    CMXSystemLayer* parcels = m_sheet->Layer("A001", "P1", 33);
    // With the flag on, the layer counts as "A001", so class 33 takes even a symbol once the
    // land-information mode is set. With the flag off it counts as "P1" and the same symbol is
    // refused with code 6, although the mode is still on.
    parcels->SetByLayer(true);
    CMXEntity* point = m_sheet->AddSymbol(parcels, {1, 1, 0});
    m_engine.m_errorList.RemoveAll();
    m_engine.m_nLandInfoMode = 1;
    EXPECT_EQ(m_engine.CheckLayerType(point, 33), 1);
    parcels->SetByLayer(false);
    EXPECT_EQ(m_engine.CheckLayerType(point, 33), 0);
    EXPECT_EQ(Codes(m_engine.m_errorList), std::vector<short>{6});
}

TEST_F(QA20EntityChecksTest, ContourHeightsFitTheIntervalOfTheirKindAndScale)
{
    m_sheet->Fields("contours", {"종류", "높이"});
    // The first value names the field that holds the height; the other two are the contour kinds
    // the row knows.
    m_sheet->AttributeRow("contours", "종류", QA_ATTRIBUTE_CON, std::vector<std::string>{"높이", "주곡선", "계곡선"});
    const CQAAttributeRecord& row = *m_sheet->m_attributes.GetAt(0);
    CMXSystemLayer* layer = m_sheet->Layer("contours", "C", 32);
    struct Case
    {
        short nScale;
        const char* kind;
        const char* height;
        std::vector<short> codes;
    };
    // The cases fit a step of 1 with every fifth line a "계곡선" at scale code 3, and steps of 5 and
    // 25 at code 2. So 14 is a valid "주곡선" at code 3, while 15 is refused because it belongs to
    // the other kind. 49.999995 passes as 50, and 2000 is refused although it is a multiple of 5.
    // A kind the row does not know gives code 42 instead of 4, but a known kind inside a longer
    // text is enough.
    const Case cases[] = {
        {3, "주곡선", "14", {}},     {3, "주곡선", "15", {4}},       {3, "계곡선", "15", {}},
        {3, "계곡선", "14", {4}},    {3, "주곡선", "14.5", {4}},     {2, "주곡선", "15", {}},
        {2, "주곡선", "25", {4}},    {2, "계곡선", "50", {}},        {8, "계곡선", "49.999995", {}},
        {3, "주곡선", "0", {4}},     {3, "계곡선", "2000", {4}},     {3, "주곡선", "", {4}},
        {3, "보조곡선", "14", {42}}, {3, "간곡선 주곡선", "14", {}},
    };
    for (const Case& c : cases) {
        CMXLine* line = m_sheet->AddLine(layer, {{0, 0, 0}, {5, 0, 0}}, {{"종류", c.kind}, {"높이", c.height}});
        m_engine.m_nScaleCode = c.nScale;
        m_engine.m_errorList.RemoveAll();
        m_engine.m_attributes.Reset(&m_sheet->Store()); // a record was added since the last read
        m_engine.QA4ZValueAmbigous(line, row);
        EXPECT_EQ(Codes(m_engine.m_errorList), c.codes) << c.nScale << " " << c.kind << " " << c.height;
    }
    // Without its record the contour has no height.
    auto* bare = new CMXLine;
    bare->m_mxVertices = ListOf({{0, 0, 0}, {1, 0, 0}});
    m_sheet->Add(layer, bare, {}, false);
    m_engine.m_errorList.RemoveAll();
    m_engine.m_attributes.Reset(&m_sheet->Store()); // a record was added since the last read
    m_engine.QA4ZValueAmbigous(bare, row);
    EXPECT_EQ(Codes(m_engine.m_errorList), std::vector<short>{4});
}

TEST_F(QA20EntityChecksTest, HeightsAreCheckedByClass)
{
    CMXSystemLayer* layer = m_sheet->Layer("g", "L", -1);
    CMXEntity* flatSymbol = m_sheet->AddSymbol(layer, {1, 1, 0});
    CMXEntity* highSymbol = m_sheet->AddSymbol(layer, {2, 2, 7});
    // Two vertices have a height, yet class 1 reports only the first of them, at x 1.
    CMXEntity* line = m_sheet->AddLine(layer, {{0, 0, 0}, {1, 0, 2}, {2, 0, 3}});
    // Unlike the line, a polygon reports each vertex with a height. The ring repeats its first
    // vertex to close, so (0, 0) appears twice among the three errors.
    CMXEntity* polygon = m_sheet->AddPolygon(layer, {{{0, 0, 1}, {4, 0, 0}, {4, 4, 2}, {0, 0, 1}}});
    struct Case
    {
        CMXEntity* entity;
        short nClass;
        std::vector<Found> errors;
    };
    // Class 50 wants a height on its symbols, so zero gives code 4; classes 1 and 33 want none, so
    // a height gives code 43. Class 32 lines may have heights.
    const Case cases[] = {
        {flatSymbol, 50, {{4, 1, 1}}},
        {highSymbol, 50, {}},
        {highSymbol, 1, {{43, 2, 2}}},
        {line, 1, {{43, 1, 0}}},
        {line, 32, {}},
        {line, 50, {}},
        {polygon, 33, {{43, 0, 0}, {43, 4, 4}, {43, 0, 0}}},
        {flatSymbol, 1, {}},
    };
    for (const Case& c : cases) {
        m_engine.m_errorList.RemoveAll();
        m_engine.CheckZValues(c.entity, c.nClass);
        EXPECT_EQ(Errors(m_engine.m_errorList), c.errors) << c.entity->m_nId << " class " << c.nClass;
    }
}

TEST_F(QA20EntityChecksTest, SmallAreasDependOnTheScale)
{
    CMXSystemLayer* layer = m_sheet->Layer("g", "L", -1);
    const auto* small = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 0.5, 0.1)});
    const auto* tiny = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 0.1, 0.1)});
    struct Case
    {
        short nScale;
        const CMXPolygon* polygon;
        bool bError;
    };
    // The areas are 0.05 and 0.01. The first is too small at scale code 2 but not at 3; the second
    // is too small at 3 but not at 8. The limit therefore drops from code 2 to 3 and again to 8.
    for (const Case& c : {Case{2, small, true}, Case{3, small, false}, Case{3, tiny, true}, Case{8, tiny, false}}) {
        m_engine.m_nScaleCode = c.nScale;
        m_engine.m_errorList.RemoveAll();
        m_engine.CheckSmallArea(c.polygon);
        EXPECT_EQ(Codes(m_engine.m_errorList), c.bError ? std::vector<short>{33} : std::vector<short>{})
            << c.nScale << " " << c.polygon->m_dArea;
    }
}

TEST_F(QA20EntityChecksTest, FixedAttributesTakeListedValuesOrAnyNonEmptyValue)
{
    m_sheet->Fields("roads", {"포장", "명칭"});
    // Written in capitals on purpose: the row must still apply to the group "roads", just as the
    // listed "Asphalt" must accept the value "asphalt".
    m_sheet->AttributeRow("ROADS", "포장", QA_ATTRIBUTE_FIX, std::vector<std::string>{"Asphalt", "콘크리트"});
    m_sheet->AttributeRow("roads", "명칭", QA_ATTRIBUTE_FIX);
    // Must have no effect on a road. If it were applied, the case with the empty "명칭" would count
    // three errors instead of two.
    m_sheet->AttributeRow("rivers", "명칭", QA_ATTRIBUTE_FIX);
    CMXSystemLayer* layer = m_sheet->Layer("roads", "R", 17);
    struct Case
    {
        QAValues values;
        int nErrors;
    };
    // Each failing field counts once. "흙" is not in the list for "포장" and an empty "명칭" fails the
    // row without a list, which makes two; an empty "포장" fails as an unlisted value.
    const Case cases[] = {
        {{{"포장", "asphalt"}, {"명칭", "중앙로"}}, 0},
        {{{"포장", "콘크리트"}, {"명칭", "중앙로"}}, 0},
        {{{"포장", "흙"}, {"명칭", "중앙로"}}, 1},
        {{{"포장", "흙"}, {"명칭", ""}}, 2},
        {{{"포장", ""}, {"명칭", "x"}}, 1},
    };
    for (const Case& c : cases) {
        CMXLine* road = m_sheet->AddLine(layer, {{0, 0, 0}, {1, 0, 0}}, c.values);
        m_engine.m_errorList.RemoveAll();
        m_engine.m_attributes.Reset(&m_sheet->Store()); // a record was added since the last read
        m_engine.CheckFixAttributes(road);
        EXPECT_EQ(m_engine.m_errorList.GetCount(), c.nErrors) << c.values.at("포장") << "/" << c.values.at("명칭");
    }
}

TEST_F(QA20EntityChecksTest, CirclesAreUselessAndEntitiesNeedTheirFeatureIdentifier)
{
    CMXSystemLayer* layer = m_sheet->Layer("g", "L", -1);
    auto* circle = new CMXCircle;
    circle->m_vtCentre = CMXVertex(3, 3, 0);
    circle->m_dRadius = 1;
    m_sheet->Add(layer, circle);
    CMXEntity* polygon = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 1, 1)});
    // A UFID made of spaces counts as missing, the same as having no record at all.
    CMXEntity* blank = m_sheet->AddLine(layer, {{0, 0, 0}, {1, 0, 0}}, {{"UFID", "  "}});
    auto* unrecorded = new CMXLine;
    unrecorded->m_mxVertices = ListOf({{0, 0, 0}, {1, 0, 0}});
    m_sheet->Add(layer, unrecorded, {}, false);

    EXPECT_EQ(m_engine.CheckUselessEntity(circle), 0);
    EXPECT_EQ(m_engine.CheckUselessEntity(polygon), 1);
    EXPECT_EQ(m_engine.CheckUFID(polygon), 1);
    EXPECT_EQ(m_engine.CheckUFID(blank), 0);
    EXPECT_EQ(m_engine.CheckUFID(unrecorded), 0);
    // The list is not emptied between the calls, so this also shows that the polygon added
    // nothing.
    EXPECT_EQ(Codes(m_engine.m_errorList), (std::vector<short>{11, 41, 41}));
}

TEST_F(QA20EntityChecksTest, CrossingPointsAreProperCrossingsAwayFromEndsAndNearlyParallelLines)
{
    CMXSystemLayer* layer = m_sheet->Layer("g", "L", -1);
    const auto line = [&](std::vector<CMXVertex> v) { return m_sheet->AddLine(layer, v); };
    // Lines long enough that their ends lie beyond the join tolerance of each other.
    const double d15 = 50 * std::tan(1.5 * M_PI / 180);
    // About 2.18, against 1.31 for d15. Both keep the line ends more than the join tolerance of
    // 0.5 apart, so only the angle can decide between the two cases; the limit lies between 1.5
    // and 2.5 degrees.
    const double d25 = 50 * std::tan(2.5 * M_PI / 180);
    struct Case
    {
        const char* name;
        CMXEntity* a;
        CMXEntity* b;
        std::vector<CMXVertex> points;
    };
    // The order of the points matters. The line across the ring runs from x -5 to 15, yet the
    // crossing at x 10 is expected before the one at x 0, so the points do not follow the course
    // of the line.
    const Case cases[] = {
        {"X", line({{-10, 0, 0}, {10, 0, 0}}), line({{0, -10, 0}, {0, 10, 0}}), {{0, 0, 0}}},
        {"T", line({{-10, 0, 0}, {10, 0, 0}}), line({{0, 0.3, 0}, {0, 10, 0}}), {}},
        {"1.5 degrees", line({{-50, 0, 0}, {50, 0, 0}}), line({{-50, -d15, 0}, {50, d15, 0}}), {}},
        {"2.5 degrees", line({{-50, 0, 0}, {50, 0, 0}}), line({{-50, -d25, 0}, {50, d25, 0}}), {{0, 0, 0}}},
        {"ring crossed twice",
         m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 10, 10)}),
         line({{-5, 5, 0}, {15, 5, 0}}),
         {{10, 5, 0}, {0, 5, 0}}},
        {"shared end", line({{0, 0, 0}, {10, 10, 0}}), line({{10, 10, 0}, {20, 0, 0}}), {}},
    };
    for (const Case& c : cases) {
        CMXVertexList out;
        EXPECT_EQ(m_engine.FindCrossingPoints(c.a, c.b, out), !c.points.empty()) << c.name;
        std::vector<CMXVertex> points(out.m_arrVertex, out.m_arrVertex + out.m_nCount);
        // Has to be an ASSERT, because the loop below indexes both lists by the same count. A
        // mismatch ends the whole test, so the cases after it are not tried.
        ASSERT_EQ(points.size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(MXVertexEqual3D(points[i], c.points[i])) << c.name;
    }
}

TEST_F(QA20EntityChecksTest, OverlapsCornersAndAttributesOfPairs)
{
    m_sheet->Fields("g", {"명칭"});
    CMXSystemLayer* layer = m_sheet->Layer("g", "L", -1);
    auto* a = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 1, 1)}, {{"명칭", "가"}, {"UFID", "1"}});
    auto* b = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 1, 1)}, {{"명칭", "가"}, {"UFID", "2"}});
    auto* beside = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(1, 0, 2, 1)}, {{"명칭", "나"}});
    EXPECT_DOUBLE_EQ(m_engine.GetIntersectionArea(a, b), 1.0);
    // No overlap is reported as -1, not 0, so a caller has to test the sign.
    EXPECT_DOUBLE_EQ(m_engine.GetIntersectionArea(a, beside), -1.0) << "a shared edge is no overlap";
    // The shared corners are (1, 0) and (1, 1). For the two identical squares each corner counts
    // once, giving 4.
    EXPECT_EQ(m_engine.CountCoincidentVertices(a, beside), 2);
    EXPECT_EQ(m_engine.CountCoincidentVertices(a, b), 4);

    EXPECT_TRUE(m_engine.HaveSameAttributes(layer, a, b, &m_engine.m_attributes)) << "only UFID differs";
    // An entity is not taken for a duplicate of itself, so the pair (a, a) is false even though
    // all its values agree.
    EXPECT_FALSE(m_engine.HaveSameAttributes(layer, a, a, &m_engine.m_attributes));
    EXPECT_FALSE(m_engine.HaveSameAttributes(layer, a, beside, &m_engine.m_attributes));
}

TEST_F(QA20EntityChecksTest, OverlappingPolygonsAreMarkedWhereTheyCrossOrWhereTheInnerOneStarts)
{
    // Overlaps below this area are passed over; the sliver further down is built to fall under it.
    m_engine.m_dAreaTol = 0.5;
    CMXSystemLayer* layer = m_sheet->Layer("g", "L", -1);
    CMXPolygon* big = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(0, 0, 10, 10)});
    CMXPolygon* holed =
        m_sheet->AddPolygon(layer, {CQA20Sheet::Square(20, 0, 30, 10), CQA20Sheet::Square(22, 2, 28, 8)});
    CMXPolygon* across = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(8, 4, 12, 6)});
    CMXPolygon* inside = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(2, 2, 3, 3)});
    // Lies wholly in the hole that spans 22 to 28 by 2 to 8, so it shares no area with the holed
    // polygon and must not be reported.
    CMXPolygon* inHole = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(23, 3, 24, 4)});
    // Overlaps the big square by 0.1 x 1 = 0.1, less than the tolerance of 0.5, so its crossings
    // are not marked.
    CMXPolygon* sliver = m_sheet->AddPolygon(layer, {CQA20Sheet::Square(9.9, 8, 12, 9)});
    m_engine.CheckOverlapArea({big, holed}, {across, inside, inHole, sliver});
    // The polygon "across" overlaps by 2 x 2 = 4 and is marked at both places where it cuts the
    // edge x 10. The polygon "inside" crosses no edge, so its own first corner (2, 2) is marked
    // instead.
    EXPECT_EQ(Errors(m_engine.m_errorList), (std::vector<Found>{{32, 10, 4}, {32, 10, 6}, {32, 2, 2}}));
}

/*
 * Checks what MXDescribeEntityPosition makes of an entity, an optional data set and a number of
 * decimal places: a list of lines and one joined string. Small builders make the entities, a table
 * pairs them with a decimal count and the expected lines, and one loop runs the table. Text and
 * symbol entities take their style and symbol ids from a Fixture, which therefore has to exist
 * before a builder is called.
 */
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXEntityPositionText.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

// A data set with symbol 1 "tree" and text style 1 "label" (2.5 wide, 3 high).
struct Fixture
{
    // The raw pointers go to the data set and are not deleted here. Both ids are read after the
    // Add calls, so that the entities name the definitions as the data set knows them.
    Fixture()
    {
        auto* symbol = new CMXSymbol;
        symbol->m_pszName = "tree";
        dataSet.AddSymbol(symbol);
        symbolId = static_cast<std::int16_t>(symbol->m_nSymbolId);
        auto* style = new CMXTextStyle;
        style->m_pszStyleName = "label";
        style->m_dWidth = 2.5;
        style->m_dHeight = 3;
        dataSet.AddTextStyle(style);
        styleId = style->m_nTextStyleId;
    }
    CMXVectorEngine dataSet;
    std::int16_t symbolId = 0;
    std::int16_t styleId = 0;
};

struct Case
{
    const char* name;
    std::function<std::unique_ptr<CMXEntity>(const Fixture&)> make;
    int nPlaces;
    Lines lines;
};

std::unique_ptr<CMXEntity> Point(const Fixture&)
{
    auto p = std::make_unique<CMXPoint>();
    p->m_vtPoint = CMXVertex(1, 2, 3);
    return p;
}

// The length is set by hand to 5.004, so the expected 5.00 at 0 and at 2 decimal places shows that
// the length line keeps two decimals whatever nPlaces is. The z of 1.25 does follow nPlaces and
// becomes 1 at 0 places.
std::unique_ptr<CMXEntity> Line(const Fixture&)
{
    auto l = std::make_unique<CMXLine>();
    l->m_mxVertices.AddXYZ(0, 0, 0);
    l->m_mxVertices.AddXYZ(3, 4, 1.25);
    l->m_dLength = 5.004;
    return l;
}

// Both rings run out and back along the x axis and enclose nothing, so the printed 96.00 can only
// come from the stored area.
std::unique_ptr<CMXEntity> Polygon(const Fixture&)
{
    auto p = std::make_unique<CMXPolygon>();
    p->m_ringList.clear();
    for (double size : {10.0, 2.0}) {
        auto ring = std::make_unique<CMXVertexList>();
        ring->AddXYZ(0, 0, 0);
        ring->AddXYZ(size, 0, 0);
        ring->AddXYZ(0, 0, 0);
        p->m_ringList.push_back(std::move(ring));
    }
    p->m_dArea = 96;
    return p;
}

std::unique_ptr<CMXEntity> Arc(const Fixture&)
{
    auto a = std::make_unique<CMXArc>();
    a->m_vtCentre = CMXVertex(-1.5, 2, 0);
    a->m_dRadiusX = 4;
    a->m_dRadiusY = 2;
    a->m_nRotation = 30;
    a->m_nStartAngle = 0;
    a->m_nEndAngle = 90;
    return a;
}

std::unique_ptr<CMXEntity> Text(const Fixture& f, std::uint8_t byAlignment)
{
    auto t = std::make_unique<CMXText>();
    t->m_vtInsertion = CMXVertex(1, 2, 0);
    t->m_nAngle = 45;
    t->m_pszText = "산";
    t->m_nTextStyleId = f.styleId;
    t->m_byAlignment = byAlignment;
    return t;
}

// The strings are compared literally, so their uneven padding is part of the expectation. Base
// points of symbols and text show six decimals here whatever nPlaces is, whereas a text width of
// 2.5 at 0 places is a tie that rounds to the even 2.
const Case kCases[] = {
    {"point 0", Point, 0, {"Data Type : Point", "1   2   3"}},
    {"point 2", Point, 2, {"Data Type : Point", "1.00   2.00   3.00"}},
    {"point 5", Point, 5, {"Data Type : Point", "1.00000   2.00000   3.00000"}},
    {"line 0", Line, 0, {"Data Type : LineString", "Length    : 5.00", "Count : 2", "0   0   0", "3   4   1"}},
    {"line 2",
     Line,
     2,
     {"Data Type : LineString", "Length    : 5.00", "Count : 2", "0.00   0.00   0.00", "3.00   4.00   1.25"}},
    {"user-style line 5",
     [](const Fixture&) -> std::unique_ptr<CMXEntity> {
         auto l = std::make_unique<CMXUserStyleLine>();
         l->m_mxVertices.AddXYZ(1, 1, 0);
         l->m_dLength = 0;
         return l;
     },
     5,
     {"Data Type : LineString", "Length    : 0.00", "Count : 1", "1.00000   1.00000   0.00000"}},
    {"polygon 0",
     Polygon,
     0,
     {"Data Type : Polygon", "Area      : 96.00", "Polygon No. 1", "Count of Vertex: 3", "0   0   0", "10   0   0",
      "0   0   0", "Polygon No. 2", "Count of Vertex: 3", "0   0   0", "2   0   0", "0   0   0"}},
    {"symbol 2",
     [](const Fixture& f) -> std::unique_ptr<CMXEntity> {
         auto s = std::make_unique<CMXSymbolEntity>();
         s->m_vtInsertion = CMXVertex(1, 2, 3);
         s->m_nSymbolId = f.symbolId;
         s->m_nRotation = 90;
         s->m_dScaleX = 1.5;
         s->m_dScaleY = 2;
         return s;
     },
     2,
     {"Data Type   : Insert", "Base Point  : 1.000000   2.000000   3.000000", "Symbol Name : tree", "Angle       : 90",
      "Width       : 1.50", "Height      : 2.00"}},
    {"text 2 both horizontal bits, no vertical bit",
     [](const Fixture& f) { return Text(f, 0x80 | 0x40); },
     2,
     {"Data Type  : Text", "Base Point : 1.000000   2.000000   0.000000", "Rotate     : 45", "Value      : 산",
      "Style Name : label", "Width       : 2.50", "Height      : 3.00", "Horizontal Alignment : Left",
      "Vertical Alignment : Top"}},
    {"text 0 centre, bottom wins",
     [](const Fixture& f) { return Text(f, 0x40 | 0x08 | 0x04); },
     0,
     {"Data Type  : Text", "Base Point : 1.000000   2.000000   0.000000", "Rotate     : 45", "Value      : 산",
      "Style Name : label", "Width       : 2", "Height      : 3", "Horizontal Alignment : Center",
      "Vertical Alignment : Bottom"}},
    {"circle 5",
     [](const Fixture&) -> std::unique_ptr<CMXEntity> {
         auto c = std::make_unique<CMXCircle>();
         c->m_vtCentre = CMXVertex(1, 2, 0);
         c->m_dRadius = 0.5;
         return c;
     },
     5,
     {"Data Type     : Circle", "Central Point : 1.00000   2.00000   0.00000", "Radius        : 0.50000"}},
    {"ellipse 0",
     [](const Fixture&) -> std::unique_ptr<CMXEntity> {
         auto e = std::make_unique<CMXEllipse>();
         e->m_vtCentre = CMXVertex(1, 2, 0);
         e->m_dRadiusX = 3;
         e->m_dRadiusY = 1;
         return e;
     },
     0,
     {"Data Type     : Ellipse", "Central Point : 1   2   0", "X Radius      : 3", "Y Radius      : 1"}},
    {"arc 2",
     Arc,
     2,
     {"Data Type     : Arc", "Central Point : -1.50   2.00   0.00", "X Radius      : 4.00", "Y Radius      : 2.00",
      "Rotate        : 30", "Start Angle   : 0", "End Angle     : 90"}},
};

TEST(EntityPositionText, GoldenLinesPerTypeAndDecimalPlaces)
{
    const Fixture fixture;
    for (const Case& c : kCases) {
        const std::unique_ptr<CMXEntity> entity = c.make(fixture);
        EXPECT_EQ(MXDescribeEntityPosition(*entity, &fixture.dataSet, c.nPlaces).m_lines, c.lines) << c.name;
    }
}

TEST(EntityPositionText, ClipboardTextEndsEachLineAndKeepsTheArcsBlank)
{
    const Fixture fixture;
    // The entity is a temporary that lives to the end of the full expression, so it outlasts the
    // call. A point needs no lookup, hence the null data set.
    EXPECT_EQ(MXDescribeEntityPosition(*Point(fixture), nullptr, 2).m_strText,
              "Data Type : Point\r\n1.00   2.00   3.00\r\n");
    // At 0 places the centre x of -1.5 comes out as -2. The string has a blank before X Radius
    // that the line list in the table above does not have.
    const std::string arc = MXDescribeEntityPosition(*Arc(fixture), nullptr, 0).m_strText;
    EXPECT_EQ(arc, "Data Type     : Arc\r\nCentral Point : -2   2   0\r\n X Radius      : 4\r\nY Radius      : 2\r\n"
                   "Rotate        : 30\r\nStart Angle   : 0\r\nEnd Angle     : 90\r\n");
}

TEST(EntityPositionText, MissingDefinitionsAndOtherTypes)
{
    const Fixture fixture;
    // Without a data set the style name is empty but its line stays, so the later lines keep their
    // indexes: style at 4, horizontal alignment at 7.
    const Lines lines = MXDescribeEntityPosition(*Text(fixture, 0x20), nullptr, 1).m_lines;
    EXPECT_EQ(lines[4], "Style Name : ");
    EXPECT_EQ(lines[7], "Horizontal Alignment : Right");
    // The decimal count is held between 0 and 10: 12 gives ten places and -1 gives none.
    EXPECT_EQ(MXDecimalPlaceFormat(12), "%.10f");
    EXPECT_EQ(MXDecimalPlaceFormat(-1), "%.0f");
}

} // namespace

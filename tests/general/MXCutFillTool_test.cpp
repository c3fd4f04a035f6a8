// The cut/fill tool without a view: the hatch strip's outline and hatch lines by width,
// the pixel tests of the base side, the slope triangles every 10 units along the second
// line (which probe reaches the first line, what a miss keeps), the switch between fill
// and cut that keeps the first line, refused entities and the undo records.
#include "../Vector/PickTestSupport.h"
#include "Platform/FrameServices.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXRecordingDC.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/MXCutFillTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Points = std::vector<CMXVertex>;

bool SamePoints(const Points& actual, const Points& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (std::fabs(actual[i].x - expected[i].x) > 1e-9 || std::fabs(actual[i].y - expected[i].y) > 1e-9 ||
            actual[i].z != 0.0)
            return false;
    return true;
}

// One data set whose current drawing attributes are set; one map unit is one pixel.
class CutFillTool : public ::testing::Test
{
public:
    CutFillTool()
    {
        m_pDataSet = AddDataSet(m_set);
        m_set.m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_nActiveLayerId = FirstLayerId(*m_pDataSet);
        m_pDataSet->m_crLineColor = 0x0000FF;
        m_pDataSet->m_nLineType = 2;
        m_pDataSet->m_nLineWidth = 3;
        m_undo.m_pMapFileSet = &m_set;
        m_draw.m_pDC = &m_dc;
        m_draw.SetViewport(0, 0, 400, 400);
        m_draw.SetWorldWindow(CMXMBR(-100, -100, 300, 300));
    }
    ~CutFillTool() override { m_undo.Clear(); }

    void Start(short nMode) { m_tool.Attach(&m_set, &m_draw, &m_undo, nMode); }
    short Click(double x, double y) { return m_tool.OnLButtonDown(CMXVertex(x, y, 0), m_select, 1); }
    short RightClick() { return m_tool.OnRButtonDown(CMXVertex(0, 0, 0), m_select, 1); }
    // The entities of the newest undo record, in the order they were made.
    std::vector<CMXEntity*> Made() const
    {
        if (m_undo.GetUndoList().empty())
            return {};
        const CMXCursorList& list = m_undo.GetUndoList().back()->m_mxAfterList;
        return std::vector<CMXEntity*>(list.begin(), list.end());
    }
    static Points LineOf(CMXEntity* entity) { return Contents(static_cast<CMXLine*>(entity)->m_mxVertices); }
    static Points RingOf(CMXEntity* entity) { return Contents(*static_cast<CMXPolygon*>(entity)->GetRing(0)); }

    CMXMapFileSet m_set;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager m_undo;
    CMXRecordingDC m_dc;
    CMXDraw m_draw;
    CMXSelect m_select;
    CMXCutFillTool m_tool;
};

TEST_F(CutFillTool, StripHasItsOutlineAndAHatchLineEveryTwoUnitsInsideItsWidth)
{
    const struct
    {
        CMXVertex click;
        Points hatchHeights;
    } cases[] = {
        {{7, 2.0, 0}, {}},
        {{7, 4.0, 0}, {{0, 2, 0}}},
        {{7, 5.5, 0}, {{0, 2, 0}, {0, 4, 0}}},
        // Below the base side the strip and its hatching go down.
        {{7, -5.5, 0}, {{0, -2, 0}, {0, -4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click.y);
        m_undo.Clear();
        Start(MX_MODE_CUTFILL_LINE);
        EXPECT_EQ(Click(0, 0), MX_TOOL_DONE);
        EXPECT_EQ(Click(20, 0), MX_TOOL_DONE);
        EXPECT_EQ(Click(c.click.x, c.click.y), MX_TOOL_REDRAW);
        const std::vector<CMXEntity*> made = Made();
        ASSERT_EQ(made.size(), 1 + c.hatchHeights.size());
        EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, 6);
        const double w = c.click.y;
        EXPECT_TRUE(SamePoints(LineOf(made[0]), {{0, 0, 0}, {20, 0, 0}, {20, w, 0}, {0, w, 0}, {0, 0, 0}}));
        for (std::size_t i = 0; i < c.hatchHeights.size(); ++i) {
            const double h = c.hatchHeights[i].y;
            EXPECT_TRUE(SamePoints(LineOf(made[i + 1]), {{20, h, 0}, {0, h, 0}})) << i;
        }
        for (CMXEntity* entity : made) {
            EXPECT_EQ(entity->GetType(), MX_ENTITY_LINE);
            EXPECT_EQ(entity->m_crLineColor, 0x0000FFu);
            EXPECT_EQ(entity->m_nLineType, 2);
            EXPECT_EQ(entity->m_nLineWidth, 3);
            EXPECT_EQ(entity->m_nLayerId, m_pDataSet->m_nActiveLayerId);
            EXPECT_TRUE(entity->IsByLayer());
            EXPECT_EQ(m_pDataSet->FindEntityById(entity->m_nId), entity);
        }
        // The next strip starts afresh.
        EXPECT_EQ(m_tool.m_listCurrent.GetCount(), 0);
    }
    // One step each; undoing the last takes its whole strip away.
    const std::vector<CMXEntity*> last = Made();
    const int nId = last[0]->m_nId;
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), nullptr);
}

TEST_F(CutFillTool, BaseSideIgnoresAClickWithinAPixelAndSnapsANearAxis)
{
    const struct
    {
        CMXVertex second;
        int nVertices;
        CMXVertex expected;
    } cases[] = {
        {{11.2, 20.4, 0}, 1, {}},              // 1 pixel right: the same point
        {{11.2, -9.6, 0}, 2, {10.3, -9.6, 0}}, // 1 right, 30 down: exactly vertical
        {{40.3, 21.1, 0}, 2, {40.3, 20.6, 0}}, // 30 right, 1 up: exactly horizontal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second.x);
        Start(MX_MODE_CUTFILL_LINE);
        RightClick();
        Click(10.3, 20.6);
        EXPECT_EQ(Click(c.second.x, c.second.y), MX_TOOL_DONE);
        ASSERT_EQ(m_tool.m_listCurrent.GetCount(), c.nVertices);
        if (c.nVertices == 2) {
            EXPECT_EQ(m_tool.m_listCurrent.m_arrVertex[1].x, c.expected.x);
            EXPECT_EQ(m_tool.m_listCurrent.m_arrVertex[1].y, c.expected.y);
        }
    }
    EXPECT_TRUE(m_undo.GetUndoList().empty());
}

TEST_F(CutFillTool, NoWidthOrARightClickMakesNothing)
{
    Start(MX_MODE_CUTFILL_LINE);
    // A right click with no line does nothing.
    EXPECT_EQ(RightClick(), 1);
    Click(0, 0);
    Click(20, 0);
    // On the base side's line: no strip; the base side waits for the width.
    EXPECT_EQ(Click(35, 0), MX_TOOL_DONE);
    EXPECT_EQ(m_tool.m_listCurrent.GetCount(), 2);
    EXPECT_EQ(RightClick(), 1);
    EXPECT_EQ(m_tool.m_listCurrent.GetCount(), 0);
    EXPECT_TRUE(m_undo.GetUndoList().empty());
    for (short nMode : {MX_MODE_CUTFILL_FILL, MX_MODE_CUTFILL_CUT}) {
        Start(nMode);
        EXPECT_EQ(RightClick(), 1);
        EXPECT_EQ(m_tool.m_nStep, 0);
        // One click is no first line.
        Click(5, 5);
        EXPECT_EQ(RightClick(), 1);
        EXPECT_EQ(m_tool.m_nStep, 0);
    }
    EXPECT_TRUE(m_undo.GetUndoList().empty());
}

TEST_F(CutFillTool, RefusedEntitiesAreDeletedAndLeftOutOfTheUndoStep)
{
    CMXFrameServicesRecorder services;
    m_pDataSet->m_nActiveLayerId = 999;
    Start(MX_MODE_CUTFILL_LINE);
    Click(0, 0);
    Click(20, 0);
    Click(7, 5.5);
    EXPECT_TRUE(m_undo.GetUndoList().empty());
    EXPECT_EQ(services.Errors().size(), 1u);
}

TEST_F(CutFillTool, RubberBandIsTheStripSideAtTheSecondCorner)
{
    Start(MX_MODE_CUTFILL_LINE);
    Click(0, 0);
    Click(20, 0);
    m_dc.m_primitives.clear();
    m_tool.OnMouseMove(CMXVertex(10, 5, 0));
    m_tool.OnMouseMove(CMXVertex(3, 8, 0));
    // Drawn to (20, 5), then erased and drawn to (20, 8).
    ASSERT_EQ(m_dc.m_primitives.size(), 3u);
    const std::vector<QPoint> side5 = {m_draw.WorldToDevice(CMXVertex(20, 0, 0)),
                                       m_draw.WorldToDevice(CMXVertex(20, 5, 0))};
    const std::vector<QPoint> side8 = {m_draw.WorldToDevice(CMXVertex(20, 0, 0)),
                                       m_draw.WorldToDevice(CMXVertex(20, 8, 0))};
    EXPECT_EQ(m_dc.m_primitives[0].rings[0], side5);
    EXPECT_EQ(m_dc.m_primitives[1].rings[0], side5);
    EXPECT_EQ(m_dc.m_primitives[2].rings[0], side8);
}

// Triangles every 10 units along the second line, first at 10; the apex of a fill
// triangle is the mark itself.
TEST(CutFillSlopes, MarksFallEveryTenAlongTheSecondLine)
{
    const Points first = {{40, 10, 0}, {0, 10, 0}};
    const struct
    {
        const char* name;
        Points second;
        Points apexes;
    } cases[] = {
        {"length 10", {{0, 10, 0}, {0, 0, 0}}, {}},
        {"length 25", {{0, 0, 0}, {25, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}},
        // The vertex 10 from the start puts the mark at the next segment's start.
        {"vertex at 10", {{0, 10, 0}, {0, 0, 0}, {40, 0, 0}}, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
        // Marks carry across vertices: 4 + 8 + 12 puts them at 10 and 20.
        {"carried", {{0, 0, 0}, {4, 0, 0}, {12, 0, 0}, {24, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CMXVertexList> triangles =
            CMXCutFillTool::SlopeTriangles(ListOf(first), ListOf(c.second), MX_MODE_CUTFILL_FILL);
        ASSERT_EQ(triangles.size(), c.apexes.size());
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const double x = c.apexes[i].x;
            EXPECT_TRUE(SamePoints(Contents(triangles[i]), {{x, 0, 0}, {x - 1.5, 10, 0}, {x + 1.5, 10, 0}, {x, 0, 0}}))
                << i;
        }
    }
}

TEST(CutFillSlopes, ProbeTakesTheLaterSegmentOfTheFirstLineAndKeepsItsReachOnAMiss)
{
    // The first line passes the marks at 5, then again at 20: the later segment wins.
    const Points zigzag = {{40, 5, 0}, {0, 5, 0}, {0, 20, 0}, {40, 20, 0}};
    const std::vector<CMXVertexList> later =
        CMXCutFillTool::SlopeTriangles(ListOf(zigzag), ListOf({{40, 0, 0}, {0, 0, 0}}), MX_MODE_CUTFILL_FILL);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_TRUE(SamePoints(Contents(later[0]), {{30, 0, 0}, {28.5, 20, 0}, {31.5, 20, 0}, {30, 0, 0}}));

    // The mark at 20 lies beyond the first line's end: it keeps the reach of 7.
    const std::vector<CMXVertexList> kept = CMXCutFillTool::SlopeTriangles(
        ListOf({{15, 7, 0}, {0, 7, 0}}), ListOf({{0, 0, 0}, {30, 0, 0}}), MX_MODE_CUTFILL_CUT);
    ASSERT_EQ(kept.size(), 2u);
    // A cut triangle has its apex on the first line and its base on the second.
    EXPECT_TRUE(SamePoints(Contents(kept[0]), {{10, 7, 0}, {11.5, 0, 0}, {8.5, 0, 0}, {10, 7, 0}}));
    EXPECT_TRUE(SamePoints(Contents(kept[1]), {{20, 7, 0}, {21.5, 0, 0}, {18.5, 0, 0}, {20, 7, 0}}));

    // A first line the probes never meet gives no triangle.
    EXPECT_TRUE(CMXCutFillTool::SlopeTriangles(ListOf({{90, 7, 0}, {80, 7, 0}}), ListOf({{0, 0, 0}, {30, 0, 0}}),
                                               MX_MODE_CUTFILL_FILL)
                    .empty());
}

TEST_F(CutFillTool, SwitchFromFillToCutKeepsTheFirstLine)
{
    Start(MX_MODE_CUTFILL_FILL);
    EXPECT_EQ(Click(40, 10), MX_TOOL_DONE);
    EXPECT_EQ(Click(0, 10), MX_TOOL_CHANGED);
    EXPECT_EQ(RightClick(), 1);
    EXPECT_EQ(m_tool.m_nStep, 1);
    // The dialog's other radio binds the tool again: the second line is drawn anew.
    Start(MX_MODE_CUTFILL_CUT);
    EXPECT_EQ(m_tool.m_listCurrent.GetCount(), 0);
    EXPECT_EQ(Click(0, 0), MX_TOOL_DONE);
    EXPECT_EQ(Click(40, 0), MX_TOOL_CHANGED);
    EXPECT_EQ(RightClick(), MX_TOOL_REDRAW);
    const std::vector<CMXEntity*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, 5);
    EXPECT_TRUE(SamePoints(RingOf(made[0]), {{10, 10, 0}, {11.5, 0, 0}, {8.5, 0, 0}, {10, 10, 0}}));
    for (CMXEntity* entity : made) {
        EXPECT_EQ(entity->GetType(), MX_ENTITY_POLYGON);
        EXPECT_EQ(entity->m_nLineType, 0);
        EXPECT_EQ(entity->m_nLineWidth, 3);
        EXPECT_EQ(entity->m_crLineColor, 0x0000FFu);
    }
    EXPECT_EQ(m_tool.m_nStep, 0);
    EXPECT_EQ(m_tool.m_listFirst.GetCount(), 2);
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);
}

} // namespace

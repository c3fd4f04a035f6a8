/*
 * Selected buildings are merged into one polygon, their convex hull, when their summed area covers
 * at least a given percentage of that hull. The tests put the parameters where the command's
 * dialog answer is read, run it on a hand-filled selection, and then look at the drawing layer,
 * the undo list and the shown prompts. Those three are shared by all runs within a test, so loops
 * undo or clear them before the next case. The last test calls the two static geometry functions
 * directly, without a data set.
 */
#include "GenerTestSupport.h"

#include "Platform/Prompt.h"
#include "general/MXGenerAggregation.h"

namespace {

class GenerAggregation : public GenerTest
{
protected:
    GenerAggregation()
    {
        Bind(m_command);
        m_params.strDrawingLayer = "BLOCK"; // names compare ignoring case
    }
    // Four unit squares at the corners of a 3 x 3 square: area 4 of a hull of 9 (44.4 %),
    // and a smaller one inside whose corners must not reach the hull.
    std::vector<CMXEntity*> CornerSquares()
    {
        return {AddPolygonOf(*m_pDataSet, {Square(0, 0, 1, 1)}), AddPolygonOf(*m_pDataSet, {Square(2, 0, 3, 1)}),
                AddLineThrough(*m_pDataSet, Square(2, 2, 3, 3)), AddLineThrough(*m_pDataSet, Square(0, 2, 1, 3))};
    }
    // The parameters are copied to the dialogs on each call, so a test may change m_params between
    // runs. The selection is rebuilt as well and marked done, which leaves nothing over from the
    // run before.
    short Run(const std::vector<CMXEntity*>& entities)
    {
        m_dialogs.m_aggregation = m_params;
        m_select.m_listSelected.RemoveAll();
        for (CMXEntity* entity : entities)
            m_select.m_listSelected.AddTail(entity);
        m_select.m_nSelectState = MX_SELECT_DONE;
        return m_command.Run(&m_select);
    }
    // Returns the first entity on the block layer, or null when the layer is empty. The cast is
    // unchecked: it relies on the source buildings lying on other layers, so that an aggregate is
    // what comes first.
    CMXPolygon* Aggregate() const
    {
        for (CMXEntity* entity : m_pBlockLayer->m_mxEntityList)
            return static_cast<CMXPolygon*>(entity);
        return nullptr;
    }

    CMXGenerAggregation m_command;
    MXAggregationParams m_params;
    CMXScriptedPrompts m_prompts;
};

TEST_F(GenerAggregation, RatioDecides)
{
    std::vector<CMXEntity*> buildings = CornerSquares();
    // This square adds 0.04 to the area of 4, and 4.04 / 9 is 44.9 %. With or without it the
    // coverage lies between the 44 and 45 of the cases below.
    buildings.push_back(AddPolygonOf(*m_pDataSet, {Square(1.4, 1.4, 1.6, 1.6)}));
    const struct
    {
        double dRatio;
        bool bAggregates;
    } cases[] = {{50.0, false}, {45.0, false}, {44.0, true}, {0.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dRatio);
        m_params.dRatio = c.dRatio;
        EXPECT_EQ(Run(buildings), c.bAggregates ? MX_TOOL_CHANGED : MX_TOOL_NONE);
        EXPECT_EQ(m_undo.CanUndo(), c.bAggregates);
        if (c.bAggregates) {
            CMXPolygon* aggregate = Aggregate();
            ASSERT_NE(aggregate, nullptr);
            // The hull of the outer squares: its corners lie on the 3 x 3 square's outline,
            // none inside it.
            const std::vector<CMXVertex> ring = Contents(*aggregate->GetRing(0));
            EXPECT_DOUBLE_EQ(aggregate->m_dArea, 9.0);
            EXPECT_EQ(ring.front(), ring.back());
            for (const CMXVertex& v : ring)
                EXPECT_TRUE(v.x == 0 || v.x == 3 || v.y == 0 || v.y == 3) << v.x << ", " << v.y;
            EXPECT_EQ(aggregate->m_crLineColor, 0x123456u);
            EXPECT_EQ(aggregate->m_nLineType, 3);
            EXPECT_EQ(aggregate->m_nLineWidth, 4);
            EXPECT_TRUE(aggregate->IsByLayer());
            // Takes the aggregate away again so that the next ratio starts from the same five
            // buildings. Clearing the list afterwards makes CanUndo speak for one run at a time.
            m_undo.Undo();
        }
        EXPECT_EQ(Aggregate(), nullptr);
        EXPECT_EQ(m_pDataSet->GetEntityCount(), 5);
        m_undo.Clear();
    }
    // Two buildings covering exactly half of their hull: a ratio equal to the coverage
    // aggregates.
    CMXEntity* a = AddPolygonOf(*m_pDataSet, {Square(10, 0, 12, 1)});
    CMXEntity* b = AddPolygonOf(*m_pDataSet, {Square(10, 3, 12, 4)});
    // Each building is 2 x 1, so they cover 4 of a 2 x 4 hull of 8. The five earlier buildings are
    // still in the data set but not selected, and do not count.
    m_params.dRatio = 50.0;
    EXPECT_EQ(Run({a, b}), MX_TOOL_CHANGED);
    // The prompts were not cleared in this test, so this also covers the runs below the ratio:
    // they end without a message.
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

TEST_F(GenerAggregation, DeleteSourceOneUndoStepRestoresTheBuildings)
{
    const std::vector<CMXEntity*> buildings = CornerSquares();
    m_params.dRatio = 40.0;
    m_params.bDeleteSource = true;
    EXPECT_EQ(Run(buildings), MX_TOOL_CHANGED);
    // Four buildings go and one aggregate comes, all within the single undo step checked next.
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 1);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, MX_MODE_AGGREGATION);
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 4);
    // Undo brings back the same objects under their old ids, not copies, so pointers held from
    // before stay valid.
    for (CMXEntity* building : buildings)
        EXPECT_EQ(Find(building->m_nId), building);
}

TEST_F(GenerAggregation, RefusalsSayWhyAndChangeNothing)
{
    CMXEntity* point = AddPointAt(*m_pDataSet, 1, 1);
    CMXEntity* open = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
    // A closed line whose corners lie on one line: no hull, no ratio.
    CMXEntity* flat = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}});
    const std::vector<CMXEntity*> buildings = CornerSquares();
    const struct
    {
        const char* name;
        std::vector<CMXEntity*> selection;
        std::string layer;
        short nResult;
        const char* message;
    } cases[] = {
        {"no layer given", buildings, "", MX_TOOL_CHANGED, "레이어를 입력하지 않았습니다."},
        {"no building", {point, open}, "Block", MX_TOOL_NONE, "선택된 건물 개체가 없습니다."},
        {"corners on one line",
         {flat},
         "Block",
         MX_TOOL_NONE,
         "선택된 건물들이 한 직선 위에 있어 영역을 만들 수 없습니다."},
        {"unknown layer", buildings, "Nowhere", MX_TOOL_NONE, "해당 레이어가 존재하지 않습니다."},
    };
    // A ratio of 0 lets every hull through, so no case can be refused for its coverage.
    m_params.dRatio = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.Clear();
        m_params.strDrawingLayer = c.layer;
        // A missing layer name gives MX_TOOL_CHANGED although nothing changes. The undo list and
        // the count of 7 (a point, two lines and four squares) are what prove that the data is
        // untouched.
        EXPECT_EQ(Run(c.selection), c.nResult);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(m_undo.CanUndo());
        EXPECT_EQ(m_pDataSet->GetEntityCount(), 7);
    }
}

TEST(GenerAggregationHull, DirectionAngleAndHull)
{
    EXPECT_DOUBLE_EQ(CMXGenerAggregation::DirectionAngle(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(CMXGenerAggregation::DirectionAngle(0, 2), M_PI / 2);
    // Angles run from 0 up to a full turn, so straight down is 3π/2 and not -π/2; the zero vector
    // gives 0.
    EXPECT_DOUBLE_EQ(CMXGenerAggregation::DirectionAngle(0, -2), 3 * M_PI / 2);
    EXPECT_DOUBLE_EQ(CMXGenerAggregation::DirectionAngle(-1, 0), M_PI);
    std::vector<CMXVertex> points = {{1, 1, 5}, {2, 0, 5}, {0, 0, 5}, {2, 2, 5}, {0, 2, 5}, {1, 0.5, 5}};
    // The points are replaced in place by the closed, counter-clockwise ring, with z set from 5 to
    // 0, and the area 2 x 2 is returned. (2,0) and (0,0) are equally low, and (2,0) comes first in
    // the input.
    EXPECT_DOUBLE_EQ(CMXGenerAggregation::ComputeConvexHull(points), 4.0);
    // The first lowest point starts; the inner points stay out.
    EXPECT_EQ(points, (std::vector<CMXVertex>{{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}));
}

} // namespace

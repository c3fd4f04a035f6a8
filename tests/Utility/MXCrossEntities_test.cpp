// Crossings of reference lines (three or more line ends at one rounded place), the points
// or polygon copies made from them in one undo step, and the count of polygons holding a
// whole reference line.
#include "../Vector/PickTestSupport.h"
#include "ScriptedProgress.h"

#include "Platform/Prompt.h"
#include "Utility/MXCrossEntities.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vertices = std::vector<CMXVertex>;

// A data set with a "road" layer for reference lines, a "block" layer for polygons and a target
// layer for what is made, together with the undo manager and the scripted prompts and progress
// that the calls need.
class CrossEntities : public ::testing::Test
{
protected:
    CrossEntities()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_undo.m_pMapFileSet = &m_sets;
        CMXUserLayer& group = *m_pDataSet->m_mxUserLayerList.GetAt(0);
        m_pRoads = AddLayer(*m_pDataSet, group, "road");
        m_pBlocks = AddLayer(*m_pDataSet, group, "block");
        m_pTarget = AddLayer(*m_pDataSet, group, "교차로");
    }
    // Runs before any member is destroyed, so the undo steps go while the map they refer to still
    // exists.
    ~CrossEntities() override { m_undo.Clear(); }

    void Road(const Vertices& vertices) { AddLineThrough(*m_pDataSet, vertices, m_pRoads->m_nLayerId); }

    // Declared first and therefore destroyed last; the pointers below lead into its data and are
    // not deleted here.
    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pRoads = nullptr;
    CMXSystemLayer* m_pBlocks = nullptr;
    CMXSystemLayer* m_pTarget = nullptr;
    CMXUndoManager m_undo;
    CMXScriptedPrompts m_prompts;
    CScriptedProgress m_progress;
};

} // namespace

TEST_F(CrossEntities, CrossingsAreWhereThreeLineEndsMeet)
{
    const struct Case
    {
        const char* name;
        std::vector<Vertices> lines;
        // Only line ends count, and they are compared after rounding. 5.0001, 4.9999 and 5.0004
        // all round to 5.000 and meet, while 5.002 stays apart and leaves just two ends at (5,5).
        // A line passing through the place adds nothing.
        int nCrossings;
    } cases[] = {
        {"three lines ending at one point",
         {{{0, 0, 0}, {5, 5, 0}}, {{10, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {5, 10, 0}}},
         1},
        {"two lines end to end", {{{0, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 0, 0}}}, 0},
        {"an end on the middle of another line", {{{0, 5, 0}, {10, 5, 0}}, {{5, 5, 0}, {5, 10, 0}}}, 0},
        {"ends that differ beyond the third decimal place",
         {{{0, 0, 0}, {5, 5, 0}}, {{10, 0, 0}, {5.0001, 5, 0}}, {{4.9999, 5.0004, 0}, {5, 10, 0}}},
         1},
        {"ends that differ in the third decimal place",
         {{{0, 0, 0}, {5, 5, 0}}, {{10, 0, 0}, {5.002, 5, 0}}, {{5, 5, 0}, {5, 10, 0}}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXSystemLayer layer;
        std::vector<CMXLine*> lines;
        for (const Vertices& vertices : c.lines) {
            auto* line = new CMXLine;
            line->m_mxVertices = ListOf(vertices);
            layer.m_mxEntityList.AddTail(line);
            lines.push_back(line);
        }
        EXPECT_EQ(MXFindCrossings({&layer}, 3).size(), static_cast<std::size_t>(c.nCrossings));
        // A layer named twice ("A;A") counts its line ends once.
        EXPECT_EQ(MXFindCrossings({&layer, &layer}, 3).size(), static_cast<std::size_t>(c.nCrossings));
        // The lines belong to this test, so the layer must let go of them before they are deleted,
        // or it would be left with dangling pointers.
        layer.m_mxEntityList.RemoveAll();
        for (CMXLine* line : lines)
            delete line;
    }
}

TEST_F(CrossEntities, PointsAndFacesAreOneUndoStep)
{
    Road({{0, 0, 0}, {5, 5, 0}});
    Road({{10, 0, 0}, {5, 5, 0}});
    Road({{5, 5, 0}, {5, 10, 0}});
    // An unusual colour, to show that the new point takes over the colour of the target layer.
    m_pTarget->m_crLineColor = 0x123456;

    EXPECT_EQ(MXMakeCrossEntities(*m_pDataSet, &m_undo, MX_CROSS_POINTS, {}, {m_pRoads}, *m_pTarget, 3, m_progress), 1);
    ASSERT_EQ(m_pTarget->m_mxEntityList.GetCount(), 1);
    const CMXEntity* point = m_pTarget->m_mxEntityList.GetAt(0);
    EXPECT_EQ(point->GetType(), MX_ENTITY_POINT);
    EXPECT_EQ(point->m_crLineColor, 0x123456u);
    EXPECT_TRUE(point->IsByLayer());
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    // One undo must take back everything the call made.
    m_undo.Undo();
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 0);

    // Faces: the crossing inside, on the outline, or only in a hole.
    const CMXEntity* holds = AddPolygonOf(*m_pDataSet, {Square(0, 0, 10, 10)}, m_pBlocks->m_nLayerId);
    // The crossing (5,5) is a corner of this square, and lying on the outline counts as inside.
    AddPolygonOf(*m_pDataSet, {Square(5, 5, 8, 8)}, m_pBlocks->m_nLayerId);
    // The hole from 4 to 6 surrounds the crossing, so this polygon is not copied although its
    // outer ring contains the point.
    AddPolygonOf(*m_pDataSet, {Square(0, 0, 20, 20), Square(4, 4, 6, 6)}, m_pBlocks->m_nLayerId);
    AddPolygonOf(*m_pDataSet, {Square(30, 30, 40, 40)}, m_pBlocks->m_nLayerId);
    // Empties the list, so that the single step found below can only come from making the faces.
    m_undo.Clear();
    EXPECT_EQ(
        MXMakeCrossEntities(*m_pDataSet, &m_undo, MX_CROSS_FACES, {m_pBlocks}, {m_pRoads}, *m_pTarget, 3, m_progress),
        2);
    ASSERT_EQ(m_pTarget->m_mxEntityList.GetCount(), 2);
    // The copy has the same outer ring as its source, and the four source polygons stay where they
    // are.
    EXPECT_EQ(Contents(*static_cast<CMXPolygon*>(m_pTarget->m_mxEntityList.GetAt(0))->GetRing(0)),
              Contents(*static_cast<const CMXPolygon*>(holds)->GetRing(0)));
    EXPECT_EQ(m_pBlocks->m_mxEntityList.GetCount(), 4);
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);

    // A source layer named twice gives each polygon once.
    m_undo.Undo();
    EXPECT_EQ(MXMakeCrossEntities(*m_pDataSet, &m_undo, MX_CROSS_FACES, {m_pBlocks, m_pBlocks}, {m_pRoads, m_pRoads},
                                  *m_pTarget, 3, m_progress),
              2);
    // Takes the copies away again, so the target layer is empty for the last call.
    m_undo.Undo();

    // Nothing made: the message, no step.
    m_undo.Clear();
    m_prompts.Clear();
    // The block layer holds polygons and no lines, so as a reference layer it gives no crossings.
    EXPECT_EQ(MXMakeCrossEntities(*m_pDataSet, &m_undo, MX_CROSS_POINTS, {}, {m_pBlocks}, *m_pTarget, 3, m_progress),
              0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"생성된 Entity가 없습니다."});
    EXPECT_FALSE(m_undo.CanUndo());
}

// The first square holds two whole lines and still counts once. The line from x = 25 to 35 leaves
// the second square at 30 and ends before the third begins at 40, so neither of those counts.
// Naming the layers twice leaves the result at 1.
TEST_F(CrossEntities, PolygonsHoldingAWholeReferenceLineAreCountedOnce)
{
    AddPolygonOf(*m_pDataSet, {Square(0, 0, 10, 10)}, m_pBlocks->m_nLayerId);
    AddPolygonOf(*m_pDataSet, {Square(20, 0, 30, 10)}, m_pBlocks->m_nLayerId);
    AddPolygonOf(*m_pDataSet, {Square(40, 0, 50, 10)}, m_pBlocks->m_nLayerId);
    Road({{1, 1, 0}, {2, 2, 0}});
    Road({{3, 3, 0}, {4, 4, 0}});
    Road({{25, 5, 0}, {35, 5, 0}});
    EXPECT_EQ(MXCountIntersectedPolygons({m_pBlocks}, {m_pRoads}), 1);
    EXPECT_EQ(MXCountIntersectedPolygons({m_pBlocks, m_pBlocks}, {m_pRoads, m_pRoads}), 1);
}

// The hole-polygon tool without a view: which picked polygons become holes of which (only
// strictly nested ones, several holes of one outer polygon grouped, whatever the pick
// order), the 0x62 undo step with its null-separated groups, and what a pick without a
// nested pair leaves.
#include "PickTestSupport.h"
#include "Platform/Prompt.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXMakeHolePolygon.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kDone = "Hole Polygon 생성을 완료하였습니다.";
const char* const kNothing = "포함가능한 폴리곤을 선택하여 주십시요!";

// Joins the tool, the undo manager and one active data set. Members are destroyed in reverse
// order, so the tool goes before the undo manager and the map file set it was given.
class HolePolygon : public ::testing::Test
{
public:
    HolePolygon()
    {
        m_pDataSet = AddDataSet(m_set);
        // The new data set has to be made the active one before the tool is used.
        m_set.m_nActiveId = m_pDataSet->m_nDataSetId;
        m_undo.m_pMapFileSet = &m_set;
        m_tool.Init(&m_set, &m_undo);
    }
    CMXPolygon* Add(const std::vector<CMXVertex>& ring)
    {
        return static_cast<CMXPolygon*>(AddPolygonOf(*m_pDataSet, {ring}));
    }
    // Picks the polygons (one click completing the selection) and presses Make.
    int PickAndMake(const std::vector<CMXPolygon*>& picks)
    {
        // The list carries the picks in the given order, which is how the tests vary it. Make
        // returns 1 when anything was made and 0 otherwise, not the number of polygons. Reset
        // clears the picks for the next round.
        CMXCursorList selected;
        for (CMXPolygon* p : picks)
            selected.AddTail(p);
        EXPECT_EQ(m_tool.OnLButtonDown(0, 0, &selected), MX_TOOL_DONE);
        const int nMade = m_tool.Make();
        m_tool.Reset();
        return nMade;
    }
    // Follows the order of the first layer's list, in which newly made polygons come last.
    std::vector<CMXPolygon*> Polygons()
    {
        std::vector<CMXPolygon*> polygons;
        for (CMXEntity* e : m_pDataSet->FindSystemLayerById(FirstLayerId(*m_pDataSet))->m_mxEntityList)
            polygons.push_back(static_cast<CMXPolygon*>(e));
        return polygons;
    }

    CMXScriptedPrompts m_prompts;
    CMXMapFileSet m_set;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager m_undo;
    CMXMakeHolePolygon m_tool;
};

TEST_F(HolePolygon, NestedPicksBecomeOnePolygonWithTheOuterStyleWhateverTheOrder)
{
    // Indexes into the polygons below: 0 is the outer one, 1 and 2 lie inside it and apart from
    // each other.
    const std::vector<std::vector<int>> orders = {{0, 1}, {1, 0}, {0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        CMXPolygon* big = Add(Square(0, 0, 100, 100));
        big->m_crLineColor = 0xABCDEF;
        big->m_nLineWidth = 4;
        big->m_strUFID = "UFID-BIG";
        const std::vector<CMXPolygon*> all = {big, Add(Square(10, 10, 30, 30)), Add(Square(60, 60, 80, 80))};
        std::vector<CMXPolygon*> picks;
        for (int i : order)
            picks.push_back(all[std::size_t(i)]);
        ASSERT_EQ(PickAndMake(picks), 1);
        const std::vector<CMXPolygon*> now = Polygons();
        // Three polygons less the picked ones plus the one made: two picks leave 2, three leave 1.
        ASSERT_EQ(now.size(), 4u - order.size());
        CMXPolygon* made = now.back();
        EXPECT_EQ(made->GetRingCount(), int(order.size()));
        EXPECT_EQ(made->m_crLineColor, 0xABCDEFu);
        EXPECT_EQ(made->m_nLineWidth, 4);
        // Colour and width come from the outer polygon, but its UFID does not, and the number is a
        // new one.
        EXPECT_TRUE(made->m_strUFID.empty());
        EXPECT_GT(made->m_nId, all.back()->m_nId);
        // Only the big square has a corner at x 100, so ring 0 is the outer ring even when a hole
        // was picked first.
        EXPECT_EQ(made->GetRing(0)->m_arrVertex[1], (CMXVertex{100, 0, 0}));
        const CMXUndoRecord& record = *m_undo.GetUndoList().back();
        EXPECT_EQ(record.m_nOperation, 0x62);
        // The outer polygon, its holes and a closing null: two picks give 3 items. The after list
        // holds the new polygon and its null.
        EXPECT_EQ(record.m_mxBeforeList.GetCount(), int(order.size()) + 1);
        EXPECT_EQ(record.m_mxBeforeList.GetAt(0), big);
        EXPECT_EQ(record.m_mxBeforeList.GetAt(int(order.size())), nullptr);
        EXPECT_EQ(record.m_mxAfterList.GetCount(), 2);
        EXPECT_EQ(m_prompts.ShownTexts().back(), kDone);
        m_undo.Undo();
        EXPECT_EQ(Polygons().size(), 3u);
        // Undo brings back the very same objects, not copies, so earlier pointers and numbers hold
        // again.
        for (CMXPolygon* p : all)
            EXPECT_EQ(m_pDataSet->FindEntityById(p->m_nId), p);
        // Empties the layer, since the counts above assume three polygons at the start of each
        // order.
        m_pDataSet->FindSystemLayerById(FirstLayerId(*m_pDataSet))->m_mxEntityList.DeleteAllEntities();
    }
}

// Touching the outer edge is enough to be refused: the first case has one vertex at x 0, on the
// border, with the rest inside.
TEST_F(HolePolygon, OnlyStrictlyNestedPolygonsBecomeHoles)
{
    struct Case
    {
        const char* name;
        std::vector<CMXVertex> inner;
    };
    const Case cases[] = {
        {"a vertex on the outer edge", {{0, 50, 0}, {20, 40, 0}, {20, 60, 0}, {0, 50, 0}}},
        {"side by side", Square(200, 0, 300, 100)},
        {"overlapping", Square(50, 50, 150, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.Clear();
        CMXPolygon* outer = Add(Square(0, 0, 100, 100));
        CMXPolygon* inner = Add(c.inner);
        EXPECT_EQ(PickAndMake({outer, inner}), 0);
        EXPECT_EQ(m_pDataSet->FindEntityById(outer->m_nId), outer);
        EXPECT_EQ(m_pDataSet->FindEntityById(inner->m_nId), inner);
        // A refused pick records no undo step and leaves both polygons in place.
        EXPECT_TRUE(m_undo.GetUndoList().empty());
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{kNothing});
    }
    // A single pick, and a pick without polygons, are refused the same way.
    m_prompts.Clear();
    EXPECT_EQ(PickAndMake({Add(Square(0, 0, 1, 1))}), 0);
    CMXCursorList empty;
    // An empty pick does not complete the selection, so Make is not called. One message is all
    // that both attempts leave.
    EXPECT_EQ(m_tool.OnLButtonDown(0, 0, &empty), MX_TOOL_NONE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{kNothing});
}

// A square in a square in a square: the middle one becomes a hole, so the innermost cannot be a
// hole as well. The right pair is picked hole first, to show that grouping goes by nesting.
TEST_F(HolePolygon, SeparatePairsAreGroupedAndNoHoleSitsInsideAnother)
{
    CMXPolygon* left = Add(Square(0, 0, 100, 100));
    CMXPolygon* leftHole = Add(Square(10, 10, 90, 90));
    CMXPolygon* inHole = Add(Square(40, 40, 60, 60));
    CMXPolygon* right = Add(Square(200, 0, 300, 100));
    CMXPolygon* rightHole = Add(Square(210, 10, 220, 20));
    ASSERT_EQ(PickAndMake({left, leftHole, inHole, rightHole, right}), 1);
    // The polygon inside the new hole stays as it was.
    EXPECT_EQ(m_pDataSet->FindEntityById(inHole->m_nId), inHole);
    const std::vector<CMXPolygon*> now = Polygons();
    // Five polygons less the four used plus two made. The untouched one stays first, and the new
    // ones follow it.
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[1]->GetRingCount(), 2);
    EXPECT_EQ(now[2]->GetRingCount(), 2);
    const CMXUndoRecord& record = *m_undo.GetUndoList().back();
    const std::vector<CMXEntity*> before = Items(record.m_mxBeforeList);
    // Each group starts with its outer polygon and ends with a null, and the after list has the
    // same number of groups in the same order, so the two can be matched.
    EXPECT_EQ(before, (std::vector<CMXEntity*>{left, leftHole, nullptr, right, rightHole, nullptr}));
    EXPECT_EQ(Items(record.m_mxAfterList), (std::vector<CMXEntity*>{now[1], nullptr, now[2], nullptr}));
}

} // namespace

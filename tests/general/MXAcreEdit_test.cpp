#include "GenerTestSupport.h"

#include "general/MXAcreEdit.h"

namespace {

class AcreEdit : public GenerTest
{
protected:
    AcreEdit()
    {
        m_tool.m_pDataSet = m_pDataSet;
        m_tool.m_pUndoManager = &m_undo;
    }
    // A click on the entity as the view passes it: the point pick's candidate, state 4.
    short Pick(CMXEntity* entity)
    {
        m_select.m_listCandidate.RemoveAll();
        if (entity)
            m_select.m_listCandidate.AddTail(entity);
        m_select.m_nSelectState = MX_SELECT_PICKED;
        return m_tool.Run(&m_select);
    }
    // The three clicks of one join; the result of the confirming one.
    short Join(CMXEntity* first, CMXEntity* second)
    {
        EXPECT_EQ(Pick(first), MX_TOOL_NONE);
        EXPECT_EQ(Pick(second), MX_TOOL_DONE);
        return Pick(nullptr);
    }

    CMXAcreEdit m_tool;
};

TEST_F(AcreEdit, FacingCornersMeetHalfWayAndOneUndoRestoresBoth)
{
    CMXEntity* a = AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 100)});
    CMXEntity* b = AddPolygonOf(*m_pDataSet, {Square(101, 0, 201, 100)});
    a->m_strUFID = "A";
    b->m_strUFID = "B";
    EXPECT_EQ(Join(a, b), MX_TOOL_CHANGED);
    EXPECT_EQ(RingOf(a->m_nId),
              (std::vector<CMXVertex>{{0, 0, 0}, {100.5, 0, 0}, {100.5, 100, 0}, {0, 100, 0}, {0, 0, 0}}));
    // The second ring's first vertex moved; the ring is closed on it again.
    EXPECT_EQ(RingOf(b->m_nId),
              (std::vector<CMXVertex>{{100.5, 0, 0}, {201, 0, 0}, {201, 100, 0}, {100.5, 100, 0}, {100.5, 0, 0}}));
    EXPECT_EQ(Find(a->m_nId)->m_strUFID, "A");
    EXPECT_EQ(Find(b->m_nId)->m_strUFID, "B");
    EXPECT_EQ(m_tool.m_nStep, 0);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, MX_MODE_ACRE_EDIT);
    m_undo.Undo();
    EXPECT_EQ(Find(a->m_nId), a);
    EXPECT_EQ(Find(b->m_nId), b);
    EXPECT_EQ(RingOf(b->m_nId), Square(101, 0, 201, 100));
}

TEST_F(AcreEdit, Layouts)
{
    const struct
    {
        const char* name;
        std::vector<CMXVertex> first;
        std::vector<CMXVertex> second;
        bool bJoined;
        std::vector<CMXVertex> expectedFirst;
    } cases[] = {
        // Small parcels pair badly: (0, 0) already takes (2, 0), 2.0 away, from (1, 0).
        {"small parcels", Square(0, 0, 1, 1), Square(2, 0, 3, 1), true, {{1, 0, 0}, {1.5, 1, 0}, {0, 1, 0}, {1, 0, 0}}},
        {"3.2 apart", Square(0, 0, 100, 100), Square(103.2, 0, 200, 100), false, {}},
        // A free vertex half a unit off the joined boundary goes; one a unit off stays.
        {"free vertex 0.5 off",
         {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}},
         Square(101, 0, 201, 100),
         true,
         {{0, 0, 0}, {100.5, 0, 0}, {100.5, 100, 0}, {0, 100, 0}, {0, 0, 0}}},
        {"free vertex 1.0 off",
         {{0, 0, 0}, {100, 0, 0}, {99.5, 50, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}},
         Square(101, 0, 201, 100),
         true,
         {{0, 0, 0}, {100.5, 0, 0}, {99.5, 50, 0}, {100.5, 100, 0}, {0, 100, 0}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXEntity* a = AddPolygonOf(*m_pDataSet, {c.first});
        CMXEntity* b = AddPolygonOf(*m_pDataSet, {c.second});
        EXPECT_EQ(Join(a, b), c.bJoined ? MX_TOOL_CHANGED : MX_TOOL_NONE);
        EXPECT_EQ(m_undo.CanUndo(), c.bJoined);
        EXPECT_EQ(RingOf(a->m_nId), c.bJoined ? c.expectedFirst : c.first);
        EXPECT_EQ(m_tool.m_nStep, 0);
        m_undo.Clear();
    }
}

TEST_F(AcreEdit, PicksThatAreNotASecondPolygonAreIgnored)
{
    CMXEntity* a = AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 100)});
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {5, 5, 0}});
    EXPECT_EQ(Pick(line), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.m_nStep, 0);
    EXPECT_EQ(Pick(a), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.m_nStep, 1);
    // The same parcel again has no boundary to share with itself.
    EXPECT_EQ(Pick(a), MX_TOOL_NONE);
    EXPECT_EQ(Pick(line), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.m_nStep, 1);
    EXPECT_FALSE(m_undo.CanUndo());
    EXPECT_EQ(Find(a->m_nId), a);
}

} // namespace

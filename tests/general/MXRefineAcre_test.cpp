// Refine acre: land-category polygons become closed lines, farmland neighbours give their
// common boundary once, in the digitising sense of the second polygon; Cancel changes
// nothing; one undo step restores everything.
#include "GenerTestSupport.h"
#include "ScriptedGenerProgress.h"

#include "Vector/Data/MXUserLayer.h"
#include "general/MXRefineAcre.h"

namespace {

using Ring = std::vector<CMXVertex>;

Ring Reversed(Ring ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

} // namespace

class RefineAcreTest : public GenerTest
{
protected:
    RefineAcreTest()
    {
        m_pLandGroup = AddGroup(*m_pDataSet, "D002");
        m_pLandLayer = AddLayer(*m_pDataSet, *m_pLandGroup, "land");
        m_pFarmGroup = AddGroup(*m_pDataSet, "D001");
        m_pFarmLayer = AddLayer(*m_pDataSet, *m_pFarmGroup, "farm");
        m_pFarmLayer2 = AddLayer(*m_pDataSet, *m_pFarmGroup, "farm2");
    }

    int Run(IMXOperationProgress* pProgress = nullptr)
    {
        CMXRefineAcre worker;
        worker.SetContext(m_pDataSet, &m_undo);
        worker.m_pProgress = pProgress;
        return worker.Run(m_pLandGroup, m_pFarmGroup);
    }

    CMXEntity* Farm(const Ring& ring, CMXSystemLayer* layer = nullptr)
    {
        return AddPolygonOf(*m_pDataSet, {ring}, (layer ? layer : m_pFarmLayer)->m_nLayerId);
    }

    static std::vector<CMXEntity*> EntitiesOf(const CMXSystemLayer* layer)
    {
        return std::vector<CMXEntity*>(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
    }

    static std::vector<Ring> LinesOf(const CMXSystemLayer* layer)
    {
        std::vector<Ring> lines;
        for (CMXEntity* entity : layer->m_mxEntityList) {
            EXPECT_EQ(entity->GetType(), MX_ENTITY_LINE);
            if (entity->GetType() == MX_ENTITY_LINE)
                lines.push_back(Contents(static_cast<CMXLine*>(entity)->m_mxVertices));
        }
        return lines;
    }

    CMXUserLayer* m_pLandGroup = nullptr;
    CMXSystemLayer* m_pLandLayer = nullptr;
    CMXUserLayer* m_pFarmGroup = nullptr;
    CMXSystemLayer* m_pFarmLayer = nullptr;
    CMXSystemLayer* m_pFarmLayer2 = nullptr;
};

// Two counter-clockwise parcels run their common boundary in opposite directions, so
// its segments do not chain; a second parcel digitised the other way chains them.
TEST_F(RefineAcreTest, CommonBoundaryFollowsTheDigitisingSenses)
{
    // The left parcel's right side has a middle vertex at (2, 1): two common segments.
    const Ring left = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    const Ring right = {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, 1, 0}, {2, 0, 0}};
    const struct
    {
        const char* name;
        Ring second;
        std::vector<Ring> lines;
    } cases[] = {
        {"same sense", right, {{{2, 1, 0}, {2, 0, 0}}, {{2, 2, 0}, {2, 1, 0}}}},
        {"opposite senses", Reversed(right), {{{2, 0, 0}, {2, 1, 0}, {2, 2, 0}}}},
        {"extra vertex on one side only", {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, 0, 0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXEntity* first = Farm(left);
        first->m_crLineColor = 0x445566;
        Farm(c.second, m_pFarmLayer);
        EXPECT_EQ(Run(), c.lines.empty() ? 0 : 1);
        EXPECT_EQ(LinesOf(m_pFarmLayer), c.lines);
        for (CMXEntity* line : m_pFarmLayer->m_mxEntityList)
            EXPECT_EQ(line->m_crLineColor, 0x445566u);
        m_undo.Undo();
        m_undo.Clear();
        for (CMXEntity* entity : EntitiesOf(m_pFarmLayer)) {
            m_pDataSet->RemoveEntity(entity);
            delete entity;
        }
    }
}

TEST_F(RefineAcreTest, LandCategoryBecomesClosedLinesAndLoneParcelLeavesNothing)
{
    const Ring land = {{10, 10, 4}, {12, 10, 4}, {12, 12, 4}, {10, 10, 4}};
    CMXEntity* landPolygon = AddPolygonOf(*m_pDataSet, {land, Square(10.5, 10.5, 11, 11)}, m_pLandLayer->m_nLayerId);
    AddPolygonOf(*m_pDataSet, {Square(20, 20, 21, 21)}, m_pLandLayer->m_nLayerId);
    CMXEntity* lone = Farm(Square(30, 30, 31, 31), m_pFarmLayer2);
    CMXEntity* keptLine = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {1, 1, 0}}, m_pFarmLayer->m_nLayerId);
    ScriptedGenerProgress progress;
    EXPECT_EQ(Run(&progress), 0);
    EXPECT_EQ(progress.m_nSteps, 4);
    EXPECT_EQ(LinesOf(m_pLandLayer), (std::vector<Ring>{land, Square(20, 20, 21, 21)}));
    EXPECT_EQ(EntitiesOf(m_pFarmLayer), std::vector<CMXEntity*>{keptLine});
    EXPECT_TRUE(EntitiesOf(m_pFarmLayer2).empty());
    EXPECT_EQ(m_pDataSet->FindEntityById(lone->m_nId), nullptr);
    EXPECT_EQ(m_pDataSet->FindEntityById(landPolygon->m_nId), nullptr);
}

// Three parcels in a row: each common boundary is found once, by the earlier parcel; the
// run is one undo step, and a Cancel in the middle leaves everything as it was.
TEST_F(RefineAcreTest, OneUndoStepAndCancelRestoresExactly)
{
    Farm(Square(0, 0, 1, 1));
    Farm(Square(1, 0, 2, 1));
    Farm(Square(2, 0, 3, 1));
    AddPolygonOf(*m_pDataSet, {Square(10, 10, 11, 11)}, m_pLandLayer->m_nLayerId);
    const std::vector<CMXEntity*> farm = EntitiesOf(m_pFarmLayer);
    const std::vector<CMXEntity*> land = EntitiesOf(m_pLandLayer);
    m_pDataSet->m_bModified = 0;

    // Cancel once the first parcel has found its neighbour.
    ScriptedGenerProgress cancelling(3);
    EXPECT_EQ(Run(&cancelling), CMXRefineAcre::kCancelled);
    EXPECT_EQ(EntitiesOf(m_pFarmLayer), farm);
    EXPECT_EQ(EntitiesOf(m_pLandLayer), land);
    EXPECT_FALSE(m_undo.CanUndo());
    EXPECT_FALSE(m_pDataSet->m_bModified);

    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(LinesOf(m_pFarmLayer), (std::vector<Ring>{{{1, 1, 0}, {1, 0, 0}}, {{2, 1, 0}, {2, 0, 0}}}));
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, 51);
    m_undo.Undo();
    std::vector<CMXEntity*> restored = EntitiesOf(m_pFarmLayer);
    std::sort(restored.begin(), restored.end());
    std::vector<CMXEntity*> expected = farm;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(EntitiesOf(m_pLandLayer), land);
}

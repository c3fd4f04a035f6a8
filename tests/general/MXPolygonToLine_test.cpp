// Polygon to line: the shared-edge table, the attributes the lines take, one undo step
// per layer group and a Cancel that leaves the group as it was.
#include "GenerTestSupport.h"
#include "ScriptedGenerProgress.h"

#include "Vector/Data/MXUserLayer.h"
#include "general/MXPolygonToLine.h"

namespace {

using Ring = std::vector<CMXVertex>;

struct Shape
{
    bool bBlockLayer; // the group's second system layer instead of its first
    std::vector<Ring> rings;
};

// The square 0..1 whose first segment is its right side, and the square 1..2 whose
// second segment is its left side: they share that side.
const Ring kFirstShared = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
const Ring kSecondShared = {{2, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
const std::vector<Ring> kLinesOfPair = {
    {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {1, 1, 0}}, {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}}};

Ring Shifted(const Ring& ring, double dx, double z)
{
    Ring out;
    for (const CMXVertex& v : ring)
        out.emplace_back(v.x < 1.5 ? v.x + dx : v.x, v.y, z);
    return out;
}

} // namespace

class PolygonToLineTest : public GenerTest
{
protected:
    CMXUserLayer* Group() const { return *m_pDataSet->m_mxUserLayerList.begin(); }

    std::vector<CMXEntity*> Add(const std::vector<Shape>& shapes)
    {
        std::vector<CMXEntity*> added;
        for (const Shape& shape : shapes)
            added.push_back(
                AddPolygonOf(*m_pDataSet, shape.rings, shape.bBlockLayer ? m_pBlockLayer->m_nLayerId : m_nLayer));
        return added;
    }

    // Every entity of the group, layer by layer in list order.
    std::vector<CMXEntity*> Entities() const
    {
        std::vector<CMXEntity*> all;
        for (CMXSystemLayer* layer : Group()->m_mxSystemLayerList)
            all.insert(all.end(), layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
        return all;
    }

    std::vector<Ring> Lines() const
    {
        std::vector<Ring> lines;
        for (CMXEntity* entity : Entities())
            if (entity->GetType() == MX_ENTITY_LINE)
                lines.push_back(Contents(static_cast<CMXLine*>(entity)->m_mxVertices));
        return lines;
    }

    int Run(IMXOperationProgress* pProgress = nullptr)
    {
        CMXPolygonToLine worker;
        EXPECT_EQ(worker.SetContext(m_pDataSet, &m_undo), 1);
        worker.m_pProgress = pProgress;
        return worker.Run(Group());
    }
};

TEST_F(PolygonToLineTest, SharedEdgeTable)
{
    const Ring hole = {{0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.4, 0.4, 0}, {0.2, 0.2, 0}};
    const struct
    {
        const char* name;
        std::vector<Shape> shapes;
        int nPairs;
        std::vector<bool> kept;
        std::vector<Ring> lines;
    } cases[] = {
        {"first and second segment shared",
         {{false, {kFirstShared}}, {false, {kSecondShared}}},
         2,
         {false, false},
         kLinesOfPair},
        {"different system layers", {{false, {kFirstShared}}, {true, {kSecondShared}}}, 0, {true, true}, {}},
        {"fully shared", {{false, {kFirstShared}}, {false, {Square(0, 0, 1, 1)}}}, 2, {false, false}, {}},
        {"within 1e-6, z dropped",
         {{false, {Shifted(kFirstShared, 0.0, 7.0)}}, {false, {Shifted(kSecondShared, -5e-7, 3.0)}}},
         2,
         {false, false},
         {kLinesOfPair[0], {{2, 1, 0}, {1 - 5e-7, 1, 0}}, {{1 - 5e-7, 0, 0}, {2, 0, 0}, {2, 1, 0}}}},
        {"beyond 1e-6", {{false, {kFirstShared}}, {false, {Shifted(kSecondShared, -2e-6, 0.0)}}}, 0, {true, true}, {}},
        {"lone polygon", {{false, {kFirstShared}}}, 0, {true}, {}},
        {"hole lost with its polygon",
         {{false, {kFirstShared, hole}}, {false, {kSecondShared}}},
         2,
         {false, false},
         kLinesOfPair},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_undo.Clear();
        for (CMXEntity* entity : Entities()) {
            m_pDataSet->RemoveEntity(entity);
            delete entity;
        }
        const std::vector<CMXEntity*> polygons = Add(c.shapes);
        EXPECT_EQ(Run(), c.nPairs);
        const std::vector<CMXEntity*> after = Entities();
        for (std::size_t i = 0; i < polygons.size(); ++i)
            EXPECT_EQ(std::count(after.begin(), after.end(), polygons[i]) == 1, c.kept[i]) << i;
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(m_undo.GetUndoList().size(), c.nPairs > 0 ? 1u : 0u);
    }
}

TEST_F(PolygonToLineTest, LinesLookLikeTheirPolygonAndOneUndoRestoresAll)
{
    CMXEntity* first = Add({{false, {kFirstShared}}, {false, {kSecondShared}}})[0];
    first->m_byFlags = 0;
    first->m_crLineColor = 0xABCDEF;
    first->m_nLineType = 5;
    first->m_nLineWidth = 7;
    const std::vector<CMXEntity*> before = Entities();
    ASSERT_EQ(Run(), 2);
    const std::vector<CMXEntity*> after = Entities();
    ASSERT_EQ(after.size(), 3u);
    const CMXEntity& line = *after[0];
    EXPECT_EQ(line.GetType(), MX_ENTITY_LINE);
    EXPECT_EQ(line.m_byFlags, 0);
    EXPECT_EQ(line.m_crLineColor, 0xABCDEFu);
    EXPECT_EQ(line.m_nLineType, 5);
    EXPECT_EQ(line.m_nLineWidth, 7);
    EXPECT_EQ(line.m_nLayerId, m_nLayer);
    EXPECT_NE(line.m_nId, first->m_nId);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, 51);

    m_undo.Undo();
    std::vector<CMXEntity*> undone = Entities();
    std::sort(undone.begin(), undone.end());
    std::vector<CMXEntity*> expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(undone, expected);
    m_undo.Redo();
    EXPECT_EQ(Lines(), kLinesOfPair);
}

TEST_F(PolygonToLineTest, CancelLeavesTheGroupAsItWas)
{
    Add({{false, {kFirstShared}}, {false, {kSecondShared}}, {false, {Square(5, 5, 6, 6)}}});
    const std::vector<CMXEntity*> before = Entities();
    m_pDataSet->m_bModified = 0;
    // Cancel once the first polygon has found its neighbour.
    ScriptedGenerProgress progress(3);
    EXPECT_EQ(Run(&progress), CMXPolygonToLine::kCancelled);
    EXPECT_EQ(Entities(), before);
    EXPECT_FALSE(m_undo.CanUndo());
    EXPECT_FALSE(m_pDataSet->m_bModified);
}

// A polygon far larger than its neighbours is still compared with each of them, and the
// bar steps once per entity.
TEST_F(PolygonToLineTest, LargePolygonMeetsEverySmallNeighbour)
{
    constexpr int kSmall = 60;
    Ring big;
    for (int x = 0; x <= kSmall; ++x)
        big.emplace_back(x, 1, 0);
    big.insert(big.end(), {{kSmall, 61, 0}, {0, 61, 0}, {0, 1, 0}});
    std::vector<Shape> shapes = {{false, {big}}};
    for (int x = 0; x < kSmall; ++x)
        shapes.push_back({false, {Square(x, 0, x + 1, 1)}});
    Add(shapes);
    AddLineThrough(*m_pDataSet, {{100, 100, 0}, {101, 101, 0}});
    ScriptedGenerProgress progress;
    EXPECT_EQ(Run(&progress), 2 * kSmall + 2 * (kSmall - 1));
    EXPECT_EQ(progress.m_nSteps, kSmall + 2);
    int nPolygons = 0;
    for (CMXEntity* entity : Entities())
        nPolygons += entity->GetType() == MX_ENTITY_POLYGON;
    EXPECT_EQ(nPolygons, 0);
    // The big polygon keeps its three free sides as one line; each small square its
    // bottom, the first one its left side apart; the line was there before.
    EXPECT_EQ(Lines().size(), 1u + kSmall + 1u + 1u);
}

// Amalgamation: which road polygons centre lines show to be narrow (or leave alone), and
// the move into "Amalgamation Error" as one undo step.
#include "GenerTestSupport.h"

#include "Vector/Data/MXUserLayer.h"
#include "general/MXAmalgamation.h"

class AmalgamationTest : public GenerTest
{
protected:
    AmalgamationTest()
    {
        m_pRoadGroup = AddGroup(*m_pDataSet, "A001");
        m_pRoadLayer = AddLayer(*m_pDataSet, *m_pRoadGroup, "road");
        m_pCentreGroup = AddGroup(*m_pDataSet, "A002");
        m_pCentreLayer = AddLayer(*m_pDataSet, *m_pCentreGroup, "centre");
        m_pSmallRoad = AddLayer(*m_pDataSet, *m_pCentreGroup, "3119");
    }

    // A road 20 long (x 0..20) and the given width (y 0..width).
    CMXEntity* Road(double dWidth, double x0 = 0.0)
    {
        return AddPolygonOf(*m_pDataSet, {Square(x0, 0, x0 + 20, dWidth)}, m_pRoadLayer->m_nLayerId);
    }
    CMXEntity* Centre(std::vector<CMXVertex> vertices, CMXSystemLayer* layer = nullptr)
    {
        return AddLineThrough(*m_pDataSet, vertices, (layer ? layer : m_pCentreLayer)->m_nLayerId);
    }

    // Runs and moves with the given width; the polygons now in the error layer.
    std::vector<int> Amalgamate(double dWidth, bool bExcludeSmallRoads = true)
    {
        CMXAmalgamation amalgamation;
        amalgamation.m_pDataSet = m_pDataSet;
        amalgamation.m_pRoadAreaLayer = m_pRoadGroup;
        amalgamation.m_pCentreLineLayer = m_pCentreGroup;
        amalgamation.m_pSmallRoadLayer = bExcludeSmallRoads ? m_pSmallRoad : nullptr;
        amalgamation.m_dWidth = dWidth;
        amalgamation.Run(nullptr);
        m_bLayerMade = amalgamation.MoveListed(&m_undo);
        return Moved();
    }

    std::vector<int> Moved() const
    {
        std::vector<int> ids;
        if (CMXSystemLayer* error = m_pDataSet->FindSystemLayerByName("Amalgamation Error"))
            for (CMXEntity* entity : error->m_mxEntityList)
                ids.push_back(entity->m_nId);
        return ids;
    }

    CMXUserLayer* m_pRoadGroup = nullptr;
    CMXSystemLayer* m_pRoadLayer = nullptr;
    CMXUserLayer* m_pCentreGroup = nullptr;
    CMXSystemLayer* m_pCentreLayer = nullptr;
    CMXSystemLayer* m_pSmallRoad = nullptr;
    bool m_bLayerMade = false;
};

// A centre line along the road from one short side to the other: the road is narrow when
// its width lies strictly between 1.0 and the Width.
TEST_F(AmalgamationTest, WidthAtTheLineMiddleDecides)
{
    const struct
    {
        double dRoadWidth;
        double dWidth;
        bool bMoved;
    } cases[] = {{2.0, 3.0, true},  {3.5, 3.0, false}, {3.0, 3.0, false},
                 {1.0, 3.0, false}, {0.8, 1.0, false}, {1.5, 1.0, false}};
    double x0 = 0.0;
    std::vector<int> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dRoadWidth << " at " << c.dWidth);
        const int nId = Road(c.dRoadWidth, x0)->m_nId;
        Centre({{x0, c.dRoadWidth / 2, 0}, {x0 + 20, c.dRoadWidth / 2, 0}});
        if (c.bMoved)
            expected.push_back(nId);
        EXPECT_EQ(Amalgamate(c.dWidth), expected);
        x0 += 100.0;
    }
}

TEST_F(AmalgamationTest, RoadWithoutCentreLineIsMovedAndSmallRoadsNeverCount)
{
    const int nLone = Road(5.0)->m_nId;
    // A wide road whose only line lies in the small-road layer.
    const int nSmall = Road(5.0, 100)->m_nId;
    Centre({{100, 2.5, 0}, {120, 2.5, 0}}, m_pSmallRoad);
    EXPECT_EQ(Amalgamate(3.0), (std::vector<int>{nLone, nSmall}));
    EXPECT_TRUE(m_bLayerMade);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    m_undo.Undo();
    EXPECT_TRUE(Moved().empty());
    EXPECT_EQ(m_pRoadLayer->m_mxEntityList.GetCount(), 2);
    // With no small-road layer the line counts, and the wide road stays.
    EXPECT_EQ(Amalgamate(3.0, false), std::vector<int>{nLone});
}

// A line ending inside the road: the road goes only when every centre line near that end
// (within the 2 x 2 square around it) is narrow.
TEST_F(AmalgamationTest, InnerEndNeedsEveryNearbyLineNarrow)
{
    const int nNarrow = Road(2.0)->m_nId;
    Centre({{0, 1, 0}, {10, 1, 0}});
    Centre({{10, 1, 0}, {10.5, 1.5, 0}, {12, 1, 0}}); // narrow at its middle as well

    const int nKept = Road(2.0, 100)->m_nId;
    Centre({{100, 1, 0}, {110, 1, 0}});
    // Its probe meets no edge: width 0, not narrow.
    Centre({{110.5, 0.5, 0}, {110.5, 0.6, 0}});

    const std::vector<int> moved = Amalgamate(3.0);
    EXPECT_EQ(moved, std::vector<int>{nNarrow});
    EXPECT_NE(m_pDataSet->FindEntityById(nKept), nullptr);
}

// A line across the road and out again is judged by its piece inside. An end on the
// straight extension of an edge counts as on the outline, even far from that edge.
TEST_F(AmalgamationTest, ThroughLinesAreClippedAndEndsOnEdgeExtensionsCount)
{
    const int nCrossed = Road(2.0)->m_nId;
    Centre({{-5, 1, 0}, {25, 1, 0}});
    // An L-shaped road: its upper arm is 2 wide, its lower arm ends at the edge x = 120.
    const int nExtension =
        AddPolygonOf(*m_pDataSet,
                     {{{100, 0, 0}, {120, 0, 0}, {120, 10, 0}, {130, 10, 0}, {130, 12, 0}, {100, 12, 0}, {100, 0, 0}}},
                     m_pRoadLayer->m_nLayerId)
            ->m_nId;
    // Its end (120, 11) lies inside the upper arm, on the extension of the edge x = 120.
    Centre({{100, 11, 0}, {120, 11, 0}});
    // A line near that end that is not narrow: had the end counted as inside, this line
    // would have kept the road.
    Centre({{120.5, 10.5, 0}, {120.5, 10.6, 0}});
    EXPECT_EQ(Amalgamate(3.0), (std::vector<int>{nCrossed, nExtension}));
}

TEST_F(AmalgamationTest, ErrorLayerIsReused)
{
    CMXUserLayer* error = AddGroup(*m_pDataSet, "error");
    CMXSystemLayer* errorLayer = AddLayer(*m_pDataSet, *error, "AMALGAMATION ERROR");
    const int nGroups = m_pDataSet->m_mxUserLayerList.GetCount();
    const int nRoad = Road(4.0)->m_nId;
    EXPECT_EQ(Amalgamate(3.0), std::vector<int>{nRoad});
    EXPECT_FALSE(m_bLayerMade);
    EXPECT_EQ(m_pDataSet->m_mxUserLayerList.GetCount(), nGroups);
    EXPECT_EQ(error->m_mxSystemLayerList.GetCount(), 1);
    EXPECT_EQ(errorLayer->m_mxEntityList.GetCount(), 1);
}

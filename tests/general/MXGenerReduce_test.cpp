#include "GenerTestSupport.h"

#include "general/MXGenerReduce.h"
#include "general/MXGenerSeparate.h"

#include <cmath>

namespace {

std::vector<CMXVertex> Reduced(const std::vector<CMXVertex>& outline, double dTolerance)
{
    const std::optional<CMXVertexList> result = CMXGenerReduce::ReduceOutline(ListOf(outline), dTolerance);
    return result ? Contents(*result) : std::vector<CMXVertex>{};
}

// The corner of the separate square at (sx, sy) * 6.25 from the centre, turned by t.
CMXVertex Corner(const CMXVertex& centre, double dDegrees, double sx, double sy)
{
    const double t = dDegrees * M_PI / 180.0;
    const double dx = sx * 6.25, dy = sy * 6.25;
    return {centre.x + std::cos(t) * dx - std::sin(t) * dy, centre.y + std::sin(t) * dx + std::cos(t) * dy, 0};
}

void ExpectSquare(const std::vector<CMXVertex>& ring, const CMXVertex& centre, double dDegrees)
{
    ASSERT_EQ(ring.size(), 5u);
    const double corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(Near2D(ring[k], Corner(centre, dDegrees, corners[k][0], corners[k][1]), 1e-9)) << k;
}

} // namespace

TEST(GenerReduce, ReduceOutlineCases)
{
    // A notch two units wide in the top wall of a 20 x 20 building.
    const std::vector<CMXVertex> notched = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {2, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    const std::vector<CMXVertex> square20 = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    // The two close vertices are the first one and the last distinct one; the first is the
    // nearer to the centre and goes, so the ring must be closed on the new first vertex.
    const std::vector<CMXVertex> cornerCut = {{1, 0.5, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 1, 0}, {1, 0.5, 0}};
    const struct
    {
        const char* name;
        std::vector<CMXVertex> outline;
        double dTolerance;
        std::vector<CMXVertex> expected; // empty: unchanged
    } cases[] = {
        {"10 x 10 with the default tolerance", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 12.5, {}},
        {"pair exactly at the tolerance", notched, 2.0, square20},
        {"pair just beyond the tolerance", notched, 1.999, {}},
        {"first vertex removed, ring closed again",
         cornerCut,
         2.0,
         {{20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 1, 0}, {20, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reduced(c.outline, c.dTolerance), c.expected);
    }
}

TEST_F(GenerTest, ReducePassesOpenLinesAndDropsAPolygonsHoles)
{
    CMXEntity* open = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {2, 20, 0}, {0, 20, 0}});
    CMXEntity* polygon =
        AddPolygonOf(*m_pDataSet, {{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {2, 20, 0}, {0, 20, 0}, {0, 0, 0}},
                                   {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 5, 0}}});
    polygon->m_strUFID = "POLYGON-UFID";
    CMXGenerReduce command;
    Bind(command);
    m_dialogs.m_reduce = 2.0;
    // A point pick: one entity, state 4.
    Select({open, polygon}, MX_SELECT_PICKED);
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    EXPECT_EQ(Find(open->m_nId), open);
    auto* replacement = static_cast<CMXPolygon*>(Find(polygon->m_nId));
    ASSERT_NE(replacement, polygon);
    EXPECT_EQ(replacement->GetRingCount(), 1);
    EXPECT_EQ(RingOf(polygon->m_nId),
              (std::vector<CMXVertex>{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}}));
    EXPECT_EQ(replacement->m_strUFID, "POLYGON-UFID");
    EXPECT_EQ(replacement->m_nLayerId, polygon->m_nLayerId);
    EXPECT_DOUBLE_EQ(replacement->m_dArea, 400.0);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, MX_MODE_REDUCE);
    m_undo.Undo();
    EXPECT_EQ(Find(polygon->m_nId), polygon);
    EXPECT_EQ(RingOf(polygon->m_nId, 1).size(), 4u);
}

TEST(GenerSeparate, SeparateOutlineCases)
{
    auto rectangle = [](double x0, double y0, double w, double h) {
        return std::vector<CMXVertex>{{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}, {x0, y0, 0}};
    };
    // A 4 x 2 rectangle turned by 30 degrees about (50, 50).
    std::vector<CMXVertex> turned;
    const double t = M_PI / 6.0;
    for (const CMXVertex& v : rectangle(-2, -1, 4, 2))
        turned.push_back({50 + std::cos(t) * v.x - std::sin(t) * v.y, 50 + std::sin(t) * v.x + std::cos(t) * v.y, 0});

    std::optional<CMXVertexList> square =
        CMXGenerSeparate::SeparateOutline(ListOf(rectangle(100, 200, 10, 10)), 156.25);
    ASSERT_TRUE(square);
    ExpectSquare(Contents(*square), {105, 205, 0}, 0.0);

    square = CMXGenerSeparate::SeparateOutline(ListOf(turned), 156.25);
    ASSERT_TRUE(square);
    ExpectSquare(Contents(*square), {50, 50, 0}, 30.0);

    // The limit itself is replaced; a hair above it is not.
    EXPECT_TRUE(CMXGenerSeparate::SeparateOutline(ListOf(rectangle(0, 0, 12.5, 12.5)), 156.25));
    EXPECT_FALSE(CMXGenerSeparate::SeparateOutline(ListOf(rectangle(0, 0, 12.5, 12.5008)), 156.25));
}

TEST(GenerSeparate, MainWallDirection)
{
    const struct
    {
        const char* name;
        std::vector<CMXVertex> outline;
        double dDegrees;
    } cases[] = {
        // The bottom wall is broken at (3, 0.5), 0.5 off the line through its neighbours,
        // and its second part is the longer: it is one wall from (0, 0) to (10, 0), not the
        // part from (3, 0.5).
        {"broken straight wall",
         {{0, 0, 0}, {3, 0.5, 0}, {10, 0, 0}, {10, 5, 0}, {4, 5, 0}, {0, 5, 0}, {0, 0, 0}},
         0.0},
        // Broken by 2 units: the longer part alone is the wall.
        {"real corner",
         {{0, 0, 0}, {3, 2, 0}, {10, 0, 0}, {10, 5, 0}, {4, 5, 0}, {0, 5, 0}, {0, 0, 0}},
         std::atan(-2.0 / 7.0) * 180.0 / M_PI},
        {"vertical wall", {{0, 0, 0}, {0, 10, 0}, {-3, 10, 0}, {-3, 0, 0}, {0, 0, 0}}, 90.0},
        // All vertices in one place: the wall has no direction; 0 is taken.
        {"zero-length wall", {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CMXGenerSeparate::MainWallDirection(ListOf(c.outline)) * 180.0 / M_PI, c.dDegrees, 1e-9);
    }
    const std::optional<CMXVertexList> square =
        CMXGenerSeparate::SeparateOutline(ListOf({{5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}}), 156.25);
    ASSERT_TRUE(square);
    ExpectSquare(Contents(*square), {5, 5, 0}, 0.0);
}

TEST_F(GenerTest, SeparateReplacesSmallBuildingsOnly)
{
    CMXEntity* small = AddPolygonOf(*m_pDataSet, {Square(0, 0, 10, 10)});
    CMXEntity* large = AddPolygonOf(*m_pDataSet, {Square(100, 0, 120, 20)});
    small->m_strUFID = "SMALL";
    CMXGenerSeparate command;
    Bind(command);
    m_dialogs.m_separate = 156.25;
    Select({small, large});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    ExpectSquare(RingOf(small->m_nId), {5, 5, 0}, 0.0);
    EXPECT_EQ(Find(small->m_nId)->m_strUFID, "SMALL");
    EXPECT_EQ(Find(large->m_nId), large);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, MX_MODE_SEPARATE);
}

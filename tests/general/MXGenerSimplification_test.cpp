#include "GenerTestSupport.h"

#include "GeoProcess/MXGeometry.h"
#include "general/MXGenerSimplification.h"
#include "general/MXGenerSmooth.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

MXSimplificationParams Method(short nMethod, double dTolerance = 0.8716)
{
    MXSimplificationParams params;
    params.nMethod = nMethod;
    params.dLangTolerance = params.dDouglasTolerance = dTolerance;
    params.nLookAhead = 4;
    return params;
}

std::vector<short> Flags(const std::vector<CMXVertex>& line, const MXSimplificationParams& params,
                         int* pDropped = nullptr)
{
    std::vector<short> flags;
    const int nDropped = CMXGenerSimplification::MarkVertices(ListOf(line), params, flags);
    if (pDropped)
        *pDropped = nDropped;
    return flags;
}

} // namespace

TEST(GenerSimplification, MarkVerticesByDistanceAndAngle)
{
    MXSimplificationParams strict;
    strict.dDistanceTolerance = 1.0;
    // Exactly at both tolerances: (5, 1) lies 1 from the corridor and atan(0.2) off it.
    strict.dAngleTolerance = std::atan(0.2) * 180.0 / (4.0 * std::atan(1.0));
    const struct
    {
        const char* name;
        std::vector<CMXVertex> line;
        MXSimplificationParams params;
        std::vector<short> flags;
    } cases[] = {
        {"within both tolerances", {{0, 0, 0}, {5, 0.5, 0}, {10, 0, 0}}, {}, {1, 0, 1}},
        {"too far off the corridor", {{0, 0, 0}, {5, 2, 0}, {10, 0, 0}}, {}, {1, 1, 1}},
        {"exactly at both tolerances", {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}}, strict, {1, 0, 1}},
        // Out and back: the far point is the anchor, so only the distance from it counts,
        // although the direction deviates by far more than 10 degrees.
        {"closed, near the anchor", {{0, 0, 0}, {0.5, 0.4, 0}, {0, 0, 0}}, {}, {1, 0, 1}},
        {"closed, far from the anchor", {{0, 0, 0}, {2, 0.4, 0}, {0, 0, 0}}, {}, {1, 1, 1}},
        // The corner at (20, 0) turns the corridor: the vertex after the anchor is kept by
        // its direction; the straight stretch at the end is dropped.
        {"corner and straight end",
         {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0.1, 10, 0}, {0, 1, 0}, {0, 0, 0}},
         {},
         {1, 1, 1, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Flags(c.line, c.params), c.flags);
    }
}

// Each vertex's direction from the anchor is taken once and kept while the window grows,
// and the corridor's terms once per window: the flags are those of a window that takes
// every distance and slope again for every far point, on lines of every kind of wiggle,
// with repeated points, points above one another, vertical steps and closed stretches,
// also with the angle tolerance exactly one of the line's own slope differences.
TEST(GenerSimplification, DistanceAndAngleFlagsMatchTheWindowScannedAnew)
{
    const auto slope = [](const CMXVertex& a, const CMXVertex& b) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        if (dx == 0.0)
            return dy > 0.0 ? 90.0 : (dy < 0.0 ? -90.0 : 0.0);
        return std::atan(dy / dx) * 180.0 / (4.0 * std::atan(1.0));
    };
    const auto distinct = [](const CMXVertex& a, const CMXVertex& b) {
        return std::fabs(a.x - b.x) >= 1e-6 || std::fabs(a.y - b.y) >= 1e-6 || std::fabs(a.z - b.z) >= 1e-6;
    };
    const auto reference = [&](const std::vector<CMXVertex>& v, double dDistance, double dAngle) {
        const int n = static_cast<int>(v.size());
        std::vector<short> flags(v.size(), 0);
        flags[0] = 1;
        int a = 0, q = 0;
        while (a + q + 2 <= n - 1) {
            const int b = a + q + 2;
            int r = -1;
            for (int i = a + 1; i < b && r < 0; ++i) {
                if (!distinct(v[b], v[a]))
                    r = MXDistance2D(v[a].x, v[a].y, v[i].x, v[i].y) > dDistance ? i : -1;
                else if (MXDistancePointToLine(v[a], v[b], v[i]) > dDistance ||
                         std::fabs(slope(v[a], v[i]) - slope(v[a], v[b])) > dAngle)
                    r = i;
            }
            if (r == -1) {
                ++q;
            } else {
                flags[static_cast<std::size_t>(r)] = 1;
                a = r;
                q = 0;
            }
        }
        flags[static_cast<std::size_t>(n - 1)] = 1;
        return flags;
    };
    std::mt19937 random(41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int line = 0; line < 400; ++line) {
        std::vector<CMXVertex> v;
        double x = 0, y = 0;
        const double step = 0.5 + 10 * unit(random), wiggle = 3 * unit(random);
        for (int i = 0; i < 3 + line % 150; ++i) {
            // Now and then a repeated point or a return to the start.
            const double dChance = unit(random);
            if (i > 0 && dChance < 0.05)
                v.push_back(v.back());
            else if (i > 0 && dChance < 0.08)
                v.push_back(CMXVertex(v.back().x, v.back().y, v.back().z + 1));
            else if (i > 0 && dChance < 0.11)
                v.push_back(CMXVertex(v.back().x, v.back().y + step, 0));
            else if (i > 2 && dChance < 0.13)
                v.push_back(v.front());
            else
                v.push_back(CMXVertex(x, y, 0));
            x += step * (unit(random) - 0.2);
            y += wiggle * (unit(random) - 0.5) + (line % 3 == 0 ? step : 0);
        }
        MXSimplificationParams params;
        params.dDistanceTolerance = 0.2 + 2 * unit(random);
        params.dAngleTolerance = 1 + 30 * unit(random);
        ASSERT_EQ(Flags(v, params), reference(v, params.dDistanceTolerance, params.dAngleTolerance)) << line;
        // The tolerance on the edge: the slope difference of a vertex and a far point.
        const std::size_t nFar = std::min<std::size_t>(v.size() - 1, 2 + line % 4);
        params.dAngleTolerance = std::fabs(slope(v[0], v[1]) - slope(v[0], v[nFar]));
        ASSERT_EQ(Flags(v, params), reference(v, params.dDistanceTolerance, params.dAngleTolerance)) << line;
    }
}

TEST(GenerSimplification, LangAndDouglasKeepTheShapeOfAKnownLine)
{
    // A nearly flat start, a spike at (3, 3) and a return to the axis.
    const std::vector<CMXVertex> line = {{0, 0, 0}, {1, 0.2, 0}, {2, 0, 0}, {3, 3, 0}, {4, 0, 0}};
    for (const short nMethod : {MX_SIMPLIFY_LANG, MX_SIMPLIFY_DOUGLAS}) {
        SCOPED_TRACE(nMethod);
        int nDropped = 0;
        EXPECT_EQ(Flags(line, Method(nMethod, 0.5), &nDropped), (std::vector<short>{1, 0, 1, 1, 1}));
        EXPECT_EQ(nDropped, 1);
        // A corridor wider than the spike keeps only the ends.
        EXPECT_EQ(Flags(line, Method(nMethod, 3.5)), (std::vector<short>{1, 0, 0, 0, 1}));
    }
    // Lang looks no further than its look-ahead: with one vertex ahead nothing can go.
    MXSimplificationParams shortSight = Method(MX_SIMPLIFY_LANG, 3.5);
    shortSight.nLookAhead = 1;
    EXPECT_EQ(Flags(line, shortSight), (std::vector<short>{1, 1, 1, 1, 1}));
}

TEST_F(GenerTest, SimplificationReplacesOnlyLinesThatLoseVertices)
{
    CMXEntity* bent = AddLineThrough(*m_pDataSet, {{0, 0, 1}, {5, 0.5, 2}, {10, 0, 3}});
    CMXEntity* spiky = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {5, 2, 0}, {10, 0, 0}});
    CMXEntity* shortLine = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});
    CMXGenerSimplification command;
    Bind(command);
    for (const short nMethod : {MX_SIMPLIFY_DISTANCE_ANGLE, MX_SIMPLIFY_DOUGLAS}) {
        SCOPED_TRACE(nMethod);
        m_dialogs.m_simplification = Method(nMethod);
        Select({bent, spiky, shortLine});
        EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
        EXPECT_EQ(VerticesOf(bent->m_nId), (std::vector<CMXVertex>{{0, 0, 1}, {10, 0, 3}}));
        EXPECT_EQ(Find(spiky->m_nId), spiky);
        EXPECT_EQ(Find(shortLine->m_nId), shortLine);
        ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
        EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, MX_MODE_SIMPLIFICATION);
        m_undo.Undo();
        EXPECT_EQ(Find(bent->m_nId), bent);
        m_undo.Clear();
    }
}

TEST(GenerSmooth, SmoothLineOutputs)
{
    std::vector<CMXVertex> out;
    // A straight line: its start, the middle of its second segment and its end.
    ASSERT_TRUE(CMXGenerSmooth::SmoothLine(ListOf({{0, 0, 1}, {5, 0, 2}, {10, 0, 3}}), 0.2617, out));
    EXPECT_EQ(out, (std::vector<CMXVertex>{{0, 0, 1}, {7.5, 0, 2}, {10, 0, 2}}));

    // A closed ring comes back closed (in z too) and with more points than corners.
    const std::vector<CMXVertex> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_TRUE(CMXGenerSmooth::SmoothLine(ListOf(square), 0.2617, out));
    ASSERT_GT(out.size(), square.size());
    EXPECT_EQ(out.front(), out.back());
    for (const CMXVertex& point : out) {
        EXPECT_GE(point.x, 0.0);
        EXPECT_LE(point.x, 10.0);
    }

    // Out and back, and two vertices: left as they are.
    EXPECT_FALSE(CMXGenerSmooth::SmoothLine(ListOf({{0, 0, 0}, {5, 5, 0}, {0, 0, 0}}), 0.2617, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(CMXGenerSmooth::SmoothLine(ListOf({{0, 0, 0}, {5, 5, 0}}), 0.2617, out));
}

TEST(GenerSmooth, SharpCornerStacksAtMostTenPointsAndAZeroToleranceEnds)
{
    const CMXVertex a(0, 0, 0), b(100, 0, 0), c(0, 1, 0);
    std::vector<CMXVertex> out;
    // With a tolerance no piece can meet, the run towards A stops at ten points and the
    // nested pieces at their depth bound.
    CMXGenerSmooth::SubdivideCorner(a, b, c, 0.0, out);
    ASSERT_FALSE(out.empty());
    EXPECT_LE(out.size(), std::size_t((CMXGenerSmooth::kStackSize + 1) * (CMXGenerSmooth::kMaxDepth + 1)));
    EXPECT_EQ(out.back(), CMXVertex(50, 0.5, 0));
    // The first ten points run from near A towards the curve's midpoint.
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_GT(out[i].x, out[i - 1].x) << i;

    // A flat corner emits the midpoint alone.
    out.clear();
    CMXGenerSmooth::SubdivideCorner(a, CMXVertex(5, 0, 0), CMXVertex(10, 0, 0), 0.1, out);
    EXPECT_EQ(out, (std::vector<CMXVertex>{{7.5, 0, 0}}));
}

TEST_F(GenerTest, SmoothingRefusesANonPositiveToleranceAndRecordsCodeZero)
{
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CMXGenerSmooth command;
    Bind(command);
    Select({line});
    m_dialogs.m_smoothing = MXSmoothingParams{0, 0.0f};
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    EXPECT_FALSE(m_undo.CanUndo());

    m_dialogs.m_smoothing = MXSmoothingParams{};
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, 0);
    EXPECT_GT(VerticesOf(line->m_nId).size(), 3u);
}

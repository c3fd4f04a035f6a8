#include "LinetraceTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Fixture
{
    const char* name;
    BufferPixelSource source;
};

std::vector<Fixture> MakeFixtures()
{
    std::vector<Fixture> fixtures;
    std::mt19937 random(7);
    for (const double density : {0.2, 0.5, 0.8}) {
        BufferPixelSource noise(64, 64);
        std::bernoulli_distribution ink(density);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (ink(random)) {
                    noise.Set(x, y);
                }
            }
        }
        fixtures.push_back({"noise", noise});
    }
    BufferPixelSource black(40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            black.Set(x, y);
        }
    }
    fixtures.push_back({"all ink", black});
    BufferPixelSource checker(40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if ((x + y) % 2 == 0) {
                checker.Set(x, y);
            }
        }
    }
    fixtures.push_back({"checkerboard", checker});
    BufferPixelSource edges(80, 80);
    edges.DrawLine(0, 0, 79, 79, 4);
    edges.DrawLine(0, 40, 79, 40, 2);
    edges.DrawLine(40, 0, 40, 79, 9);
    edges.DrawRing(20, 60, 12, 3);
    edges.DrawRing(79, 0, 30, 6);
    fixtures.push_back({"lines through the edges", edges});
    BufferPixelSource spiral(120, 120);
    for (double a = 0; a < 6 * 3.14159; a += 0.01) {
        const double r = 4 + 3 * a;
        spiral.DrawLine(60 + r * std::cos(a), 60 + r * std::sin(a), 60 + r * std::cos(a + 0.01),
                        60 + r * std::sin(a + 0.01), 3);
    }
    fixtures.push_back({"spiral", spiral});
    return fixtures;
}

} // namespace

class EveryFixture : public ::testing::TestWithParam<int>
{
};

// Every start, answered mostly with end, finishes within a few answers and never reads off the raster.
TEST_P(EveryFixture, TerminatesWithEndAnswers)
{
    std::vector<Fixture> fixtures = MakeFixtures();
    Fixture& fixture = fixtures[GetParam()];
    RecordingHost host;
    auto vectorizer = std::make_unique<CVectorizing>(&fixture.source, &host);
    CVectorizing& v = *vectorizer;
    for (int y = 0; y < fixture.source.Height(); y += 7) {
        for (int x = 0; x < fixture.source.Width(); x += 5) {
            LinetracePoint start;
            if (!v.FindStartPoint({x, y}, start)) {
                continue;
            }
            int result = v.CheckLineFollow(start.x, start.y);
            int answers = 0;
            while (result == -1 && answers < 40) {
                v.m_bEndRequested = (answers % 3) != 1; // mostly end, now and then proceed
                v.m_bWaiting = false;
                result = v.ScreenLineFollow(nullptr);
                ++answers;
            }
            // A proceed can pause again; ending it must finish the trace.
            while (result == -1 && answers < 60) {
                v.m_bEndRequested = true;
                v.m_bWaiting = false;
                result = v.ScreenLineFollow(nullptr);
                ++answers;
            }
            ASSERT_NE(result, -1) << fixture.name << " at " << start.x << "," << start.y;
            EXPECT_FALSE(v.m_bWaiting) << fixture.name;
        }
    }
    vectorizer.reset();
    EXPECT_EQ(fixture.source.outOfBoundsReads, 0) << fixture.name;
}

INSTANTIATE_TEST_SUITE_P(Robustness, EveryFixture, ::testing::Range(0, 7));

TEST(Robustness, LargeRadiiAtTheCornersStayInsideTheRaster)
{
    BufferPixelSource src(50, 50);
    src.DrawLine(0, 0, 49, 49, 3);
    CVectorizing v(&src, nullptr);
    CVectorizingTestAccess t(v);
    t.SetWidth(200); // step radius 300: every circle reaches far off the raster
    for (const LinetracePoint p : {LinetracePoint{0, 0}, LinetracePoint{49, 49}, LinetracePoint{-5, 60}}) {
        for (const int radius : {60, 400, 900}) {
            int count = 0;
            t.Free(t.ValidViews(p.x, p.y, radius, -1, &count));
            t.Free(t.ValidViews(p.x, p.y, radius, 240, &count));
        }
        _ANGLE_VECTOR_* next = nullptr;
        t.NextView(p.x, p.y, 45, next);
        t.Free(next);
    }
    EXPECT_EQ(src.outOfBoundsReads, 0);

    // Without a surface every pixel is missing and nothing starts.
    CVectorizing bare;
    LinetracePoint out;
    EXPECT_FALSE(bare.FindStartPoint({1, 1}, out));
    EXPECT_EQ(bare.CheckLineFollow(1, 1), 2);
}

TEST(Robustness, DestroyingOrRestartingDuringAPauseFreesTheTrace)
{
    BufferPixelSource src(200, 120);
    src.DrawLine(20, 30, 180, 30, 5);
    src.DrawLine(20, 90, 180, 90, 5);
    RecordingHost host;
    {
        CVectorizing v(&src, &host);
        ASSERT_EQ(v.CheckLineFollow(100, 30), -1);
        ASSERT_EQ(v.m_nResumeState, 2);
    }
    CVectorizing v(&src, &host);
    ASSERT_EQ(v.CheckLineFollow(100, 30), -1);
    ASSERT_EQ(v.m_bEndRequested = true, true);
    v.m_bWaiting = false;
    ASSERT_EQ(v.ScreenLineFollow(nullptr), -1); // now on the back side, paused
    // A new start abandons the paused trace and begins afresh.
    ASSERT_EQ(v.CheckLineFollow(100, 90), -1);
    EXPECT_FALSE(v.m_bBackSide);
    EXPECT_EQ(v.m_pBackList, nullptr);
    EXPECT_EQ(v.m_pArcSets, nullptr);
    EXPECT_EQ(v.m_pFrontList->y, 90);
    // A resume call while nothing is paused does nothing.
    CVectorizing idle(&src, &host);
    EXPECT_EQ(idle.ScreenLineFollow(nullptr), 1);
}

// A ring crossed by other lines: after the front side is ended, the back side runs round the ring
// and stops where the front side ended instead of circling for ever.
TEST(Robustness, BackSideOfAClosedLineStopsAtTheFrontEnd)
{
    BufferPixelSource src(80, 80);
    src.DrawLine(0, 40, 79, 40, 2);
    src.DrawRing(20, 60, 12, 3);
    RecordingHost host;
    CVectorizing v(&src, &host);
    int backSides = 0;
    for (int y = 44; y < 80; y += 3) {
        for (int x = 0; x < 40; x += 3) {
            LinetracePoint start;
            if (!v.FindStartPoint({x, y}, start) || v.CheckLineFollow(start.x, start.y) != -1) {
                continue;
            }
            v.m_bEndRequested = true;
            v.m_bWaiting = false;
            if (v.ScreenLineFollow(nullptr) != -1) {
                continue;
            }
            ++backSides;
            EXPECT_LT(CountPoints(v.m_pBackList), 60) << start.x << "," << start.y;
            v.m_bWaiting = false;
            EXPECT_EQ(v.ScreenLineFollow(nullptr), 1);
        }
    }
    EXPECT_GT(backSides, 0);
}

TEST(Robustness, TraceRunningOffTheRasterPausesAtTheEdge)
{
    BufferPixelSource src(200, 100);
    src.DrawLine(40, 50, 199, 50, 5);
    RecordingHost host;
    CVectorizing v(&src, &host);
    int result = v.CheckLineFollow(100, 50);
    // Past the edge every pixel counts as line: the trace pauses there, and proceeding pushes it no
    // further than the raster.
    for (int answers = 0; answers < 6; ++answers) {
        ASSERT_EQ(result, -1);
        EXPECT_GT(v.GetImageCenter().x, 180);
        v.m_bEndRequested = false;
        v.m_bWaiting = false;
        result = v.ScreenLineFollow(nullptr);
    }
    for (const _T_POINT_* p = v.m_pFrontList; p; p = p->next) {
        EXPECT_GE(p->x, 0);
        EXPECT_LT(p->x, 200);
    }
    EXPECT_EQ(src.outOfBoundsReads, 0);
}

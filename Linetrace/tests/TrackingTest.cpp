/*
 * Runs whole traces over drawn strokes and checks where they pause, how an answer continues them
 * and what is filed at the end. CheckLineFollow starts a trace, a result of -1 means it is paused,
 * and Answer resumes it. An open line is followed to its front end first and then from the start
 * along its back side, so it takes two end answers before it is filed. The last tests work
 * directly on junctions, guide points and vertices.
 */
#include "LinetraceTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Asks the user to look for the next place to work. The comparison is byte by byte, so this
// literal needs the same encoding as the one in the vectorizer.
const char kNextWork[] = "다음 작업할 곳을 찾아 주십시오.";

// Plays the host's reply to a pause: end stops the side being traced, otherwise the trace
// proceeds. Both flags must be set before ScreenLineFollow, which acts on them. The result is -1
// if the trace pauses again and 1 once it is filed.
int Answer(CVectorizing& v, bool end)
{
    v.m_bEndRequested = end;
    v.m_bWaiting = false;
    return v.ScreenLineFollow(nullptr);
}

int CountArcs(const _TK_ARC_* arc)
{
    int n = 0;
    for (; arc; arc = arc->next) {
        ++n;
    }
    return n;
}

int CountJunctions(const _JUNCTION_* j)
{
    int n = 0;
    for (; j; j = j->next) {
        ++n;
    }
    return n;
}

} // namespace

// A closed line comes back to its start, so one call traces and files it, with a single junction
// serving as both ends of the arc.
TEST(Tracking, ClosedRingIsFiledWithoutAPause)
{
    BufferPixelSource src(200, 200);
    src.DrawRing(100, 100, 50, 4);
    RecordingHost host;
    CVectorizing v(&src, &host);
    // 0 reports a line that closed on itself; an open line ends with 1 from the resume call
    // instead.
    EXPECT_EQ(v.CheckLineFollow(150, 100), 0);
    EXPECT_EQ(host.pauses, 0);
    ASSERT_EQ(host.filedMessages.size(), 1u);
    EXPECT_EQ(host.filedMessages[0], kNextWork);
    EXPECT_FALSE(v.m_bWaiting);
    EXPECT_EQ(v.m_pCurrentArc, nullptr);

    ASSERT_NE(v.m_pArcSets, nullptr);
    const _TK_ARC_SET_* record = v.m_pArcSets;
    EXPECT_EQ(record->next, nullptr);
    ASSERT_EQ(CountArcs(record->arcs), 1);
    ASSERT_EQ(CountJunctions(record->junctions), 1);
    const _TK_ARC_* arc = record->arcs;
    EXPECT_EQ(arc->from, record->junctions);
    EXPECT_EQ(arc->to, record->junctions);
    EXPECT_EQ(record->junctions->x, arc->points->x);
    EXPECT_EQ(record->junctions->y, arc->points->y);
    // The points go round the ring.
    int far = 0;
    for (const _T_POINT_* p = arc->points; p; p = p->next) {
        EXPECT_NEAR(std::hypot(p->x - 100, p->y - 100), 50, 3);
        far = std::max(far, std::abs(p->x - 150) + std::abs(p->y - 100));
    }
    // The distance from the start (150, 100) is the sum of both axes. The opposite point (50, 100)
    // gives just 100, while (65, 65) gives 85 + 35 = 120, so passing 110 takes points on the far
    // part of the ring and not merely near the start.
    EXPECT_GT(far, 110);

    ASSERT_NE(v.m_pArcSet, nullptr);
    EXPECT_EQ(v.m_pArcSet, record->arcSet);
    const _ARC_SET_* set = v.m_pArcSet;
    ASSERT_NE(set->nodes, nullptr);
    EXPECT_EQ(set->nodes->next, nullptr);
    ASSERT_NE(set->arcs, nullptr);
    EXPECT_EQ(set->arcs->from, set->nodes);
    EXPECT_EQ(set->arcs->to, set->nodes);
    // The converted arc counts two more than the traced points, for the closed ring here as for
    // the open line below.
    EXPECT_EQ(set->arcs->count, CountPoints(arc->points) + 2);
    ASSERT_NE(set->nodes->arcs, nullptr);
    EXPECT_EQ(set->nodes->arcs->arc, 0);
    EXPECT_GT(set->arcs->width, 0.0);
}

// Follows one open line through both sides into a filed arc, then traces a second line to show
// that records are appended and numbers are not reused.
TEST(Tracking, OpenLineEndedOnBothSidesFilesOneArcAndNumberingCarriesOn)
{
    BufferPixelSource src(260, 160);
    src.DrawLine(20, 50, 230, 50, 5);
    src.DrawLine(30, 120, 120, 120, 3);
    RecordingHost host;
    CVectorizing v(&src, &host);

    ASSERT_EQ(v.CheckLineFollow(100, 50), -1);
    EXPECT_FALSE(v.m_bBackSide);
    ASSERT_EQ(Answer(v, true), -1); // front side ends, back side traced from the start
    EXPECT_TRUE(v.m_bBackSide);
    EXPECT_EQ(host.pauses, 2);
    ASSERT_NE(v.m_pBackList, nullptr);
    // The head of the back list is its newest point, near the left end at x = 20, whereas the
    // front list begins with the start point. Read one after the other, they run from the back end
    // to the front end.
    EXPECT_LT(v.m_pBackList->x, 40);
    EXPECT_EQ(Answer(v, true), 1); // back side ends: filed
    ASSERT_EQ(host.filedMessages.size(), 1u);

    const _TK_ARC_SET_* record = v.m_pArcSets;
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(CountArcs(record->arcs), 1);
    ASSERT_EQ(CountJunctions(record->junctions), 2);
    const _TK_ARC_* arc = record->arcs;
    EXPECT_EQ(v.m_pCurrentArc, arc);
    EXPECT_EQ(arc->number, 0);
    // The front end was the only junction when the arc was made; the back end sorts before it.
    ASSERT_NE(arc->from, nullptr);
    EXPECT_EQ(arc->from, record->junctions);
    EXPECT_EQ(arc->to, record->junctions->next);
    EXPECT_LT(arc->from->x, 40); // back end
    EXPECT_GT(arc->to->x, 200);  // front end
    // Back end through the start to the front end, every point on the line.
    int previousX = -1;
    bool passesStart = false;
    for (const _T_POINT_* p = arc->points; p; p = p->next) {
        EXPECT_EQ(p->y, 50);
        // Strictly rising x proves that the two sides were joined in the right order and that the
        // start point they share appears once.
        EXPECT_GT(p->x, previousX);
        previousX = p->x;
        passesStart |= p->x == 100;
    }
    EXPECT_TRUE(passesStart);
    // Filing leaves both side lists empty for the next trace.
    EXPECT_EQ(v.m_pFrontList, nullptr);
    EXPECT_EQ(v.m_pBackList, nullptr);

    const _ARC_SET_* set = record->arcSet;
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->arcs, nullptr);
    EXPECT_EQ(set->arcs->next, nullptr);
    ASSERT_NE(set->nodes, nullptr);
    ASSERT_NE(set->nodes->next, nullptr);
    EXPECT_EQ(set->nodes->next->next, nullptr);
    EXPECT_EQ(set->arcs->count, CountPoints(arc->points) + 2);

    // The next trace numbers on from the first.
    ASSERT_EQ(v.CheckLineFollow(70, 120), -1);
    ASSERT_EQ(Answer(v, true), -1);
    ASSERT_EQ(Answer(v, true), 1);
    ASSERT_NE(v.m_pArcSets->next, nullptr);
    const _TK_ARC_SET_* second = v.m_pArcSets->next;
    EXPECT_EQ(second->arcs->number, 1);
    for (const _JUNCTION_* j = second->junctions; j; j = j->next) {
        // The first trace used up junction numbers 0 and 1, so its successor gets 2 and 3.
        EXPECT_GE(j->number, 2);
        EXPECT_LE(j->number, 3);
    }
    // m_pArcSet stays on the set of the first record after a second one is filed.
    EXPECT_EQ(v.m_pArcSet, record->arcSet);
    EXPECT_EQ(src.outOfBoundsReads, 0);
}

// A thin stroke runs into a thick one. The trace must stop before the jump, and proceed answers
// must carry it over to the far end.
TEST(Tracking, WidthJumpPausesAndProceedResumes)
{
    BufferPixelSource src(300, 100);
    src.DrawLine(20, 50, 150, 50, 3);
    src.DrawLine(150, 50, 280, 50, 13);
    RecordingHost host;
    CVectorizing v(&src, &host);
    ASSERT_EQ(v.CheckLineFollow(60, 50), -1);
    // State 1 marks a pause at a jump in width; the end of a line and a fork pause with state 2.
    EXPECT_EQ(v.m_nResumeState, 1);
    const int pausedAt = v.GetImageCenter().x;
    // The round cap of the thick stroke reaches back to x = 144, so the pause comes before the
    // nominal joint at 150.
    EXPECT_GT(pausedAt, 130);
    EXPECT_LT(pausedAt, 150);

    // Proceed without guide clicks: the trace goes on from the last centre along the line.
    int answers = 0;
    // The limit of 10 answers keeps the test from looping for ever if the trace never gets past
    // the jump.
    while (v.m_nResumeState == 1 && answers < 10) {
        ASSERT_EQ(Answer(v, false), -1);
        EXPECT_EQ(v.m_nLastAngle, 0);
        ++answers;
    }
    EXPECT_EQ(v.m_nResumeState, 2);
    EXPECT_GT(v.GetImageCenter().x, 260);
    // The working width has followed the ink from 3 up towards 13.
    EXPECT_GE(v.m_nLineWidth, 10);
    int beyond = 0;
    for (const _T_POINT_* p = v.m_pFrontList; p; p = p->next) {
        EXPECT_EQ(p->y, 50);
        // The comparison adds 1 for each point well inside the thick stroke.
        beyond += p->x > 160;
    }
    EXPECT_GT(beyond, 3);
}

// A fork has to stop the trace even when one branch continues straight ahead, as in the second
// case.
TEST(Tracking, YForkStopsTheTrace)
{
    // Symmetric branches, and one branch going straight on.
    const double branchEnds[][4] = {{250, 40, 250, 160}, {250, 100, 250, 30}};
    for (const auto& ends : branchEnds) {
        BufferPixelSource src(300, 200);
        src.DrawLine(20, 100, 150, 100, 5);
        src.DrawLine(150, 100, ends[0], ends[1], 5);
        src.DrawLine(150, 100, ends[2], ends[3], 5);
        RecordingHost host;
        CVectorizing v(&src, &host);
        ASSERT_EQ(v.CheckLineFollow(60, 100), -1) << ends[1];
        EXPECT_EQ(v.m_nResumeState, 2);
        const LinetracePoint at = v.GetImageCenter();
        EXPECT_NEAR(at.x, 150, 12) << ends[1];
        // The last centre is still on the stem, so no branch was entered.
        EXPECT_EQ(at.y, 100);
        for (const _T_POINT_* p = v.m_pFrontList; p; p = p->next) {
            EXPECT_EQ(p->y, 100);
        }
    }
}

// Builds a junction by hand in the middle of a drawn cross and checks that its unused directions
// are handed out one by one, each with a new arc.
TEST(Tracking, KnownJunctionQueuesItsBranches)
{
    BufferPixelSource src(120, 120);
    src.DrawLine(10, 60, 110, 60, 3);
    src.DrawLine(60, 10, 60, 110, 3);
    RecordingHost host;
    CVectorizing v(&src, &host);
    CVectorizingTestAccess t(v);
    // No trace is started here, so the width and the work area have to be set by hand before the
    // private steps run.
    t.SetWidth(3);
    t.SetWorkRect(120, 120);

    _JUNCTION_* cross = t.NewJunction(60, 60);
    ASSERT_TRUE(t.ListJunction(cross));
    // Each direction starts 6 pixels out from the centre. Since y grows downwards, 90 leads to
    // (60, 66) and 270 to (60, 54).
    t.AddDirection(cross, 0, {66, 60}, 0);
    t.AddDirection(cross, 90, {60, 66}, 0);
    t.AddDirection(cross, 270, {60, 54}, 0);
    EXPECT_EQ(cross->count, 3);

    // Arriving from the right (heading 180): the way back, 0, is taken off the queue.
    t.CalculateBranch(180, 60, 60);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_NE(cross->directions->used, 0);

    const int expectedAngles[] = {90, 270};
    for (const int expected : expectedAngles) {
        _ANGLE_VECTOR_* view = nullptr;
        int x = 0;
        int y = 0;
        ASSERT_EQ(t.BranchDirection(view, x, y), -1);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->angle, expected);
        EXPECT_EQ(v.m_pCurDirection->angle, expected);
        ASSERT_NE(v.m_pCurrentArc, nullptr);
        EXPECT_EQ(v.m_pCurrentArc->from, cross);
        // The new arc and the centre list share the same points; nothing is copied.
        EXPECT_EQ(v.m_pCurrentArc->points, v.m_pCenterList);
        EXPECT_EQ(v.m_pCenterList->x, x);
        EXPECT_EQ(v.m_pCenterList->y, y);
        EXPECT_TRUE(v.m_bBranchStart);
        t.Free(view);
    }
    _ANGLE_VECTOR_* view = nullptr;
    int x = 0;
    int y = 0;
    // The result is -1 here too, as it was with a branch found. What tells that the queue is empty
    // is the view, which stays null.
    EXPECT_EQ(t.BranchDirection(view, x, y), -1);
    EXPECT_EQ(view, nullptr);

    // No views around a junction on blank paper: the host hears of it.
    _JUNCTION_* lonely = t.NewJunction(20, 20);
    ASSERT_TRUE(t.ListJunction(lonely));
    t.CalculateBranch(0, 20, 20);
    ASSERT_EQ(host.errors.size(), 1u);
    // RecordingHost puts the caption in front of the text, so the expected string holds both.
    EXPECT_EQ(host.errors[0], "Error: 정션점에서 원을 그려 뷰가 안나옴.");
}

TEST(Tracking, JunctionsSortByPositionAndADuplicateIsNotListed)
{
    CVectorizing v;
    CVectorizingTestAccess t(v);
    const struct
    {
        int x, y;
        bool listed;
    } junctions[] = {{5, 5, true}, {3, 9, true}, {5, 2, true}, {9, 1, true}, {5, 5, false}, {3, 9, true}};
    for (const auto& j : junctions) {
        // The second (5, 5) is refused, while the second (3, 9), equal to the head of the list at
        // that moment, is listed again.
        EXPECT_EQ(t.ListJunction(t.NewJunction(j.x, j.y)), j.listed) << j.x << "," << j.y;
    }
    // Sorted by x, then by y: (5, 2) comes before (5, 5), and (9, 1) comes last in spite of its
    // small y.
    const int order[][2] = {{3, 9}, {3, 9}, {5, 2}, {5, 5}, {9, 1}};
    const _JUNCTION_* j = v.m_pJunctions;
    for (const auto& o : order) {
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->x, o[0]);
        EXPECT_EQ(j->y, o[1]);
        j = j->next;
    }
    EXPECT_EQ(j, nullptr);
}

// Guide clicks add points to the side being traced, and a take-back removes the newest one and
// restores the last point and angle.
TEST(Tracking, GuideClicksAndTakeBackEditTheSideBeingExtended)
{
    BufferPixelSource src(200, 100);
    src.DrawLine(20, 50, 120, 50, 5);
    CVectorizing v(&src, nullptr);
    ASSERT_EQ(v.CheckLineFollow(60, 50), -1);
    const int before = CountPoints(v.m_pFrontList);
    const LinetracePoint last = v.m_ptLast;

    v.AddGuidePoint(last.x + 10, last.y + 10);
    // The first click lies 45 degrees off the last point and the second is level with the first,
    // which makes the angle 0.
    v.AddGuidePoint(last.x + 20, last.y + 10);
    EXPECT_EQ(CountPoints(v.m_pFrontList), before + 2);
    EXPECT_EQ(v.m_nLastAngle, 0);
    EXPECT_EQ(v.m_ptLast.x, last.x + 20);

    v.TakeBack();
    EXPECT_EQ(CountPoints(v.m_pFrontList), before + 1);
    EXPECT_EQ(v.m_ptLast.x, last.x + 10);
    EXPECT_EQ(v.m_ptLast.y, last.y + 10);
    // The angle is worked out again from the two points that are now last, which gives the 45
    // degrees of the first click.
    EXPECT_EQ(v.m_nLastAngle, 45);

    // Proceed from the guided point: it leads off the line, so the trace pauses again.
    EXPECT_EQ(Answer(v, false), -1);

    // With a single point on the side nothing is taken back.
    CVectorizing single(&src, nullptr);
    single.AddFront(5, 5);
    single.m_ptLast = {5, 5};
    // 123 is a marker: these points lie on one row, so an angle worked out from them could not be
    // 123.
    single.m_nLastAngle = 123;
    single.TakeBack();
    EXPECT_EQ(CountPoints(single.m_pFrontList), 1);
    EXPECT_EQ(single.m_ptLast.x, 5);
    EXPECT_EQ(single.m_nLastAngle, 123);
    // Two points: the take-back leaves one and keeps the angle.
    single.AddFront(9, 5);
    single.m_ptLast = {9, 5};
    single.TakeBack();
    EXPECT_EQ(CountPoints(single.m_pFrontList), 1);
    EXPECT_EQ(single.m_ptLast.x, 5);
    EXPECT_EQ(single.m_nLastAngle, 123);
    // Points appended after a take-back follow the point that stayed, in order.
    single.AddFront(7, 5);
    single.AddFront(8, 6);
    ASSERT_EQ(CountPoints(single.m_pFrontList), 3);
    // 7 follows directly on 5, so the point taken back at 9 has left no trace in the list.
    EXPECT_EQ(single.m_pFrontList->next->x, 7);
    EXPECT_EQ(single.m_pFrontList->next->next->x, 8);
    EXPECT_EQ(single.m_pFrontList->next->next->next, nullptr);
}

TEST(ArcSet, WidthIsOneAndAHalfTimesTheSampledSegments)
{
    CVectorizing v;
    CVectorizingTestAccess t(v);
    // Three vertices have no segment to sample, and the width is 0.
    EXPECT_DOUBLE_EQ(t.LineWidth({{0, 0}, {5, 5}, {9, 9}}), 0.0);
    // With four vertices just the middle segment counts: (1, 1) to (4, 5) is 5 long, and 1.5 times
    // 5 is 7.5.
    EXPECT_DOUBLE_EQ(t.LineWidth({{0, 0}, {1, 1}, {4, 5}, {9, 9}}), 7.5);
    // Segments 1-2 and 7-8 are sampled.
    std::vector<_V_POINT_> vertices;
    // Vertices lie 1 apart on x except that number 2 moves to 6 and number 8 to 11. Segment 1-2 is
    // then 5 long and 7-8 is 4 long, which gives 1.5 * 4.5 = 6.75; the changed segments 2-3 and
    // 8-9 must not count.
    for (int i = 0; i < 10; ++i) {
        vertices.push_back({i * (i == 2 ? 3 : 1) + (i == 8 ? 3 : 0), 0});
    }
    EXPECT_DOUBLE_EQ(t.LineWidth(vertices), 1.5 * (5.0 + 4.0) / 2.0);
}

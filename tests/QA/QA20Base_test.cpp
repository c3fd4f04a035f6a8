/*
 * Exercises the checks that CQA20Base offers, mostly on bare entities built in memory. A check
 * adds records to the base's error list, and the helpers turn that list into codes with rounded
 * positions for comparison. The node list tests cover the sorted lists of points on the sheet's
 * sides and the neighbour's list. The closing fixture builds a small data set with layers and
 * walks it, once to the end and once with a cancel, to see what may be written afterwards.
 */
#include "../TempFolderTest.h"
#include "../Utility/ScriptedProgress.h"
#include "../Vector/PickTestSupport.h"

#include "Platform/Prompt.h"
#include "QA/QA20Base.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Holds whole map units so that computed crossings can be compared exactly; z is not compared.
struct Found
{
    short nCode;
    int nVertexX;
    int nVertexY;
    bool operator==(const Found&) const = default;
};

// The test library finds this by argument-dependent lookup, so it must stay in the same namespace
// as Found.
void PrintTo(const Found& f, std::ostream* os)
{
    *os << "{" << f.nCode << " at " << f.nVertexX << "," << f.nVertexY << "}";
}

// The errors as code and position (whole map units).
std::vector<Found> Errors(const CQAErrorList& list)
{
    std::vector<Found> found;
    // lround rounds halves away from zero, so an error at x = 100.5 is expected as 101 in the
    // cases below.
    for (const auto& record : list)
        found.push_back({record->m_nCode, static_cast<int>(std::lround(record->m_vtPosition.x)),
                         static_cast<int>(std::lround(record->m_vtPosition.y))});
    return found;
}

// The caller owns the line and the checks get a plain pointer, so it must outlive the call.
// UpdateMBR comes after the vertices because it depends on them.
std::unique_ptr<CMXLine> Line(const std::vector<CMXVertex>& vertices)
{
    auto line = std::make_unique<CMXLine>();
    line->m_mxVertices = ListOf(vertices);
    line->UpdateMBR();
    return line;
}

// Returns the coordinates in the order the list holds them, without sorting, so a wrong insert
// position shows up.
std::vector<double> Keys(const CQAFrameNodeLists& lists, short nList, bool bByX)
{
    std::vector<double> keys;
    for (const auto& node : lists.GetNodeList(nList))
        keys.push_back(bByX ? node->m_vtPoint.x : node->m_vtPoint.y);
    return keys;
}

// Such a node belongs to no entity; the index is there to tell nodes with the same point apart.
std::unique_ptr<CQAFrameNode> Node(double x, double y, int nIndex = 0)
{
    return std::make_unique<CQAFrameNode>(nullptr, CMXVertex(x, y, 0), nIndex);
}

// Each entity lies at coordinates of its own, so a position taken from the wrong member is
// recognised at once. The point ignores the vertex index 5, and the index 99 on a line of three
// vertices falls back to the last one, at x = 12. The user style line has its vertex at (90, 91),
// yet its error is placed at the origin.
TEST(QA20Base, ErrorsTakeThePositionOfTheirEntityType)
{
    CQA20Base base;
    CMXPoint point;
    point.m_vtPoint = CMXVertex(1, 2, 3);
    auto line = Line({{10, 0, 0}, {11, 0, 0}, {12, 0, 0}});
    CMXPolygon single;
    single.m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf({{20, 0, 0}, {21, 0, 0}, {21, 1, 0}})));
    CMXPolygon holed;
    holed.m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf({{0, 0, 0}, {9, 0, 0}, {9, 9, 0}})));
    holed.m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf({{30, 31, 0}, {32, 31, 0}, {32, 33, 0}})));
    CMXSymbolEntity symbol;
    symbol.m_vtInsertion = CMXVertex(40, 41, 0);
    CMXText text;
    text.m_vtInsertion = CMXVertex(50, 51, 0);
    CMXCircle circle;
    circle.m_vtCentre = CMXVertex(60, 61, 0);
    CMXEllipse ellipse;
    ellipse.m_vtCentre = CMXVertex(70, 71, 0);
    CMXArc arc;
    arc.m_vtCentre = CMXVertex(80, 81, 0);
    CMXUserStyleLine styled;
    styled.m_mxVertices = ListOf({{90, 91, 0}});

    base.AddError(1, &point, 5);
    base.AddError(2, line.get(), 1);
    base.AddError(3, line.get(), 99);
    // With a single ring the first number picks the vertex: 2 gives (21, 1).
    base.AddError(4, &single, 2, 0);
    // With several rings the first number picks the ring and the second the vertex, so 1 and 0
    // give (30, 31), the start of the second ring.
    base.AddError(5, &holed, 1, 0);
    base.AddError(6, &symbol, 0);
    base.AddError(7, &text, 0);
    base.AddError(8, &circle, 0);
    base.AddError(9, &ellipse, 0);
    base.AddError(10, &arc, 0);
    base.AddError(11, &styled, 0);
    EXPECT_EQ(Errors(base.m_errorList), (std::vector<Found>{{1, 1, 2},
                                                            {2, 11, 0},
                                                            {3, 12, 0},
                                                            {4, 21, 1},
                                                            {5, 30, 31},
                                                            {6, 40, 41},
                                                            {7, 50, 51},
                                                            {8, 60, 61},
                                                            {9, 70, 71},
                                                            {10, 80, 81},
                                                            {11, 0, 0}}));
    // Found leaves z out, so it is checked separately here.
    EXPECT_EQ(base.m_errorList.GetAt(0)->m_vtPosition.z, 3.0);
}

// AddError takes the text from the name of the entity's layer. AddErrorAt leaves the text unset,
// which is not the same as empty, even when an entity is given, and uses the id -1 when there is
// none. A note carries its own text.
TEST(QA20Base, ErrorRecordsCarryEntityLayerOrNone)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, *AddGroup(dataSet, "g"), "도로");
    CMXEntity* line = AddLineThrough(dataSet, {{0, 0, 0}, {1, 0, 0}}, layer->m_nLayerId);
    CQA20Base base;
    base.AddError(QA_ERR_CON_BREAK, line, 0);
    base.AddErrorAt(QA_ERR_EDGE_MATCH_MISS, nullptr, CMXVertex(5, 6, 7));
    base.AddErrorAt(QA_ERR_CON_INTERSECTED, line, CMXVertex(5, 6, 7));
    base.AddNote("구간");
    const CQAErrorList& errors = base.m_errorList;
    EXPECT_EQ(errors.GetAt(0)->m_nEntityId, line->m_nId);
    EXPECT_EQ(errors.GetAt(0)->m_strText, "도로");
    EXPECT_EQ(errors.GetAt(1)->m_nEntityId, -1);
    EXPECT_EQ(errors.GetAt(1)->m_strText, std::nullopt);
    EXPECT_EQ(errors.GetAt(2)->m_nEntityId, line->m_nId);
    EXPECT_EQ(errors.GetAt(2)->m_strText, std::nullopt);
    EXPECT_TRUE(errors.GetAt(3)->IsNote());
    EXPECT_EQ(errors.GetAt(3)->m_strText, "구간");
    for (const auto& record : errors)
        EXPECT_EQ(record->m_nCircleId, 0);
}

// A node whose key is already present goes in front of the older one: after 5 (index 1), 3 and 5
// (index 2) the list reads 3, 5 (index 2), 5 (index 1). List 0 is ordered by x and list 1 by y.
TEST(QAFrameNodeLists, KeepEachSideSortedWithEqualKeysInFront)
{
    CQAFrameNodeLists lists;
    lists.InsertFrameNode(0, Node(5, 0, 1));
    lists.InsertFrameNode(0, Node(3, 0));
    // The list takes over the node; the returned pointer only refers to it.
    CQAFrameNode* secondFive = lists.InsertFrameNode(0, Node(5, 0, 2));
    EXPECT_EQ(Keys(lists, 0, true), (std::vector<double>{3, 5, 5}));
    EXPECT_EQ((*std::next(lists.GetNodeList(0).begin()))->m_nVertexIndex, 2);
    EXPECT_EQ(secondFive->m_nVertexIndex, 2);

    lists.InsertFrameNode(1, Node(9, 4));
    lists.InsertFrameNode(1, Node(1, 2));
    EXPECT_EQ(Keys(lists, 1, false), (std::vector<double>{2, 4}));
    // List 4 belongs to the neighbour and is filled through InsertReferenceNode, so here the node
    // is refused with null.
    EXPECT_EQ(lists.InsertFrameNode(4, Node(0, 0)), nullptr);

    // The neighbour's list: by x for the bottom and top sides (1 and 3), else by y.
    lists.InsertReferenceNode(3, Node(7, 1));
    lists.InsertReferenceNode(1, Node(2, 9));
    EXPECT_EQ(Keys(lists, 4, true), (std::vector<double>{2, 7}));
    // The neighbour's nodes share list 4 whatever their side, so it is emptied before the sort key
    // changes from x to y; a mix of both would have no order.
    lists.RemoveReferenceNodes();
    lists.InsertReferenceNode(2, Node(7, 1));
    lists.InsertReferenceNode(4, Node(2, 9));
    EXPECT_EQ(Keys(lists, 4, false), (std::vector<double>{1, 9}));

    // Also clears list 4, not just the four sides of the checked sheet.
    lists.RemoveAllFrameNodes();
    for (short n = 0; n <= 4; ++n)
        EXPECT_TRUE(lists.GetNodeList(n).empty());
}

TEST(QAFrameNodeLists, FindsNodesByPointAndEntity)
{
    CQAFrameNodeLists lists;
    CMXPoint owner;
    lists.InsertFrameNode(2, std::make_unique<CQAFrameNode>(&owner, CMXVertex(4, 10, 1), 0));
    // Points match within a small tolerance, here 5e-7 in x, and z counts: the next line fails
    // only because of its z.
    EXPECT_TRUE(lists.IsFrameNode(CMXVertex(4 + 5e-7, 10, 1)));
    EXPECT_FALSE(lists.IsFrameNode(CMXVertex(4, 10, 0)));
    EXPECT_TRUE(lists.IsFrameNodeEntity(&owner));
    EXPECT_FALSE(lists.IsFrameNodeEntity(nullptr));

    const auto& sideTwo = lists.GetNodeList(2);
    // This search ignores z, as 99 still matches, and on a side of the checked sheet it includes
    // the node it starts from.
    EXPECT_EQ(lists.FindFrameNode(sideTwo.begin(), 2, CMXVertex(4, 10, 99)), sideTwo.begin());
    // The neighbour's list is searched after the given node.
    lists.InsertReferenceNode(1, Node(1, 0));
    lists.InsertReferenceNode(1, Node(2, 0));
    // Equal keys go in front, so the list is now 1 (index 7), 1 (index 0), 2. The search from the
    // first node skips index 7 and finds index 0; from the second node just x = 2 is left, so it
    // ends without a match.
    lists.InsertReferenceNode(1, Node(1, 0, 7));
    const auto& reference = lists.GetNodeList(4);
    const auto found = lists.FindFrameNode(reference.begin(), 4, CMXVertex(1, 0, 0));
    ASSERT_NE(found, reference.end());
    EXPECT_EQ((*found)->m_nVertexIndex, 0);
    EXPECT_EQ(lists.FindFrameNode(std::next(reference.begin()), 4, CMXVertex(1, 0, 0)), reference.end());
    // Reference nodes are no frame nodes of the checked sheet.
    EXPECT_FALSE(lists.IsFrameNode(CMXVertex(2, 0, 0)));
}

TEST(QA20Base, LineVertexChecks)
{
    struct Case
    {
        const char* what;
        std::vector<CMXVertex> vertices;
        std::vector<Found> expected;
    };
    // A direction 0.1 degrees short of a right angle, to test the limit from just below.
    const double c = std::cos(89.9 * M_PI / 180.0);
    const double s = std::sin(89.9 * M_PI / 180.0);
    // Code 17 marks coinciding neighbours, 14 an angle below 90 degrees and 18 a vertex that is
    // both sharper than the angle tolerance and close to its neighbours. At (100.5, 0) the angle
    // is about 14 degrees and the two legs are about 0.5 and 0.41, under the tolerances of 30 and
    // 1, so 14 and 18 are both reported. At (5, 0) the angle is about 11 degrees but the legs are
    // 5 or longer, so 14 stands alone.
    const Case cases[] = {
        {"first two coincide: no angle test for that triple", {{0, 0, 0}, {0, 0, 0}, {0, 5, 0}}, {{17, 0, 0}}},
        {"right angle", {{10, 0, 0}, {0, 0, 0}, {0, 10, 0}}, {}},
        {"just below a right angle", {{10, 0, 0}, {0, 0, 0}, {10 * c, 10 * s, 0}}, {{14, 0, 0}}},
        {"useless vertex: sharp and short",
         {{100, 0, 0}, {100.5, 0, 0}, {100.1, 0.1, 0}},
         {{14, 101, 0}, {18, 101, 0}}},
        {"sharp but long", {{0, 0, 0}, {5, 0, 0}, {0, 1, 0}}, {{14, 5, 0}}},
        {"last two coincide", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 0, 0}}, {{17, 20, 0}}},
    };
    for (const Case& t : cases) {
        // A new base for each case keeps the errors of one case out of the next.
        CQA20Base base;
        base.m_dAngleTol = 30;
        base.m_dDistTol = 1;
        const auto line = Line(t.vertices);
        base.CheckLineVertices(line.get());
        EXPECT_EQ(Errors(base.m_errorList), t.expected) << t.what;
    }
}

TEST(QA20Base, DuplicateAndOpenEndChecks)
{
    CQA20Base base;
    // Two pairs coincide, at x = 0 and x = 5, and each gives one error.
    const auto line = Line({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {9, 0, 0}});
    base.CheckLineDuplicates(line.get());
    CMXPolygon polygon;
    polygon.m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf({{1, 1, 0}, {1, 1, 0}, {3, 1, 0}})));
    base.CheckRingDuplicates(&polygon);
    EXPECT_EQ(Errors(base.m_errorList), (std::vector<Found>{{17, 0, 0}, {17, 5, 0}, {17, 1, 1}}));

    // Clears the duplicate errors so that the second half can compare the whole list again.
    base.m_errorList.RemoveAll();
    // Puts a frame node at the origin. The line that starts there has only its other end, (8, 0),
    // reported, since ending on the sheet's edge is no open end.
    base.InsertFrameNode(3, Node(0, 0));
    base.CheckLineEnds(Line({{0, 0, 0}, {4, 4, 0}, {8, 0, 0}}).get());
    // Start and end share x and y and differ only in z, which still counts as closed.
    base.CheckLineEnds(Line({{3, 3, 0}, {4, 4, 0}, {3, 3, 9}}).get());
    // Both ends are reported under the code passed in; the polygon in the next call gives no
    // error.
    base.CheckOpenEnds(Line({{6, 6, 0}, {7, 7, 0}}).get(), QA_ERR_ROAD_OPENED);
    base.CheckOpenEnds(&polygon, QA_ERR_ROAD_OPENED);
    EXPECT_EQ(Errors(base.m_errorList), (std::vector<Found>{{5, 8, 0}, {20, 6, 6}, {20, 7, 7}}));
}

TEST(QA20Base, ContourIntersections)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<CMXVertex>> lines;
        std::vector<Found> expected;
    };
    // Two contours that share a middle vertex give four errors, as each of the two segments
    // meeting there on one line is paired with each of the two on the other. Within one contour,
    // neighbouring segments and the closing point do not count, but the first and third segments
    // of the loop do cross, at (5, 5).
    const Case cases[] = {
        {"crossing in the middle of two segments", {{{0, 0, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}}, {{13, 5, 5}}},
        // One error for each pair of segments that meet there.
        {"meeting at a shared middle vertex",
         {{{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 0, 0}}, {{0, 9, 0}, {3, 9, 0}, {5, 5, 0}, {7, 9, 0}}},
         {{13, 5, 5}, {13, 5, 5}, {13, 5, 5}, {13, 5, 5}}},
        {"apart", {{{0, 0, 0}, {10, 0, 0}}, {{0, 1, 0}, {10, 1, 0}}}, {}},
        {"a closed contour is no crossing of itself",
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
         {}},
        {"a loop crosses itself", {{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}}, {{13, 5, 5}}},
    };
    for (const Case& t : cases) {
        CQA20Base base;
        // Keeps the lines alive while the plain pointers in the second list are in use.
        std::vector<std::unique_ptr<CMXLine>> owned;
        std::vector<CMXLine*> lines;
        for (const auto& vertices : t.lines) {
            owned.push_back(Line(vertices));
            lines.push_back(owned.back().get());
        }
        CScriptedProgress progress;
        base.SetProgress(&progress);
        EXPECT_TRUE(base.FindConIntersections(lines));
        // Progress advances once for each line, not for each pair of lines.
        EXPECT_EQ(progress.m_nSteps, static_cast<int>(lines.size()));
        EXPECT_EQ(Errors(base.m_errorList), t.expected) << t.what;
        for (const auto& record : base.m_errorList)
            EXPECT_EQ(record->m_strText, std::nullopt);
    }
}

// ---------------------------------------------------------------- walking a data set and cancelling

class QA20BaseWalkTest : public CTempFolderTest
{
protected:
    // Lays out three lines on A001, a frame outline on ZD001, two points on E001 and one mark in
    // the error group. The walks below should visit the five entities on A001 and E001.
    QA20BaseWalkTest() : CTempFolderTest("kartovia_qa_walk_")
    {
        CMXUserLayer* road = AddGroup(m_dataSet, "road");
        m_pRoad = AddLayer(m_dataSet, *road, "A001");
        m_pFrame = AddLayer(m_dataSet, *road, "ZD001");
        CMXUserLayer* river = AddGroup(m_dataSet, "river");
        m_pRiver = AddLayer(m_dataSet, *river, "E001");
        CMXUserLayer* errors = AddGroup(m_dataSet, QA_ERROR_GROUP_NAME);
        CMXSystemLayer* marks = AddLayer(m_dataSet, *errors, "QAErr_OverShoot");
        for (int i = 0; i < 3; ++i)
            AddLineThrough(m_dataSet, {{double(i), 0, 0}, {double(i), 5, 0}}, m_pRoad->m_nLayerId);
        AddLineThrough(m_dataSet, Square(0, 0, 100, 100), m_pFrame->m_nLayerId);
        for (int i = 0; i < 2; ++i)
            AddPointAt(m_dataSet, 50, double(i), m_pRiver->m_nLayerId);
        AddLineThrough(m_dataSet, {{0, 0, 0}, {1, 1, 0}}, marks->m_nLayerId);
    }

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // The error file takes its folder and base name from this path, so sheet.zrm leads to
        // sheet.err beside it.
        m_dataSet.m_pszFilePath = (m_dir / "sheet.zrm").string();
        m_base.SetProgress(&m_progress);
    }

    // Walks the data set past the frame layer, with an error at every visited line.
    bool Walk(std::map<int, int>& visits)
    {
        // The filter turns away the frame layer alone. The mark in the error group is passed over
        // by WalkEntities itself, so marks from an earlier run are not checked again.
        return m_base.WalkEntities(
            m_dataSet, "Q/A - Active File", [this](CMXUserLayer&, CMXSystemLayer& layer) { return &layer != m_pFrame; },
            [&](CMXEntity& entity) {
                // Counts by entity id, so that a second visit shows as 2 instead of being hidden.
                ++visits[entity.m_nId];
                if (entity.GetType() == MX_ENTITY_LINE)
                    m_base.AddError(QA_ERR_CON_BREAK, &entity, 0);
            });
    }

    CMXVectorEngine m_dataSet;
    // The three layer pointers refer to layers held by m_dataSet.
    CMXSystemLayer* m_pRoad;
    CMXSystemLayer* m_pFrame;
    CMXSystemLayer* m_pRiver;
    CQA20Base m_base;
    CScriptedProgress m_progress;
    // Has no scripted answers; it records prompts so that a test can tell whether one was shown.
    CMXScriptedPrompts m_prompts;
};

TEST_F(QA20BaseWalkTest, VisitsEveryCheckedEntityOnceAndReportsProgress)
{
    std::map<int, int> visits;
    ASSERT_TRUE(Walk(visits));
    // The map yields ids in rising order, so this layer by layer list matches it only because the
    // road lines were added before the river points.
    std::vector<int> expected;
    for (const CMXSystemLayer* layer : {m_pRoad, m_pRiver})
        for (const CMXEntity* entity : layer->m_mxEntityList)
            expected.push_back(entity->m_nId);
    std::vector<int> visited;
    for (const auto& [nId, nCount] : visits) {
        visited.push_back(nId);
        EXPECT_EQ(nCount, 1) << nId;
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(m_progress.m_arrStatus, std::vector<std::string>{"Q/A - Active File"});
    // The upper end of the range is 6 although five steps are made, so the bar need not be full
    // when a walk ends.
    EXPECT_EQ(m_progress.m_nUpper, 6);
    EXPECT_EQ(m_progress.m_nSteps, 5);
    // Only the three lines report an error; the two points are visited without one.
    EXPECT_EQ(m_base.m_errorList.GetCount(), 3);

    EXPECT_EQ(m_base.CreateErrCircle(&m_dataSet), 1);
    EXPECT_EQ(m_base.WriteErrFile(&m_dataSet, 2), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "sheet.err"));
}

TEST_F(QA20BaseWalkTest, CancelStopsTheWalkAndNothingIsWritten)
{
    // Stands in for the result of an earlier run, which a cancelled run must leave as it is.
    WriteFile((m_dir / "sheet.err").string(), "earlier run");
    // The count and the cleared flag are taken before the walk, to show later that no circle was
    // added and the data set was not marked as changed.
    const int nEntities = m_dataSet.GetEntityCount();
    m_dataSet.m_bModified = 0;
    // Polls: one per layer, one per entity; the fourth answers Cancel, after the third line.
    m_progress.m_nCancelAtPoll = 4;
    std::map<int, int> visits;
    EXPECT_FALSE(Walk(visits));
    EXPECT_TRUE(m_base.IsCancelled());
    // Poll 1 belongs to the road layer and polls 2 to 4 to its three lines. An entity is polled
    // after its visit, so the third line is still counted.
    EXPECT_EQ(visits.size(), 3u);
    // The cancel sticks: a further step still answers false until ClearCancel is called.
    EXPECT_FALSE(m_base.StepProgress());

    // After a cancel both calls return 0 and do nothing, because the errors found so far cover
    // only part of the sheet.
    EXPECT_EQ(m_base.CreateErrCircle(&m_dataSet), 0);
    EXPECT_EQ(m_base.WriteErrFile(&m_dataSet, 2), 0);
    EXPECT_EQ(m_dataSet.GetEntityCount(), nEntities);
    EXPECT_EQ(m_dataSet.m_bModified, 0);
    EXPECT_EQ(ReadFile((m_dir / "sheet.err").string()), "earlier run");
    EXPECT_TRUE(m_prompts.Shown().empty());

    // The next run starts afresh.
    m_base.ClearCancel();
    m_base.m_errorList.RemoveAll();
    // Zero switches the scripted cancel off.
    m_progress.m_nCancelAtPoll = 0;
    // Emptied so that the count of 5 comes from this walk alone and not from the three visits
    // before the cancel.
    visits.clear();
    EXPECT_TRUE(Walk(visits));
    EXPECT_EQ(visits.size(), 5u);
}

} // namespace

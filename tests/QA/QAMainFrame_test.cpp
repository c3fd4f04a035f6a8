/*
 * Tests how the facility check treats the edge of a sheet. Some tests hand entities straight to
 * CheckSheetFrame and read back errors, as code, x and y, and frame nodes, which the engine keeps
 * in one list per side: 0 bottom, 1 right, 2 top, 3 left. Others build the outline itself, from a
 * frame line drawn in the map or from an index row. The last one runs two neighbouring sheets from
 * seed files and compares their error files, because matching a shared side needs the line ends of
 * both sheets.
 */
#include "../TempFolderTest.h"
#include "FacilityTestSupport.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorLinks.h"

#include <gtest/gtest.h>

#include <map>

using namespace facility;

namespace {

// The frame-node points of a side list.
std::vector<CMXVertex> NodePoints(const CQAMain& engine, short nList)
{
    // Copies the points out in list order, so a comparison with the result also checks how the
    // engine sorted the nodes.
    std::vector<CMXVertex> points;
    for (const auto& node : engine.GetNodeList(nList))
        points.push_back(node->m_vtPoint);
    return points;
}

// Turns the outline into a plain vector, so one comparison covers the number of corners, their
// order and the closing vertex.
std::vector<CMXVertex> OutlineOf(const CQAMain& engine)
{
    return Contents(engine.m_mxOutline);
}

} // namespace

TEST(QAMainFrame, LineEndsOnNearAndBeyondTheOutline)
{
    struct Case
    {
        const char* pszWhat;
        // Overshoot tolerance: an end that crossed the side and came back inside by less than this
        // passes. With 0.3, an end 0.2 inside passes and one 0.5 inside is reported.
        double dOver;
        // Undershoot tolerance: an end that stops short of the side by less than this is reported.
        // With 1.0, a gap of 0.5 gives code 2 and a gap of 1.5 gives nothing.
        double dUnder;
        std::vector<CMXVertex> line;
        // Code 1 is an overshoot and code 2 an undershoot; the coordinates are those of the
        // offending vertex, not of the point where the line meets the side.
        std::vector<Found> expected;
        // Ends that count as lying on the top side. The cases at 0.005 become nodes and raise no
        // error, while the one at 0.02 is an error and no node.
        int nTopNodes;
    };
    // The sheet is (0, 0) - (100, 100); the line's last end is judged against the top side.
    const std::vector<Case> cases = {
        {"0.005 inside: a frame node", 0.3, 1.0, {{50, 50, 0}, {50, 99.995, 0}}, {}, 1},
        {"0.005 outside: a frame node", 0.3, 1.0, {{50, 50, 0}, {50, 100.005, 0}}, {}, 1},
        {"0.02 outside: an overshoot", 0.3, 1.0, {{50, 50, 0}, {50, 100.02, 0}}, {{1, 50, 100.02}}, 0},
        {"0.02 outside without tolerances", 0, 0, {{50, 50, 0}, {50, 100.02, 0}}, {{1, 50, 100.02}}, 0},
        {"0.5 short: an undershoot", 0.3, 1.0, {{50, 50, 0}, {50, 99.5, 0}}, {{2, 50, 99.5}}, 0},
        {"0.5 inside after crossing the side: an overshoot",
         0.3,
         1.0,
         {{50, 50, 0}, {50, 101, 0}, {51, 99.5, 0}},
         {{1, 51, 99.5}},
         0},
        {"0.2 inside after crossing, under the overshoot tolerance",
         0.3,
         1.0,
         {{50, 50, 0}, {50, 101, 0}, {51, 99.8, 0}},
         {},
         0},
        {"1.5 short: nothing", 0.3, 1.0, {{50, 50, 0}, {50, 98.5, 0}}, {}, 0},
        {"0.5 short without tolerances: nothing", 0, 0, {{50, 50, 0}, {50, 99.5, 0}}, {}, 0},
        {"three vertices: the middle one is not tested", 0.3, 1.0, {{50, 50, 0}, {50, 120, 0}, {60, 50, 0}}, {}, 0},
        {"four vertices: the second is tested, the third not",
         0.3,
         1.0,
         {{50, 50, 0}, {40, 130, 0}, {50, 120, 0}, {60, 50, 0}},
         {{1, 40, 130}},
         0},
    };
    for (const Case& c : cases) {
        // A new engine for each case, since errors and nodes pile up in it from one
        // CheckSheetFrame call to the next.
        Engine e;
        e.m_engine.m_dOverTol = c.dOver;
        e.m_engine.m_dUnderTol = c.dUnder;
        e.m_engine.CheckSheetFrame(e.m_sheet.Line("L", c.line));
        EXPECT_EQ(e.Errors(), c.expected) << c.pszWhat;
        EXPECT_EQ(static_cast<int>(e.m_engine.GetNodeList(2).size()), c.nTopNodes) << c.pszWhat;
    }

    // Points, symbols and texts outside; a polygon's vertex outside is reported at its
    // first vertex; a polygon edge on the frame makes no frame node.
    Engine e;
    // The symbol lies 1 beyond the right side and gives the first expected error. The first
    // polygon dips to y = -5 at its second vertex, yet its error carries (10, 10), where the ring
    // starts.
    e.m_engine.CheckSheetFrame(e.m_sheet.Symbol("S", {101, 50, 0}));
    e.m_engine.CheckSheetFrame(e.m_sheet.Text("T", {50, 50, 0}));
    e.m_engine.CheckSheetFrame(e.m_sheet.Polygon("H", {{{10, 10, 0}, {20, -5, 0}, {20, 20, 0}, {10, 10, 0}}}));
    e.m_engine.CheckSheetFrame(e.m_sheet.Polygon("H", {Square(0, 0, 10, 10)}));
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{1, 101, 50}, {1, 10, 10}}));
    // The square from (0, 0) to (10, 10) runs along the bottom and left sides, so nodes made from
    // polygon edges would show up in lists 0 and 3.
    for (short nSide = 0; nSide < 4; ++nSide)
        EXPECT_TRUE(e.m_engine.GetNodeList(nSide).empty());
}

TEST(QAMainFrame, FrameNodesGoToTheNearestSideInOrder)
{
    // The bottom nodes are added at x = 70 first and x = 30 second, but list 0 is expected as 30,
    // 70: the order follows the position along the side, not the order of the calls. The third
    // line has an end on two sides and so feeds lists 1 and 2.
    Engine e;
    e.m_engine.CheckSheetFrame(e.m_sheet.Line("L", {{70, 0.001, 0}, {70, 50, 0}}));
    e.m_engine.CheckSheetFrame(e.m_sheet.Line("L", {{30, 0, 0}, {30, 50, 0}}));
    e.m_engine.CheckSheetFrame(e.m_sheet.Line("L", {{100, 40, 0}, {50, 40, 0}, {50, 99.999, 0}}));
    EXPECT_EQ(NodePoints(e.m_engine, 0), (std::vector<CMXVertex>{{30, 0, 0}, {70, 0.001, 0}}));
    EXPECT_EQ(NodePoints(e.m_engine, 1), (std::vector<CMXVertex>{{100, 40, 0}}));
    EXPECT_EQ(NodePoints(e.m_engine, 2), (std::vector<CMXVertex>{{50, 99.999, 0}}));
    EXPECT_TRUE(e.m_engine.m_errorList.IsEmpty());
}

TEST(QAMainFrame, OutlineFromTheFrameLine)
{
    CMXScriptedPrompts prompts;
    struct Case
    {
        const char* pszWhat;
        std::string layer;
        std::vector<CMXVertex> frame;
        std::vector<CMXVertex> outline; // empty: refused with the no-frame message
    };
    // In the rotated case (0, 0) is the lowest vertex and becomes BL. The next lowest, (5, 1), is
    // only 5 away from it in x and is passed over, so BR is (100, 2). The result has four corners
    // plus the closing one, and (5, 1) is gone.
    const std::vector<Case> cases = {
        {"a closed rectangle", "FRAME", Square(10, 20, 110, 80), Square(10, 20, 110, 80)},
        {"four vertices are not a frame", "FRAME", {{10, 20, 0}, {110, 20, 0}, {110, 80, 0}, {10, 80, 0}}, {}},
        {"rotated: BL the lowest, BR not within 10 of it in x",
         "FRAME",
         {{0, 0, 0}, {100, 2, 0}, {98, 90, 0}, {-2, 88, 0}, {5, 1, 0}, {0, 0, 0}},
         {{0, 0, 0}, {100, 2, 0}, {98, 90, 0}, {-2, 88, 0}, {0, 0, 0}}},
        {"the frame layer missing: 7334 serves", "7334", Square(0, 0, 50, 50), Square(0, 0, 50, 50)},
        {"no frame layer at all", "OTHER", Square(0, 0, 50, 50), {}},
    };
    for (const Case& c : cases) {
        Engine e;
        FillClasses(e.m_classes, {{"FRAME", QA_LM_Z}});
        // The engine starts with an outline in place, which the tests above rely on. It is emptied
        // here so that the corners compared below can only come from the frame line.
        e.m_engine.m_mxOutline.RemoveAll();
        e.m_sheet.Line(c.layer, c.frame);
        // The prompts object is shared by all the cases, so the message of a refused case would
        // otherwise still be there for the next.
        prompts.Clear();
        const bool bMade = e.m_engine.MakeOutlineFromFrame();
        EXPECT_EQ(bMade, !c.outline.empty()) << c.pszWhat;
        if (bMade)
            EXPECT_EQ(OutlineOf(e.m_engine), c.outline) << c.pszWhat;
        else
            EXPECT_EQ(prompts.ShownTexts(),
                      std::vector<std::string>{"현재 검수중인 파일에 도곽이 존재하지 않아 현재 파일의 검수를 "
                                               "수행할 수 없습니다.!"})
                << c.pszWhat;
    }

    // With no frame class filled in, the search ends earlier and with a different message from the
    // one for a map that lacks the frame line.
    Engine e;
    prompts.Clear();
    EXPECT_FALSE(e.m_engine.MakeOutlineFromFrame());
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"검수 Layer에 도곽선에 대한 정보가 없습니다!"});
}

TEST(QAMainFrame, OutlineFromTheIndexTableKeepsTheRowsOrder)
{
    CMXScriptedPrompts prompts;
    CQAIndexList index;
    auto row = std::make_unique<CQAIndexRecord>();
    row->m_nIndex = 7;
    // Clockwise from the lower left.
    row->m_arrX = {0, 0, 200, 200};
    row->m_arrY = {0, 100, 100, 0};
    index.Add(std::move(row));
    CQAMain engine;
    // Only the index table is needed to look up an outline by number, so the command and class
    // tables stay null.
    engine.SetUp(QA_FACILITY_1000, nullptr, &index, nullptr, 0);
    ASSERT_TRUE(engine.MakeOutlineFromIndex(7));
    EXPECT_EQ(OutlineOf(engine),
              (std::vector<CMXVertex>{{0, 0, 0}, {0, 100, 0}, {200, 100, 0}, {200, 0, 0}, {0, 0, 0}}));
    // Number 8 is not in the table: the call returns false and shows one message, of which only
    // the beginning is compared.
    EXPECT_FALSE(engine.MakeOutlineFromIndex(8));
    ASSERT_EQ(prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(prompts.ShownTexts()[0].rfind("현재 검수중인 파일에 Index를 추출하는데 실패하였습니다.", 0), 0u);
}

TEST(QAMainFrame, SideWithoutNeighbourEndsReportsEveryFrameNode)
{
    // Both lines end on the right side, at y = 30 and y = 60. The neighbour's line runs from x =
    // 150 to x = 200 and has no end on the shared side x = 100, so neither node finds a partner
    // and both are reported with code 10.
    Engine e;
    e.m_engine.CheckSheetFrame(e.m_sheet.Line("L", {{50, 50, 0}, {100, 30, 0}}));
    e.m_engine.CheckSheetFrame(e.m_sheet.Line("L", {{50, 50, 0}, {100, 60, 0}}));
    CMXVectorEngine* neighbour = new CMXVectorEngine;
    Sheet(*neighbour).Line("L", {{150, 50, 0}, {200, 50, 0}});
    e.m_engine.m_referenceSet.Add(neighbour);
    // The same number, 2, goes to CollectReferenceNodes and CheckReferenceFile below, and the
    // nodes have to be collected before the side is checked.
    neighbour->m_nDataSetId = 2;
    e.m_engine.CollectReferenceNodes(2, *neighbour);
    e.m_engine.CheckReferenceFile(2);
    EXPECT_EQ(e.Errors(), (std::vector<Found>{{10, 100, 30}, {10, 100, 60}}));
}

// Fixture for runs over real files: it records prompts and frame errors, so a test can show that a
// run stayed silent, and holds a ToleranceScope because the test body overwrites application-wide
// tolerances.
class QAMainEdgeMatch : public CTempFolderTest
{
protected:
    QAMainEdgeMatch() : CTempFolderTest("kartovia_qa_edges_") {}

    std::string Path(const char* pszName) const { return (m_dir / pszName).string(); }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;
    ToleranceScope m_tolerances;
};

// Two sheets side by side, each the other's neighbour: the left (0, 0) - (100, 100), the
// right (100, 0) - (200, 100). Their line ends on the shared edge at y = 10, 20, 30, 50,
// 70 pair up; at 10 the layer names differ in case, at 20 the heights differ; the right
// sheet has an end at 40 and the left one at 60 that the other lacks.
TEST_F(QAMainEdgeMatch, TwoNeighbouringSeedSheets)
{
    // The 1/1,000 settings are the ones to set, as the engine below is set up with
    // QA_FACILITY_1000.
    MXAppSettings().QA1000Over_Tol = 0.3;
    MXAppSettings().QA1000Under_Tol = 1.0;
    auto* left = new CMXVectorEngine;
    Sheet leftSheet(*left);
    leftSheet.Line("ROAD", {{50, 10, 0}, {100, 10, 0}});
    leftSheet.Line("CONTOUR", {{50, 20, 10}, {100, 20, 10}});
    leftSheet.Line("ROAD", {{50, 30, 0}, {100, 30, 0}});
    leftSheet.Line("ROAD", {{50, 50, 0}, {100, 50, 0}});
    leftSheet.Line("ROAD", {{50, 60, 0}, {100, 60, 0}});
    leftSheet.Line("ROAD", {{50, 70, 0}, {100, 70, 0}});
    auto* right = new CMXVectorEngine;
    Sheet rightSheet(*right);
    rightSheet.Line("Road", {{100, 10, 0}, {150, 10, 0}});
    rightSheet.Line("CONTOUR", {{100, 20, 10.5}, {150, 20, 10.5}});
    for (const double y : {30.0, 40.0, 50.0, 70.0})
        rightSheet.Line("ROAD", {{100, y, 0}, {150, y, 0}});
    ASSERT_TRUE(WriteSeedFile(left, Path("left.kvs")));
    ASSERT_TRUE(WriteSeedFile(right, Path("right.kvs")));

    CQACommandList commands;
    for (const auto& [target, nIndex, rightOf, leftOf] :
         {std::tuple{Path("left.kvs"), 1, Path("right.kvs"), std::string("*")},
          std::tuple{Path("right.kvs"), 2, std::string("*"), Path("left.kvs")}}) {
        auto row = std::make_unique<CQACommandRecord>();
        row->m_strTarget = target;
        row->m_nIndex = nIndex;
        // The neighbours stand in the order of the side numbers, bottom, right, top, left, and "*"
        // means there is none on that side.
        row->m_arrReference = {"*", rightOf, "*", leftOf};
        commands.Add(std::move(row));
    }
    CQAIndexList index;
    for (const int n : {1, 2}) {
        auto row = std::make_unique<CQAIndexRecord>();
        row->m_nIndex = n;
        // Sheet 1 spans x from 0 to 100 and sheet 2 from 100 to 200, so both outlines contain the
        // edge x = 100 on which the lines end.
        const double x0 = (n - 1) * 100.0;
        row->m_arrX = {x0, x0 + 100, x0 + 100, x0};
        row->m_arrY = {0, 0, 100, 100};
        index.Add(std::move(row));
    }
    CQAGraphicList classes;
    FillClasses(classes, {{"ROAD", QA_LM_L}, {"CONTOUR", QA_LM_D}});
    CQAMain engine;
    engine.SetUp(QA_FACILITY_1000, &commands, &index, &classes, 0);
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_TRUE(m_frame.Errors().empty());
    EXPECT_TRUE(m_prompts.ShownTexts().empty());

    const std::string header =
        "## Mirox V2.0 1/1,000 Facilities Err File ##\r\n\r\n"
        "     Error Type         CircleID EntityID(Layer)        x           y           z\r\n"
        "------------------------------------------------------------------------------------\r\n";
    const std::string footer =
        "------------------------------------------------------------------------------------\r\n";
    // Entity ids: each sheet's lines are 0 to 5 in the order drawn; circle ids follow.
    EXPECT_EQ(ReadFile(Path("left.err")),
              header +
                  "REF LAYER MISS                 6        0((null))    100.0000 10.0000 0.0000\r\n"
                  "REF Z-VALUE MISS               7        1((null))    100.0000 20.0000 10.0000\r\n"
                  "ENTITY NONE                    8       -1((null))    100.0000 40.0000 0.0000\r\n"
                  "EDGE MATCH MISS                9        4((null))    100.0000 60.0000 0.0000\r\n" +
                  footer + "TOTAL       4 Found Error");
    // One error more than on the left: the contour at 10.5 is also reported by the check of the
    // sheet itself, and that line comes before those of the edge match.
    EXPECT_EQ(ReadFile(Path("right.err")),
              header +
                  "Z-VALUE AMBIGUOUS              6        1(CONTOUR)    100.0000 20.0000 10.5000\r\n"
                  "REF LAYER MISS                 7        0((null))    100.0000 10.0000 0.0000\r\n"
                  "REF Z-VALUE MISS               8        1((null))    100.0000 20.0000 10.5000\r\n"
                  "EDGE MATCH MISS                9        3((null))    100.0000 40.0000 0.0000\r\n"
                  "ENTITY NONE                   10       -1((null))    100.0000 60.0000 0.0000\r\n" +
                  footer + "TOTAL       5 Found Error");
    // The neighbour's extra ends name no entity: the navigator links their marks to none,
    // so the road of the same id on the checked sheet (matched correctly) is not circled.
    const std::map<std::string, std::vector<int>> linked{{"left.err", {0, 1, 4}}, {"right.err", {1, 0, 1, 3}}};
    for (const auto& [file, expected] : linked) {
        std::vector<QAErrorIdPair> pairs;
        ASSERT_TRUE(QAReadErrorFileIdPairs(Path(file.c_str()), pairs));
        std::vector<int> entities;
        for (const QAErrorIdPair& pair : pairs)
            entities.push_back(pair.nEntityId);
        EXPECT_EQ(entities, expected) << file;
    }
}

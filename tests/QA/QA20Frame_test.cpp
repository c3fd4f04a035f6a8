/*
 * Checks how CQA20Main obtains the frame of a map sheet, either from a closed line on a frame
 * layer or from the corners in an index row, and how it then rates a line end against that frame.
 * The tests fill a CQA20Sheet in a temporary folder, connect an engine to it with SetUp, call one
 * engine method directly and read back the frame vertices, its two box corners and the prompts
 * shown. The frame has to be built before line ends are tested, because they are measured against
 * its sides.
 */
#include "../TempFolderTest.h"
#include "QA20Sheet.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"

#include <gtest/gtest.h>

namespace {

class QA20FrameTest : public CTempFolderTest
{
protected:
    QA20FrameTest() : CTempFolderTest("kartovia_qa20_frame_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_sheet = std::make_unique<CQA20Sheet>(m_dir, "sheet");
        // The engine is connected while the sheet is still empty; layers and index rows that a
        // test adds afterwards still reach it.
        m_sheet->SetUp(m_engine, 2);
    }
    void TearDown() override
    {
        // The sheet was built on m_dir, so it is released before the base class tears the folder
        // down.
        m_sheet.reset();
        CTempFolderTest::TearDown();
    }

    // Copies the first m_nCount vertices, closing vertex included, so that a whole frame can be
    // compared with SameVertices.
    std::vector<CMXVertex> Frame() const
    {
        std::vector<CMXVertex> frame;
        for (int i = 0; i < m_engine.m_vlFrame.m_nCount; ++i)
            frame.push_back(m_engine.m_vlFrame.m_arrVertex[i]);
        return frame;
    }

    CQA20SettingsGuard m_settings;
    CMXScriptedPrompts m_prompts;
    CQA20Main m_engine;
    std::unique_ptr<CQA20Sheet> m_sheet;
};

bool SameVertices(const std::vector<CMXVertex>& a, const std::vector<CMXVertex>& b)
{
    // The sizes are compared first because std::equal takes its length from a alone and would read
    // past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const CMXVertex& p, const CMXVertex& q) { return MXVertexEqual3D(p, q); });
}

TEST_F(QA20FrameTest, FromTheLayerTheCornersComeInOneOrderWhicheverWayTheFrameIsDrawn)
{
    // A sheet frame of a projected map: not quite a rectangle, corners as the index gives them.
    const CMXVertex ll(0, 0, 3), lr(1000, 5, 3), ur(1003, 800, 3), ul(2, 795, 3);
    // Height 3 of the drawn line becomes 0, and the start corner is repeated at the end, so four
    // corners give five vertices.
    const std::vector<CMXVertex> expected{{0, 0, 0}, {1000, 5, 0}, {1003, 800, 0}, {2, 795, 0}, {0, 0, 0}};
    const std::vector<std::vector<CMXVertex>> drawings{
        {ll, lr, ur, ul, ll}, // counter-clockwise from the lower left
        {ll, ul, ur, lr, ll}, // clockwise
        {ur, ul, ll, lr, ur}, // from the upper right
    };
    for (const auto& drawing : drawings) {
        // The offset of drawing within the vector (0, 1, 2) names the subfolder. This needs the
        // loop variable to be a reference; a copy would have an unrelated address.
        CQA20Sheet sheet(m_dir / std::to_string(&drawing - drawings.data()), "s");
        sheet.AddLine(sheet.Layer("frame", "H001", QA_CLASS_SHEET_FRAME), drawing);
        CQA20Main engine;
        sheet.SetUp(engine, 2);
        ASSERT_TRUE(engine.BuildSheetFrameFromLayer(&sheet.DataSet()));
        std::vector<CMXVertex> frame;
        for (int i = 0; i < engine.m_vlFrame.m_nCount; ++i)
            frame.push_back(engine.m_vlFrame.m_arrVertex[i]);
        EXPECT_TRUE(SameVertices(frame, expected)) << &drawing - drawings.data();
        EXPECT_TRUE(MXVertexEqual3D(engine.m_vtLowerCorner, CMXVertex(0, 0, 0)));
        // The box corners combine the extremes of x and y: here 1003 and 800 both come from the
        // upper right corner.
        EXPECT_TRUE(MXVertexEqual3D(engine.m_vtUpperCorner, CMXVertex(1003, 800, 0)));
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(QA20FrameTest, FromTheLayerOnlyAClosedLineOfFiveVerticesOrMoreIsAFrame)
{
    struct Case
    {
        const char* name;
        std::vector<CMXVertex> line;
        bool bFrame;
    };
    // The four-vertex line is closed, so it fails on its count alone. The next one has five
    // vertices and closes in x and y, but z 1 against 0 leaves it open.
    const Case cases[] = {
        {"closed rectangle", CQA20Sheet::Square(0, 0, 100, 100), true},
        {"four vertices", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 0, 0}}, false},
        {"last differs in z", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 1}}, false},
        {"open", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 1, 0}}, false},
    };
    for (const Case& c : cases) {
        CQA20Sheet sheet(m_dir / c.name, "s");
        sheet.AddLine(sheet.Layer("frame", "H001", QA_CLASS_SHEET_FRAME), c.line);
        CQA20Main engine;
        sheet.SetUp(engine, 2);
        // The prompt recorder is shared by all cases, so without this a rejected case would leave
        // its message to the next one.
        m_prompts.Clear();
        EXPECT_EQ(engine.BuildSheetFrameFromLayer(&sheet.DataSet()), c.bFrame) << c.name;
        EXPECT_EQ(
            m_prompts.ShownTexts(),
            c.bFrame
                ? std::vector<std::string>{}
                : std::vector<
                      std::string>{"현재 검수중인 파일에 도곽이 존재하지 않아 현재 파일의 검수를 수행할 수 없습니다.!"})
            << c.name;
    }
}

TEST_F(QA20FrameTest, FromTheLayerTheTableLayerComesFirstThenTheUsualFrameLayers)
{
    // The table names "도곽" but that layer is empty: "ZD001" is next in line, then "7334".
    m_sheet->Layer("frame", "도곽", QA_CLASS_SHEET_FRAME);
    // "7334" is created before "ZD001", so the order of creation cannot explain the result: the
    // upper corner must be 10,10, not 50,50.
    m_sheet->AddLine(m_sheet->Layer("frame", "7334", -1), CQA20Sheet::Square(0, 0, 50, 50));
    m_sheet->AddLine(m_sheet->Layer("frame", "ZD001", -1), CQA20Sheet::Square(0, 0, 10, 10));
    ASSERT_TRUE(m_engine.BuildSheetFrameFromLayer(&m_sheet->DataSet()));
    EXPECT_TRUE(MXVertexEqual3D(m_engine.m_vtUpperCorner, CMXVertex(10, 10, 0)));

    // Without a class-11 row a batch sheet stops (naming the file); the open document goes on.
    CQA20Sheet bare(m_dir / "bare", "s");
    bare.AddLine(bare.Layer("frame", "H001", -1), CQA20Sheet::Square(0, 0, 20, 20));
    CQA20Main engine;
    bare.SetUp(engine, 2);
    // Mode 1 stands for the open document here: the missing row is reported, yet the frame is
    // still built from "H001".
    engine.m_nDocumentMode = 1;
    m_prompts.Clear();
    EXPECT_TRUE(engine.BuildSheetFrameFromLayer(&bare.DataSet()));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"검수 Layer에 도곽선에 대한 정보가 없습니다!"});
}

TEST_F(QA20FrameTest, FromTheIndexTheRowOfTheSheetNumberGivesTheFrame)
{
    auto row = std::make_unique<CQAIndexRecord>();
    row->m_nIndex = 37612;
    row->m_arrX = {100, 1100, 1104, 98};
    row->m_arrY = {200, 203, 1001, 998};
    m_sheet->m_index.Add(std::move(row));
    ASSERT_TRUE(m_engine.BuildSheetFrameFromIndex(37612));
    EXPECT_TRUE(SameVertices(Frame(), {{100, 200, 0}, {1100, 203, 0}, {1104, 1001, 0}, {98, 998, 0}, {100, 200, 0}}));
    // The lower corner need not be a vertex of the frame: x 98 comes from the fourth corner and y
    // 200 from the first.
    EXPECT_TRUE(MXVertexEqual3D(m_engine.m_vtLowerCorner, CMXVertex(98, 200, 0)));
    EXPECT_TRUE(MXVertexEqual3D(m_engine.m_vtUpperCorner, CMXVertex(1104, 1001, 0)));
    EXPECT_TRUE(m_prompts.Shown().empty());

    EXPECT_FALSE(m_engine.BuildSheetFrameFromIndex(37613));
    EXPECT_EQ(m_prompts.ShownTexts(),
              std::vector<std::string>{"현재 검수중인 파일에 Index가 존재하지 않아 검수를 계속 수행할 수 없습니다."});
}

TEST_F(QA20FrameTest, LineEndsOnOverOrShortOfTheFrame)
{
    m_sheet->AddFrame(0, 0, 1000, 1000);
    ASSERT_TRUE(m_engine.BuildSheetFrameFromLayer(&m_sheet->DataSet()));
    // The two tolerances differ so that the sides cannot be confused: 0.5 inside is short of the
    // frame (-1), while 1.5 exceeds the undershoot tolerance of 1.0 and counts as well inside (2).
    m_engine.m_dOverTol = 0.5;
    m_engine.m_dUnderTol = 1.0;
    struct Case
    {
        CMXVertex end;
        int nResult;
        std::vector<short> nodeSides;
    };
    const Case cases[] = {
        {{500, 0.005, 0}, 0, {0}},  // on the bottom side, inside
        {{500, -0.005, 0}, 0, {0}}, // on it, just outside
        {{0, 0.005, 0}, 0, {0, 3}}, // at a corner: both sides
        {{500, 0.5, 0}, -1, {}},    // short of the frame within the undershoot tolerance
        {{500, 1.5, 0}, 2, {}},     // well inside
        {{500, -0.5, 0}, 1, {}},    // over the frame
        {{500, -5, 0}, 1, {}},      // far over
        {{-300, 0.002, 0}, 0, {0}}, // beyond the corner but on the side's line
    };
    for (const Case& c : cases) {
        // Nodes gather on the frame from call to call; without clearing them, a later case would
        // also see the sides hit by earlier ones.
        m_engine.RemoveAllFrameNodes();
        EXPECT_EQ(m_engine.TestEndAgainstFrame(c.end, c.end, nullptr, 3), c.nResult) << c.end.x << "," << c.end.y;
        std::vector<short> sides;
        // Side 0 is the bottom and side 3 the left one, as the corner case shows. Results other
        // than 0 must leave no node on any side.
        for (short s = 0; s < 4; ++s)
            if (!m_engine.GetNodeList(s).empty())
                sides.push_back(s);
        EXPECT_EQ(sides, c.nodeSides) << c.end.x << "," << c.end.y;
    }
}

} // namespace

/*
 * Takes a text table of point pairs from its characters to a warped data set and checks each
 * stage. Parsing and the search for a usable triangle are tested on strings alone, with no engine
 * behind them. The fixture then adds an engine holding one line and a folder for table files,
 * since the full warp takes a path. A good table has to move the line, its extent and the modified
 * flag and be undoable; a bad one has to leave all of these as they were.
 */
#include "ImageEngine/MXTableWarp.h"

#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char* text;
    std::vector<std::array<double, 4>> pairs; // in source order
};

// Flattens each vertex to source x, y and target x2, y2, so that one EXPECT_EQ compares a whole
// parse result, exactly and in order.
std::vector<std::array<double, 4>> Pairs(const CMXDelaunayVertexSet& vertices)
{
    std::vector<std::array<double, 4>> pairs;
    for (const CMXDelaunayVertex& v : vertices)
        pairs.push_back({v.x, v.y, v.x2, v.y2});
    return pairs;
}

class TableWarpTest : public CTempFolderTest
{
protected:
    TableWarpTest() : CTempFolderTest("kartovia_tablewarp_") {}

    void SetUp() override
    {
        // This override hides the base's set-up from the test framework, so it is called by hand.
        CTempFolderTest::SetUp();
        CMXUserLayer* group = AddGroup(m_engine, "g");
        CMXSystemLayer* layer = AddLayer(m_engine, *group, "a");
        m_pLine = new CMXLine;
        m_pLine->m_nLayerId = layer->m_nLayerId;
        m_pLine->AddVertex(20, 20, 1);    // inside the triangle of the table
        m_pLine->AddVertex(500, -300, 2); // far outside it
        m_pLine->UpdateMBR();
        m_engine.AddEntity(m_pLine);
        // Cleared after the set-up, so that a 1 seen later comes from the warp and a 0 shows that
        // it changed nothing.
        m_engine.m_bModified = 0;
    }

    // Tables that have to exist side by side need different names.
    std::string Table(const std::string& text, const char* name = "table.txt")
    {
        const std::string path = (m_dir / name).string();
        WriteFile(path, text);
        return path;
    }

    CMXVectorEngine m_engine;
    CMXLine* m_pLine = nullptr;
};

TEST(WarpingTable, ReadsGroupsOfFourBetweenAnySeparators)
{
    // Groups are counted in numbers, not lines: the second text has all eight on one line and
    // still gives two pairs. In the last but one, "x" costs its whole group of four and reading
    // goes on at 5.
    const ParseCase cases[] = {
        // Commas, blanks, tabs and line ends read alike, runs of them as one.
        {"0, 0, 10, 10\r\n100, 0, 110, 10\n", {{0, 0, 10, 10}, {100, 0, 110, 10}}},
        {"0 0 10 10 100   0 110 10", {{0, 0, 10, 10}, {100, 0, 110, 10}}},
        {"0\t0\t10\t10\n100\t0 ,110\t10", {{0, 0, 10, 10}, {100, 0, 110, 10}}},
        // An incomplete last group is ignored.
        {"0,0,10,10\n5,5\n", {{0, 0, 10, 10}}},
        // The first of two pairs with one source point counts.
        {"1,2,3,4\n1,2,30,40\n", {{1, 2, 3, 4}}},
        // A pair with a token that is not wholly a number is refused.
        {"x,2,3,4\n5,6,7,8", {{5, 6, 7, 8}}},
        {"", {}},
    };
    for (const ParseCase& c : cases) {
        CMXDelaunayVertexSet vertices;
        MXParseWarpingTable(c.text, vertices);
        EXPECT_EQ(Pairs(vertices), c.pairs) << c.text;
    }
}

TEST(WarpingTable, NeedsThreeDistinctSourcePointsOffOneLine)
{
    // Only the source points decide. The third table has targets that span a triangle, but its
    // sources all lie on y = x. The last has three pairs but only two distinct sources.
    const struct
    {
        const char* text;
        bool bTriangle;
    } cases[] = {
        {"0,0,1,1\n10,0,11,1\n0,10,1,11", true},
        {"0,0,1,1\n10,0,11,1", false},
        {"0,0,1,1\n10,10,11,1\n20,20,5,5\n30,30,3,3", false},
        {"0,0,1,1\n0,10,1,1\n0,20,5,5", false},
        {"0,0,1,1\n0,0,2,2\n10,0,1,1", false},
    };
    for (const auto& c : cases) {
        CMXDelaunayVertexSet vertices;
        MXParseWarpingTable(c.text, vertices);
        EXPECT_EQ(MXHasWarpingTriangle(vertices), c.bTriangle) << c.text;
    }
}

// Three pairs fix one affine map, here a shift by (10, 10). It goes on beyond the triangle, so
// (500, -300) becomes (510, -290).
TEST_F(TableWarpTest, ThreePairsShiftInsideAndOutsideTheirTriangle)
{
    CMXDelaunay mapping;
    TestDataSetDirectory sets;
    sets.m_dataSets[0] = &m_engine;
    CMXUndoManager undo;
    undo.m_pMapFileSet = &sets;
    std::string message;
    const std::string path = Table("0, 0, 10, 10\n100, 0, 110, 10\n0, 100, 10, 110\n");
    ASSERT_EQ(MXWarpDataSetByTable(path, m_engine, mapping, &undo, message), MXTableWarpResult::Done);
    // This pointer is read again after the undo, so the test relies on the line keeping its vertex
    // array throughout.
    const CMXVertex* v = m_pLine->m_mxVertices.m_arrVertex;
    EXPECT_NEAR(v[0].x, 30, 1e-9);
    EXPECT_NEAR(v[0].y, 30, 1e-9);
    EXPECT_DOUBLE_EQ(v[0].z, 1);
    EXPECT_NEAR(v[1].x, 510, 1e-9);
    EXPECT_NEAR(v[1].y, -290, 1e-9);
    EXPECT_NEAR(m_engine.m_mxMBR.m_vtMax.x, 510, 1e-9);
    EXPECT_EQ(m_engine.m_bModified, 1);
    undo.Undo();
    // Compared without a tolerance, unlike the warped values: undo has to bring back the old
    // numbers themselves.
    EXPECT_EQ(v[1].x, 500);
    EXPECT_EQ(v[1].y, -300);
}

TEST_F(TableWarpTest, AnUnusableTableIsReportedAndChangesNothing)
{
    // In short.txt the seven numbers make one pair and an incomplete group, so a single source
    // point is left.
    const struct
    {
        std::string path;
        MXTableWarpResult result;
        const char* point; // named in the message
    } cases[] = {
        {(m_dir / "missing.txt").string(), MXTableWarpResult::CannotOpen, ""},
        {Table("0,0,1,1\n10,10,11,11\n20,20,21,21\n", "line.txt"), MXTableWarpResult::NoTriangle, ""},
        {Table("0,0,1,1\n10,0,11", "short.txt"), MXTableWarpResult::NoTriangle, ""},
        // The targets of the one triangle on a line: every vertex would have gone to (0, 0).
        {Table("0,0,0,0\n100,0,50,50\n0,100,100,100\n", "fold.txt"), MXTableWarpResult::BadPairs, "(100, 0 → 50, 50)"},
        // A pair with a coordinate that is no finite number is refused by its line; the two
        // pairs left make no triangle.
        {Table("0,0,10,10\n100,0,nan,10\n0,100,10,110\n", "nan.txt"), MXTableWarpResult::NoTriangle,
         "줄 2: 좌표 \"nan\""},
        {Table("0,0,10,10\n100,0,110,10\n0,100,10,inf\n", "inf.txt"), MXTableWarpResult::NoTriangle,
         "줄 3: 좌표 \"inf\""},
        {Table("0,0,10,10\n100,0,110,10\n0,100,10,1e999\n", "huge.txt"), MXTableWarpResult::NoTriangle,
         "줄 3: 좌표 \"1e999\""},
    };
    // The engine and its line are shared by all cases, while the mapping and the history are new
    // for each.
    for (const auto& c : cases) {
        CMXDelaunay mapping;
        CMXUndoManager undo;
        std::string message;
        EXPECT_EQ(MXWarpDataSetByTable(c.path, m_engine, mapping, &undo, message), c.result) << c.path;
        EXPECT_NE(message.find(c.path), std::string::npos);
        EXPECT_NE(message.find(c.point), std::string::npos) << message;
        // This holds for fold.txt too, whose source points do form a triangle: a refused table
        // leaves no mapping behind.
        EXPECT_TRUE(mapping.GetTriangles().empty()) << c.path;
        EXPECT_EQ(m_pLine->m_mxVertices.m_arrVertex[1].x, 500);
        EXPECT_EQ(m_engine.m_bModified, 0);
        EXPECT_FALSE(undo.CanUndo());
    }
}

} // namespace

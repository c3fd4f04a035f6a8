// The modify tool without a view: the extend, trim, break and explode geometry, and the
// click sequences with their confirmations, undo records and attribute records.
#include "EngineTestSupport.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Edit/MXModifyEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The vertices go straight into the list, so the bounding box is worked out once at the end. The
// geometry under test may rely on it.
CMXLine Line(std::initializer_list<CMXVertex> vertices)
{
    CMXLine line;
    for (const CMXVertex& v : vertices)
        line.m_mxVertices.AddVertex(v);
    line.UpdateMBR();
    return line;
}

// Makes a heap copy for handing to a data set or a symbol definition; this helper leaves its
// release to the receiver.
CMXLine* NewLine(short nLayerId, std::initializer_list<CMXVertex> vertices)
{
    auto* line = new CMXLine(Line(vertices));
    line->m_nLayerId = nLayerId;
    return line;
}

// Whatever is not a user style line is cast to CMXLine without a check, so callers must pass one
// of these two types. The result is a copy and stays valid when the entity is changed or replaced.
std::vector<CMXVertex> Vertices(const CMXEntity& entity)
{
    const CMXVertexList& list = entity.GetType() == MX_ENTITY_USER_STYLE_LINE
                                    ? static_cast<const CMXUserStyleLine&>(entity).m_mxVertices
                                    : static_cast<const CMXLine&>(entity).m_mxVertices;
    return std::vector<CMXVertex>(list.m_arrVertex, list.m_arrVertex + list.GetCount());
}

// "x,y x,y ..." of the vertices, rounded to 1e-6.
std::string Shape(const CMXEntity& entity)
{
    std::string text;
    for (const CMXVertex& v : Vertices(entity)) {
        char buffer[64];
        // Rounding comes first because %g alone would print a leftover such as 6e-17 in exponent
        // form instead of as 0. The blank is put before each vertex but the first.
        std::snprintf(buffer, sizeof buffer, "%s%g,%g", text.empty() ? "" : " ", std::round(v.x * 1e6) / 1e6,
                      std::round(v.y * 1e6) / 1e6);
        text += buffer;
    }
    return text;
}

// A null entry, shown as "|", closes a group in the lists of an undo record. A line trimmed into
// two pieces thus reads "0,0 10,0", "20,0 30,0", "|".
std::vector<std::string> Shapes(const CMXCursorList& list)
{
    std::vector<std::string> shapes;
    for (const CMXEntity* entity : list)
        shapes.push_back(entity ? Shape(*entity) : "|");
    return shapes;
}

// What the attribute recorder was asked to record.
struct RecordedPieces
{
    // Ids are copied and not pointers, so a record stays readable after the entities have been
    // undone or deleted.
    int nReplaced;
    std::vector<int> pieceIds;
    short nOperation;
    // The tests expect true for trim and explode and false for break.
    bool bNameSource;
};
// Global because the recorder is installed as a plain function pointer and cannot reach the
// fixture. The fixture's constructor empties it for each test.
std::vector<RecordedPieces> g_recorded;

// Takes the recorder's place: it notes the ids, does not touch the engine pointer, and returns the
// number of pieces as if a row had been written for each.
int RecordPieces(CMXDBEngine*, CMXVectorEngine&, const CMXEntity& replaced, const std::vector<const CMXEntity*>& pieces,
                 short nOperation, bool bNameSource)
{
    RecordedPieces record{replaced.m_nId, {}, nOperation, bNameSource};
    for (const CMXEntity* piece : pieces)
        record.pieceIds.push_back(piece->m_nId);
    g_recorded.push_back(record);
    return static_cast<int>(pieces.size());
}

// One data set (layer group "g", layer "l") in a file set, its undo manager and the
// document's selection; the tool records its attribute rows through RecordPieces.
class ModifyTool : public ::testing::Test
{
public:
    // Builds the data set with its layer, then points the undo manager and the selection at the
    // same file set, so that tool, undo and picks work on the same entities.
    ModifyTool()
    {
        m_pDataSet = new CMXVectorEngine;
        m_nLayer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "g"), "l")->m_nLayerId;
        m_fileSet.Add(m_pDataSet);
        // The active data set is named explicitly so that the tests do not depend on what Add
        // chooses.
        m_fileSet.m_nActiveId = m_pDataSet->m_nDataSetId;
        m_undo.m_pMapFileSet = &m_fileSet;
        m_select.m_pMapFileSet = &m_fileSet;
        // Prompts arrive as numbers and are kept in order, so a test can look at the last one or
        // count a kind.
        m_tool.m_fnShowPrompt = [this](int n) { m_prompts.push_back(n); };
        g_recorded.clear();
        MXSetPieceAttributeRecorder(&RecordPieces);
    }
    // Takes the recorder out again, so tests outside this fixture do not call it.
    ~ModifyTool() override { MXSetPieceAttributeRecorder(nullptr); }

    // Call this before the first pick, since it binds the tool to data set, undo manager and mode
    // and also clears the selection.
    void Start(short nMode)
    {
        m_tool.Init(m_pDataSet, nullptr, &m_undo, nMode);
        // Never dereferenced: only the installed recorder sees it.
        m_tool.m_pDBEngine = reinterpret_cast<CMXDBEngine*>(&m_engineStandIn);
        m_select.Restart();
    }
    // The returned pointer lets a test tell the original object from a new one that carries the
    // same id.
    CMXLine* AddLine(std::initializer_list<CMXVertex> vertices)
    {
        CMXLine* line = NewLine(m_nLayer, vertices);
        m_pDataSet->AddEntity(line);
        return line;
    }
    // A plain point pick of the entity (state 4, the entity the candidate too).
    void PointPick(CMXEntity* entity)
    {
        // Drops the previous pick first; without this the old entity would stay selected together
        // with the new one.
        m_select.Restart();
        m_select.m_listCandidate.AddTail(entity);
        m_select.m_listSelected.AddTail(entity);
        m_select.m_nSelectState = MX_SELECT_PICKED;
    }
    // A selection completed by a fence or Ctrl picks (state 3).
    void FencePick(std::initializer_list<CMXEntity*> entities)
    {
        // Unlike PointPick, this leaves the candidate list empty. The order of the arguments is
        // the order in which the entities appear in the undo record.
        m_select.Restart();
        for (CMXEntity* e : entities)
            m_select.m_listSelected.AddTail(e);
        m_select.m_nSelectState = MX_SELECT_DONE;
    }
    // Hands the tool the selection as the last pick helper left it. A test therefore picks first
    // and clicks after, and a confirming click needs no new pick.
    short Click(double x, double y) { return m_tool.OnLButtonDown(CMXVertex(x, y, 0), m_select, 0); }
    short RightClick() { return m_tool.OnRButtonDown(CMXVertex(0, 0, 0), m_select, 0); }
    // Needs at least one record, as back() of an empty list is undefined.
    const CMXUndoRecord& LastRecord() { return *m_undo.GetUndoList().back(); }
    // Gives the shapes in the layer's own order, which lets the line string trim check that undo
    // and redo restore the order too.
    std::vector<std::string> LayerShapes() { return Shapes(m_pDataSet->FindSystemLayerById(m_nLayer)->m_mxEntityList); }

    CMXMapFileSet m_fileSet;
    CMXUndoManager m_undo;
    CMXSelect m_select;
    CMXModifyEntity m_tool;
    CMXVectorEngine* m_pDataSet = nullptr;
    short m_nLayer = 0;
    // Only its address is used, to give the tool an engine pointer that is not null.
    int m_engineStandIn = 0;
    // The prompt numbers the tool asked to show, oldest first.
    std::vector<int> m_prompts;
};

// A base line crossing y = 0 and y = 2 at x = 10, 20, 30 and 40, going up and down.
std::initializer_list<CMXVertex> kComb = {{10, -5, 0}, {10, 5, 0}, {20, 5, 0}, {20, -5, 0},
                                          {30, -5, 0}, {30, 5, 0}, {40, 5, 0}, {40, -5, 0}};

// ---------------------------------------------------------------- extend

TEST(ModifyGeometry, ExtendMovesTheEndThatReachesTheBaseFirst)
{
    struct Case
    {
        const char* name;
        CMXLine source;
        CMXLine base;
        const char* expected; // nullptr: nothing to extend
    };
    // Reach is counted from the inner vertex to the base. In "nearer start" the start runs from
    // (-2, 2.5) down to y = 0, a reach of 2.5, and the end from (2, 3), a reach of 3, so the start
    // moves. In the tie both reaches are 3 and the last vertex moves. With two base segments, the
    // end that meets the later one moves, which is why reversing the base changes the result.
    const Case cases[] = {
        {"end grows", Line({{0, 0, 0}, {4, 0, 0}}), Line({{10, -5, 0}, {10, 5, 0}}), "0,0 10,0"},
        {"start grows", Line({{14, 0, 0}, {20, 0, 0}}), Line({{10, -5, 0}, {10, 5, 0}}), "10,0 20,0"},
        // Both ends reach the base: the smaller reach, measured from the inner vertex.
        {"nearer start", Line({{-2, 1, 0}, {-2, 2.5, 0}, {2, 3, 0}, {2, 2, 0}}), Line({{-10, 0, 0}, {10, 0, 0}}),
         "-2,0 -2,2.5 2,3 2,2"},
        {"tie moves the last vertex", Line({{-2, 1, 0}, {-2, 3, 0}, {2, 3, 0}, {2, 1, 0}}),
         Line({{-10, 0, 0}, {10, 0, 0}}), "-2,1 -2,3 2,3 2,0"},
        // Equal reaches on two base segments: the later segment decides.
        {"later segment wins", Line({{-2, 1, 0}, {-2, 3, 0}, {2, 3, 0}, {2, 1, 0}}),
         Line({{-10, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {10, 0, 0}}), "-2,1 -2,3 2,3 2,0"},
        {"later segment wins reversed", Line({{-2, 1, 0}, {-2, 3, 0}, {2, 3, 0}, {2, 1, 0}}),
         Line({{10, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-10, 0, 0}}), "-2,0 -2,3 2,3 2,1"},
        {"base already crossed", Line({{0, 0, 0}, {20, 0, 0}}), Line({{10, -5, 0}, {10, 5, 0}}), nullptr},
        {"base met outside its box", Line({{0, 0, 0}, {4, 0, 0}}), Line({{10, 1, 0}, {10, 5, 0}}), nullptr},
        {"one vertex", Line({{0, 0, 0}}), Line({{10, -5, 0}, {10, 5, 0}}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns a new line and leaves the source as it is; null says that neither end can be
        // extended.
        std::unique_ptr<CMXLine> extended = CMXModifyEntity::ExtendLine(c.source, c.base);
        if (!c.expected) {
            EXPECT_EQ(extended, nullptr);
            continue;
        }
        ASSERT_NE(extended, nullptr);
        EXPECT_EQ(Shape(*extended), c.expected);
    }
}

// Goes through the sequence twice, dropped and then confirmed. Step 0 takes the base, step 1 the
// line to extend, and one more click makes the change.
TEST_F(ModifyTool, ExtendConfirmedKeepsIdAndUfidAndUndoes)
{
    CMXLine* base = AddLine({{10, -5, 0}, {10, 5, 0}});
    // The height 7 is given to see that the moved end keeps a height, though the base lies at 0.
    CMXLine* line = AddLine({{0, 0, 7}, {4, 0, 7}});
    line->m_strUFID = "U1";
    line->m_crLineColor = 0x123456;
    // Kept aside because the extended line is a new object under the same id.
    const int nId = line->m_nId;
    Start(MX_MODE_EXTEND);
    PointPick(base);
    EXPECT_EQ(Click(10, 0), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.m_nStep, 1);
    PointPick(line);
    EXPECT_EQ(Click(2, 0), MX_TOOL_DONE);
    EXPECT_EQ(m_prompts.back(), MX_PROMPT_MODIFY_CONFIRM);
    // Shown, not yet done; a right click drops it.
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), line);
    // The right click goes back one step and not to the start: the base stays chosen, so the line
    // alone is picked again below.
    EXPECT_EQ(RightClick(), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.m_nStep, 1);
    EXPECT_EQ(m_tool.m_listNew.GetCount(), 0);
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), line);
    EXPECT_TRUE(m_undo.GetUndoList().empty());

    PointPick(line);
    EXPECT_EQ(Click(2, 0), MX_TOOL_DONE);
    // The confirming click lies far from both lines, so its position has no part in the result.
    EXPECT_EQ(Click(50, 50), MX_TOOL_CHANGED);
    auto* extended = dynamic_cast<CMXLine*>(m_pDataSet->FindEntityById(nId));
    ASSERT_NE(extended, nullptr);
    // The id now leads to another object, while the original is kept for undo.
    ASSERT_NE(extended, line);
    EXPECT_EQ(Shape(*extended), "0,0 10,0");
    EXPECT_EQ(extended->m_mxVertices.m_arrVertex[1].z, 7);
    EXPECT_EQ(extended->m_strUFID, "U1");
    EXPECT_EQ(extended->m_crLineColor, 0x123456u);
    EXPECT_EQ(LastRecord().m_nOperation, MX_MODE_EXTEND);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
    m_undo.Undo();
    // The very same object must come back, not a copy with equal coordinates.
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), line);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
}

// With nothing left to confirm, the tool goes back to step 0 and writes no undo record.
TEST_F(ModifyTool, ExtendSkipsWhatIsNoLineWithThePrompt)
{
    CMXLine* base = AddLine({{10, -5, 0}, {10, 5, 0}});
    // A line by type but with a single vertex, so it has no end segment to extend.
    CMXLine* stub = AddLine({{0, 0, 0}});
    CMXEntity* point = MakePoint(m_nLayer, 1, 1);
    m_pDataSet->AddEntity(point);
    Start(MX_MODE_EXTEND);
    PointPick(base);
    Click(10, 0);
    FencePick({stub, point});
    EXPECT_EQ(Click(0, 0), MX_TOOL_REDRAW);
    // One prompt for each entity refused: the stub and the point.
    EXPECT_EQ(std::count(m_prompts.begin(), m_prompts.end(), MX_PROMPT_MODIFY_WRONG_ENTITY), 2);
    EXPECT_EQ(m_tool.m_nStep, 0);
    EXPECT_TRUE(m_undo.GetUndoList().empty());
}

// ---------------------------------------------------------------- trim

TEST(ModifyGeometry, PickCrossingTakesTheNearestOnTheAskedSide)
{
    struct Case
    {
        const char* name;
        // The segment with its direction; ahead means towards b and behind means towards a.
        CMXVertex a, b;
        double x, y;
        int nMode;
        bool bFound;
        CMXVertex expected;
    };
    const std::vector<CMXVertex> alongX = {{2, 0, 0}, {8, 0, 0}, {9, 0, 0}};
    const std::vector<CMXVertex> alongY = {{0, 2, 0}, {0, 8, 0}};
    // On the segment from 0 to 10 with the pick at 5, the crossings at 8 and 9 lie ahead and 8 is
    // nearer; run the other way, ahead is 2. With any side allowed, 2 and 8 are both 3 away and
    // the first in the list wins. From 9.5 nothing lies ahead, so the call returns false.
    const Case cases[] = {
        {"ahead, left to right", {0, 0, 0}, {10, 0, 0}, 5, 0, MX_CROSSING_AHEAD, true, {8, 0, 0}},
        {"behind, left to right", {0, 0, 0}, {10, 0, 0}, 5, 0, MX_CROSSING_BEHIND, true, {2, 0, 0}},
        {"ahead, right to left", {10, 0, 0}, {0, 0, 0}, 5, 0, MX_CROSSING_AHEAD, true, {2, 0, 0}},
        {"behind, right to left", {10, 0, 0}, {0, 0, 0}, 5, 0, MX_CROSSING_BEHIND, true, {8, 0, 0}},
        {"anywhere, first of equals", {0, 0, 0}, {10, 0, 0}, 5, 0, MX_CROSSING_ANY, true, {2, 0, 0}},
        {"nothing ahead", {0, 0, 0}, {10, 0, 0}, 9.5, 0, MX_CROSSING_AHEAD, false, {}},
        {"ahead, upwards", {0, 0, 0}, {0, 10, 0}, 0, 5, MX_CROSSING_AHEAD, true, {0, 8, 0}},
        {"behind, downwards", {0, 10, 0}, {0, 0, 0}, 0, 5, MX_CROSSING_BEHIND, true, {0, 8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at values found in no case, so a crossing reported without being written shows up
        // as a mismatch.
        CMXVertex out(-1, -1, -1);
        // Exact comparison is fine here, as the coordinates are literals from the table. It picks
        // the crossings that lie on this segment.
        const bool bVertical = c.a.x == c.b.x;
        ASSERT_EQ(CMXModifyEntity::PickCrossing(c.a, c.b, c.x, c.y, bVertical ? alongY : alongX, out, c.nMode),
                  c.bFound);
        if (c.bFound) {
            EXPECT_EQ(out.x, c.expected.x);
            EXPECT_EQ(out.y, c.expected.y);
        }
    }
}

TEST(ModifyGeometry, TrimCutsBetweenTheCrossingsAroundThePick)
{
    // Crosses y = 0 at x = 10 and x = 20, which divides the source lines into the spans before,
    // between and beyond.
    const CMXLine base = Line({{10, -5, 0}, {10, 5, 0}, {20, 5, 0}, {20, -5, 0}});
    struct Case
    {
        const char* name;
        CMXLine source;
        CMXVertex pick;
        const char* forward;  // "" when none
        const char* backward; // "" when none
    };
    // A pick at 15 lies between the crossings at 10 and 20, so that span goes, leaving 20 to 30
    // forward and 0 to 10 backward. At 25 no crossing follows, so the rest of the line goes and
    // just the backward piece is left. Forward follows the line's own direction: run from 30 to 0,
    // it is the piece from 10 to 0. In the case with vertices at 12 and 18 the picked segment has
    // no crossing itself, so the search goes on to its neighbours.
    const Case cases[] = {
        {"between two crossings", Line({{0, 0, 0}, {30, 0, 0}}), {15, 0, 0}, "20,0 30,0", "0,0 10,0"},
        {"beyond the last crossing", Line({{0, 0, 0}, {30, 0, 0}}), {25, 0, 0}, "", "0,0 20,0"},
        {"before the first crossing", Line({{0, 0, 0}, {30, 0, 0}}), {5, 0, 0}, "10,0 30,0", ""},
        {"running right to left", Line({{30, 0, 0}, {0, 0, 0}}), {15, 0, 0}, "10,0 0,0", "30,0 20,0"},
        {"crossings on other segments",
         Line({{0, 0, 0}, {12, 0, 0}, {18, 0, 0}, {30, 0, 0}}),
         {15, 0, 0},
         "20,0 30,0",
         "0,0 10,0"},
        {"no crossing", Line({{0, 10, 0}, {30, 10, 0}}), {15, 10, 0}, "", ""},
        {"one vertex", Line({{0, 0, 0}}), {0, 0, 0}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MXTrimCut cut = CMXModifyEntity::TrimLine(c.source, base, c.pick);
        // A missing piece becomes "", so the table can say none without a null.
        EXPECT_EQ(cut.m_pForward ? Shape(*cut.m_pForward) : "", c.forward);
        EXPECT_EQ(cut.m_pBackward ? Shape(*cut.m_pBackward) : "", c.backward);
    }
}

// Trim replaces one line by two here, so neither piece may take over its id or UFID. The one-ended
// trim in the next test is the counterpart where both are kept.
TEST_F(ModifyTool, TrimByPointConfirmsOnlyAfterTheSecondClick)
{
    CMXLine* base = AddLine({{10, -5, 0}, {10, 5, 0}, {20, 5, 0}, {20, -5, 0}});
    CMXLine* line = AddLine({{0, 0, 0}, {30, 0, 0}});
    line->m_strUFID = "U2";
    const int nId = line->m_nId;
    Start(MX_MODE_TRIM);
    PointPick(base);
    EXPECT_EQ(Click(10, 0), MX_TOOL_NONE);
    ASSERT_EQ(m_tool.m_pBase, base);
    // The view records where the line was picked, then the click reaches the tool.
    PointPick(line);
    // The pick point has to be recorded before the click, since the trim needs to know which span
    // was meant. It lies 0.1 off the line, yet the pieces run exactly along y = 0.
    m_tool.AddPickPoint(CMXVertex(15, 0.1, 0), line);
    EXPECT_EQ(Click(15, 0.1), MX_TOOL_DONE);
    // Step 2 is the wait for confirmation; the data set still holds the uncut line.
    EXPECT_EQ(m_tool.m_nStep, 2);
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), line);
    // Back to step 1 with the same base, nothing changed.
    EXPECT_EQ(RightClick(), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.m_nStep, 1);
    EXPECT_EQ(m_tool.m_pBase, base);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
    EXPECT_TRUE(m_undo.GetUndoList().empty());

    PointPick(line);
    // The right click went back to step 1, so the pick is recorded anew along with the selection.
    m_tool.AddPickPoint(CMXVertex(15, 0.1, 0), line);
    EXPECT_EQ(Click(15, 0.1), MX_TOOL_DONE);
    EXPECT_EQ(Click(99, 99), MX_TOOL_CHANGED);
    // The old id is gone from the data set, while the line itself lives on in the undo record.
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), nullptr);
    const CMXUndoRecord& record = LastRecord();
    EXPECT_EQ(record.m_nOperation, MX_MODE_TRIM);
    EXPECT_EQ(Shapes(record.m_mxBeforeList), (std::vector<std::string>{"0,0 30,0", "|"}));
    EXPECT_EQ(Shapes(record.m_mxAfterList), (std::vector<std::string>{"0,0 10,0", "20,0 30,0", "|"}));
    // Two pieces: new ids, no UFID, each recording the trimmed line as its source.
    for (const CMXEntity* piece : record.m_mxAfterList)
        if (piece) {
            EXPECT_NE(piece->m_nId, nId);
            EXPECT_EQ(piece->m_strUFID, "");
        }
    // One call for the line, with both pieces in it, and not one call per piece.
    ASSERT_EQ(g_recorded.size(), 1u);
    EXPECT_EQ(g_recorded[0].nReplaced, nId);
    EXPECT_EQ(g_recorded[0].pieceIds.size(), 2u);
    EXPECT_EQ(g_recorded[0].nOperation, MX_MODE_TRIM);
    EXPECT_TRUE(g_recorded[0].bNameSource);
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), line);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
}

// Picked at 5 with the one crossing at 10, the line loses its start and a single piece is left.
// That piece can stand for the line, so it takes over id and UFID.
TEST_F(ModifyTool, TrimmedAtOneEndTheLineKeepsIdAndUfid)
{
    CMXLine* base = AddLine({{10, -5, 0}, {10, 5, 0}});
    CMXLine* line = AddLine({{0, 0, 0}, {30, 0, 0}});
    line->m_strUFID = "U3";
    const int nId = line->m_nId;
    Start(MX_MODE_TRIM);
    PointPick(base);
    Click(10, 0);
    PointPick(line);
    m_tool.AddPickPoint(CMXVertex(5, 0, 0), line);
    Click(5, 0);
    EXPECT_EQ(Click(99, 99), MX_TOOL_CHANGED);
    CMXEntity* piece = m_pDataSet->FindEntityById(nId);
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece, line);
    EXPECT_EQ(Shape(*piece), "10,0 30,0");
    EXPECT_EQ(piece->m_strUFID, "U3");
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), line);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
    m_undo.Redo();
    // Redo brings back the same piece object that undo took out, so the record must keep both
    // versions alive.
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), piece);
}

// Checks that several cuts in one line are gathered: the pieces of the first cut are cut again,
// but the record shows the original and the final pieces without the stages between.
TEST_F(ModifyTool, TrimByLineStringCutsEverySpanItCrossesInOneStep)
{
    CMXLine* base = AddLine(kComb);
    // Spans between the crossings at 10, 20, 30 and 40: A 0-10, B 10-20, C 20-30,
    // D 30-40, E 40-50.
    CMXLine* first = AddLine({{0, 0, 0}, {50, 0, 0}});
    CMXLine* second = AddLine({{0, 2, 0}, {50, 2, 0}});
    // Lies at y = 9, above both the base and the fence, so it is selected but must come through
    // unchanged.
    CMXLine* apart = AddLine({{0, 9, 0}, {50, 9, 0}});
    Start(MX_MODE_TRIM);
    PointPick(base);
    Click(10, 0);
    // A fence across spans B and D of both lines (and across the base).
    FencePick({first, base, second, apart});
    // Shape 3 is the fence drawn as a line string, whose corners are read from m_listPick; the
    // test below uses shape 2 for the rectangle.
    m_select.m_nShape = 3;
    m_select.m_listPick.RemoveAll();
    // The fence goes up at x = 15 and down at x = 35, so it meets y = 0 and y = 2 in spans B and
    // D. These fall out, and A, C and E remain of both lines.
    for (const CMXVertex& v : {CMXVertex(15, -1, 0), CMXVertex(15, 3, 0), CMXVertex(35, 3, 0), CMXVertex(35, -1, 0)})
        m_select.m_listPick.AddVertex(v);
    EXPECT_EQ(Click(35, -1), MX_TOOL_DONE);
    // Still the four lines added above, as the cuts wait for the confirming click.
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 4);
    EXPECT_EQ(Click(99, 99), MX_TOOL_CHANGED);
    // One record; each cut line once, with its final pieces.
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    const CMXUndoRecord& record = LastRecord();
    EXPECT_EQ(Shapes(record.m_mxBeforeList), (std::vector<std::string>{"0,0 50,0", "|", "0,2 50,2", "|"}));
    EXPECT_EQ(Shapes(record.m_mxAfterList), (std::vector<std::string>{"0,0 10,0", "20,0 30,0", "40,0 50,0", "|",
                                                                      "0,2 10,2", "20,2 30,2", "40,2 50,2", "|"}));
    // One call per cut line, though each was cut in two places.
    EXPECT_EQ(g_recorded.size(), 2u);
    const std::vector<std::string> trimmed = LayerShapes();
    m_undo.Undo();
    // Undo puts the restored lines at the end of the layer: base, first, second, apart becomes
    // base, apart, first, second. Redo must then return to the order noted in trimmed.
    EXPECT_EQ(LayerShapes(), (std::vector<std::string>{Shape(*base), "0,9 50,9", "0,0 50,0", "0,2 50,2"}));
    EXPECT_EQ(m_pDataSet->FindEntityById(first->m_nId), first);
    EXPECT_EQ(m_pDataSet->FindEntityById(second->m_nId), second);
    m_undo.Redo();
    EXPECT_EQ(LayerShapes(), trimmed);
}

// A rectangle does not say which span is meant, so the tool refuses it but keeps the base and
// stays at step 1 for another pick.
TEST_F(ModifyTool, TrimWithARectangleFenceAsksForAnotherPick)
{
    // This refusal comes as a message box and not through m_fnShowPrompt, so it needs scripted
    // prompts of its own.
    CMXScriptedPrompts prompts;
    CMXLine* base = AddLine({{10, -5, 0}, {10, 5, 0}});
    CMXLine* line = AddLine({{0, 0, 0}, {30, 0, 0}});
    Start(MX_MODE_TRIM);
    PointPick(base);
    Click(10, 0);
    FencePick({line});
    m_select.m_nShape = 2;
    EXPECT_EQ(Click(0, 0), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.m_nStep, 1);
    EXPECT_EQ(prompts.ShownTexts(),
              std::vector<std::string>{"Point Select나 Line Select를 방법으로 개체를 선택하여 주십시요!"});
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 2);
}

// ---------------------------------------------------------------- break

TEST(ModifyGeometry, BreakOrdersThePointsAlongTheLine)
{
    struct Case
    {
        const char* name;
        CMXLine line;
        // The two break points as clicked, in either order; what decides is their order along the
        // line.
        CMXVertex p1, p2;
        std::vector<std::string> pieces;
    };
    // The part between the points is dropped. On the line from 10 to 0 with points 3 and 7, 7
    // comes first along the line, so the pieces are 10 to 7 and 3 to 0. With points 8 and 2 the
    // vertex at 5 lies in the gap and goes with it. With both points on the ends nothing of any
    // length is left, and the result is empty.
    const Case cases[] = {
        {"left to right", Line({{0, 0, 0}, {10, 0, 0}}), {7, 0, 0}, {3, 0, 0}, {"0,0 3,0", "7,0 10,0"}},
        {"left to right, swapped", Line({{0, 0, 0}, {10, 0, 0}}), {3, 0, 0}, {7, 0, 0}, {"0,0 3,0", "7,0 10,0"}},
        {"right to left", Line({{10, 0, 0}, {0, 0, 0}}), {3, 0, 0}, {7, 0, 0}, {"10,0 7,0", "3,0 0,0"}},
        {"downwards", Line({{0, 10, 0}, {0, 0, 0}}), {0, 3, 0}, {0, 7, 0}, {"0,10 0,7", "0,3 0,0"}},
        {"upwards", Line({{0, 0, 0}, {0, 10, 0}}), {0, 7, 0}, {0, 3, 0}, {"0,0 0,3", "0,7 0,10"}},
        {"other segments", Line({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}), {8, 0, 0}, {2, 0, 0}, {"0,0 2,0", "8,0 10,0"}},
        // A point on a vertex is not doubled.
        {"on a vertex",
         Line({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}}),
         {5, 0, 0},
         {10, 0, 0},
         {"0,0 5,0", "10,0 15,0"}},
        {"both ends", Line({{0, 0, 0}, {10, 0, 0}}), {0, 0, 0}, {10, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXVertex f1;
        CMXVertex f2;
        // Returns the index of the nearest segment and puts the nearest point on it into f1. Both
        // are passed on in click order, so the sorting is left to BreakPieces.
        const int s1 = MXClosestPointOnVertexList(&f1, &c.line.m_mxVertices, c.p1.x, c.p1.y);
        const int s2 = MXClosestPointOnVertexList(&f2, &c.line.m_mxVertices, c.p2.x, c.p2.y);
        std::vector<std::string> shapes;
        for (const auto& piece : CMXModifyEntity::BreakPieces(c.line, s1, f1, s2, f2))
            shapes.push_back(Shape(*piece));
        EXPECT_EQ(shapes, c.pieces);
    }
}

// Break takes three clicks: the first accepts the picked line, the second sets the start point,
// the third sets the end point and makes the change at once with no confirmation.
TEST_F(ModifyTool, BreakReplacesTheLineByItsTwoPiecesInOneUndoStep)
{
    // A styled line is used to see that the pieces keep the type and style number and do not turn
    // into plain lines.
    auto* styled = new CMXUserStyleLine;
    styled->m_nLayerId = m_nLayer;
    styled->m_nLineStyleId = 7;
    styled->m_strUFID = "U4";
    for (double x : {0.0, 5.0, 10.0})
        styled->AddVertex(x, 0, 2);
    m_pDataSet->AddEntity(styled);
    const int nId = styled->m_nId;
    Start(MX_MODE_BREAK);
    PointPick(styled);
    EXPECT_EQ(Click(1, 0), MX_TOOL_DONE);
    EXPECT_EQ(m_prompts.back(), MX_PROMPT_MODIFY_BREAK_START);
    // The click is half a unit off the line; the piece ends at the nearest point on it, (3, 0).
    EXPECT_EQ(Click(3, 0.5), MX_TOOL_DONE);
    EXPECT_EQ(m_prompts.back(), MX_PROMPT_MODIFY_BREAK_END);
    // A right click at the end point drops the start point; nothing changed.
    EXPECT_EQ(RightClick(), MX_TOOL_NONE);
    // Unlike the right click in extend and trim, this one leads back to step 0, so the line has to
    // be picked again.
    EXPECT_EQ(m_tool.m_nStep, 0);
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), styled);

    PointPick(styled);
    Click(1, 0);
    Click(3, 0.5);
    EXPECT_EQ(Click(7, -0.5), MX_TOOL_REDRAW);
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), nullptr);
    const CMXUndoRecord& record = LastRecord();
    EXPECT_EQ(record.m_nOperation, MX_MODE_BREAK);
    EXPECT_EQ(Shapes(record.m_mxBeforeList), (std::vector<std::string>{"0,0 5,0 10,0", "|"}));
    // The vertex at 5 lies between the break points 3 and 7 and is gone from both pieces.
    EXPECT_EQ(Shapes(record.m_mxAfterList), (std::vector<std::string>{"0,0 3,0", "7,0 10,0", "|"}));
    for (const CMXEntity* piece : record.m_mxAfterList)
        if (piece) {
            ASSERT_EQ(piece->GetType(), MX_ENTITY_USER_STYLE_LINE);
            EXPECT_EQ(static_cast<const CMXUserStyleLine*>(piece)->m_nLineStyleId, 7);
            // Both pieces keep the UFID but get new ids, whereas the two pieces of a trim lose the
            // UFID as well.
            EXPECT_EQ(piece->m_strUFID, "U4");
            EXPECT_NE(piece->m_nId, nId);
            // The last vertex of either piece; for the first piece it is the break point, which
            // must carry the line's height of 2.
            EXPECT_EQ(Vertices(*piece)[1].z, 2);
        }
    ASSERT_EQ(g_recorded.size(), 1u);
    EXPECT_FALSE(g_recorded[0].bNameSource);
    EXPECT_EQ(g_recorded[0].nOperation, MX_MODE_BREAK);
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(nId), styled);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 1);
}

// A refusal leaves the tool at step 0 and asks for a pick again, so the second entity can be tried
// without a new Start.
TEST_F(ModifyTool, BreakRefusesWhatIsNoLine)
{
    CMXEntity* point = MakePoint(m_nLayer, 1, 1);
    m_pDataSet->AddEntity(point);
    CMXLine* stub = AddLine({{0, 0, 0}});
    Start(MX_MODE_BREAK);
    // The cast gives both list items the same type, which the loop's initializer list needs.
    for (CMXEntity* entity : {point, static_cast<CMXEntity*>(stub)}) {
        PointPick(entity);
        EXPECT_EQ(Click(1, 1), MX_TOOL_NONE);
        EXPECT_EQ(m_tool.m_nStep, 0);
        EXPECT_EQ(m_prompts.back(), MX_PROMPT_MODIFY_PICK_BASE);
    }
    EXPECT_TRUE(m_undo.GetUndoList().empty());
}

// ---------------------------------------------------------------- explode

TEST_F(ModifyTool, ExplodeTurnsEachEntityIntoItsPartsAsOneGroup)
{
    // Four vertices give three segments, hence three parts.
    CMXLine* line = AddLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    line->m_strUFID = "U5";
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = m_nLayer;
    polygon->m_strUFID = "P";
    polygon->m_crLineColor = 0x00FF00;
    // With d = 0 the ring runs 10,10 20,10 20,20 and back; with d = 4 it is the smaller 14,14
    // 16,14 16,16. Each ring becomes one line of its own and is not split into segments.
    for (double d : {0.0, 4.0}) {
        auto ring = std::make_unique<CMXVertexList>();
        for (const CMXVertex& v : {CMXVertex(10 + d, 10 + d, 0), CMXVertex(20 - d, 10 + d, 0),
                                   CMXVertex(20 - d, 20 - d, 0), CMXVertex(10 + d, 10 + d, 0)})
            ring->AddVertex(v);
        polygon->m_ringList.push_back(std::move(ring));
    }
    m_pDataSet->AddEntity(polygon);
    auto* ellipse = new CMXEllipse;
    ellipse->m_nLayerId = m_nLayer;
    ellipse->m_vtCentre = CMXVertex(50, 50, 0);
    ellipse->m_dRadiusX = 4;
    ellipse->m_dRadiusY = 2;
    m_pDataSet->AddEntity(ellipse);
    CMXEntity* point = MakePoint(m_nLayer, 3, 3);
    m_pDataSet->AddEntity(point);
    // Has a single segment already, so there is nothing to take apart.
    CMXLine* two = AddLine({{0, 0, 0}, {5, 5, 0}});

    Start(MX_MODE_EXPLODE);
    FencePick({line, polygon, ellipse, point, two});
    // A fence selection is exploded by this one click; the symbol test below shows that a point
    // pick waits for a second.
    EXPECT_EQ(Click(0, 0), MX_TOOL_CHANGED);
    const CMXUndoRecord& record = LastRecord();
    EXPECT_EQ(record.m_nOperation, MX_MODE_EXPLODE);
    // Three entities are exploded and each is followed by a null, so they stand at 0, 2 and 4.
    ASSERT_EQ(record.m_mxBeforeList.GetCount(), 6);
    EXPECT_EQ(record.m_mxBeforeList.GetAt(0), line);
    EXPECT_EQ(record.m_mxBeforeList.GetAt(2), polygon);
    EXPECT_EQ(record.m_mxBeforeList.GetAt(4), ellipse);
    const std::vector<std::string> after = Shapes(record.m_mxAfterList);
    // Three segments, a null, two rings, a null, the ellipse outline and a null make nine entries.
    // The rings are thus at 4 and 5 and the outline at 7.
    ASSERT_EQ(after.size(), 3u + 1 + 2 + 1 + 1 + 1);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4),
              (std::vector<std::string>{"0,0 1,0", "1,0 1,1", "1,1 0,1", "|"}));
    EXPECT_EQ(after[4], "10,10 20,10 20,20 10,10");
    EXPECT_EQ(after[5], "14,14 16,14 16,16 14,14");
    for (int i = 0; i < record.m_mxAfterList.GetCount(); ++i) {
        const CMXEntity* part = record.m_mxAfterList.GetAt(i);
        if (!part)
            continue;
        EXPECT_EQ(part->GetType(), MX_ENTITY_LINE);
        EXPECT_EQ(part->m_nLayerId, m_nLayer);
        // The segments of the line inherit its UFID, but the rings do not get the polygon's "P".
        EXPECT_EQ(part->m_strUFID, i < 3 ? "U5" : "");
        if (i == 4 || i == 5) {
            EXPECT_EQ(part->m_crLineColor, 0x00FF00u);
        }
    }
    const std::vector<CMXVertex> outline = Vertices(*record.m_mxAfterList.GetAt(7));
    // The outline has 120 sides, with the first point repeated at the end to close it.
    ASSERT_EQ(outline.size(), 121u);
    EXPECT_NEAR(outline.front().x, outline.back().x, 1e-9);
    EXPECT_NEAR(outline.front().y, outline.back().y, 1e-9);
    // The point and the two-vertex line stay.
    EXPECT_EQ(m_pDataSet->FindEntityById(point->m_nId), point);
    EXPECT_EQ(m_pDataSet->FindEntityById(two->m_nId), two);
    // One attribute record group per exploded entity, naming it as the source.
    ASSERT_EQ(g_recorded.size(), 3u);
    EXPECT_EQ(g_recorded[0].nReplaced, line->m_nId);
    EXPECT_EQ(g_recorded[0].pieceIds.size(), 3u);
    EXPECT_TRUE(g_recorded[0].bNameSource);
    EXPECT_EQ(g_recorded[2].nOperation, MX_MODE_EXPLODE);
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->GetEntityCount(), 5);
    EXPECT_EQ(m_pDataSet->FindEntityById(polygon->m_nId), polygon);
}

// Checks that scale, turn and insertion point are applied to the parts, and what happens when the
// definition cannot be found.
TEST_F(ModifyTool, ExplodedSymbolKeepsItsPlacedSizeAndTurn)
{
    auto* definition = new CMXSymbol;
    definition->SetName("S");
    // Not at zero, so that a missing shift by the origin would show. The line from (1, 1) to (3,
    // 1) is (2, 0) long from the origin, scaled by 3 gives (6, 0), turned by 90 degrees (0, 6),
    // and placed at (100, 100) it ends at (100, 106).
    definition->m_vtOrigin = CMXVertex(1, 1, 0);
    // Layer 0 inside the definition; the exploded part must take the layer of the placed symbol
    // instead.
    definition->AddEntity(NewLine(0, {{1, 1, 0}, {3, 1, 0}}));
    m_pDataSet->AddSymbol(definition);
    auto* placed = new CMXSymbolEntity;
    placed->m_nLayerId = m_nLayer;
    // Read after AddSymbol, so that it is the id the definition has within the data set.
    placed->m_nSymbolId = definition->m_nSymbolId;
    placed->m_vtInsertion = CMXVertex(100, 100, 0);
    placed->m_dScaleX = 3;
    placed->m_dScaleY = 3;
    placed->m_nRotation = 90;
    m_pDataSet->AddEntity(placed);
    auto* orphan = new CMXSymbolEntity(*placed);
    m_pDataSet->AddEntity(orphan);
    // No symbol has this id, so the lookup of the definition must fail.
    orphan->m_nSymbolId = 99;

    Start(MX_MODE_EXPLODE);
    PointPick(placed);
    // A plain point pick waits for a confirming click.
    EXPECT_EQ(Click(100, 100), MX_TOOL_DONE);
    // The first click changes nothing yet; the symbol is still in place.
    EXPECT_EQ(m_pDataSet->FindEntityById(placed->m_nId), placed);
    EXPECT_EQ(Click(0, 0), MX_TOOL_CHANGED);
    const CMXUndoRecord& record = LastRecord();
    // The one line of the definition and the null that closes its group.
    ASSERT_EQ(record.m_mxAfterList.GetCount(), 2);
    // The definition's line from the origin, 2 long, scaled by 3 and turned upwards.
    EXPECT_EQ(Shape(*record.m_mxAfterList.GetAt(0)), "100,100 100,106");
    EXPECT_EQ(record.m_mxAfterList.GetAt(0)->m_nLayerId, m_nLayer);

    // A symbol without its definition stays; the step is recorded all the same.
    PointPick(orphan);
    Click(100, 100);
    EXPECT_EQ(Click(0, 0), MX_TOOL_CHANGED);
    EXPECT_EQ(m_pDataSet->FindEntityById(orphan->m_nId), orphan);
    // The step before had the placed symbol in its list, so an empty list shows that a new record
    // was added.
    EXPECT_EQ(LastRecord().m_mxBeforeList.GetCount(), 0);
    EXPECT_EQ(m_prompts.back(), MX_PROMPT_MODIFY_WRONG_ENTITY);
}

} // namespace

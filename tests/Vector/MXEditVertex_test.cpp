// The vertex tool without a view: where an inserted vertex goes (ends within 4 pixels,
// otherwise the segment nearest the picking click), moves and deletes on lines and on
// polygon rings with holes, direction reversal, the rubber band, and the undo records.
#include "PickTestSupport.h"
#include "Vector/Data/MXText.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXRecordingDC.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXEditVertex.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ring = std::vector<CMXVertex>;

// One data set in a file set with its undo manager; one map unit is one pixel.
class VertexTool : public ::testing::Test
{
public:
    VertexTool()
    {
        m_pDataSet = AddDataSet(m_set);
        m_set.m_nActiveId = m_pDataSet->m_nDataSetId;
        m_undo.m_pMapFileSet = &m_set;
        m_draw.m_pDC = &m_dc;
        // 400 by 400 pixels show a world window of 400 by 400 units. The 4 pixel limit is
        // therefore 4 units, and changing either size would shift the distances the edit cases
        // rely on.
        m_draw.SetViewport(0, 0, 400, 400);
        m_draw.SetWorldWindow(CMXMBR(-100, -100, 300, 300));
        m_tool.m_fnShowPrompt = [this](int n) { m_prompts.push_back(n); };
    }

    void Start(short nMode) { m_tool.Init(m_pDataSet, &m_draw, &m_undo, nMode); }
    void Select(CMXEntity* entity)
    {
        // The list is emptied first, so the tool sees exactly one selected entity.
        m_selected.RemoveAll();
        m_selected.AddTail(entity);
    }
    // By default the height counts as not typed, and z is then not meant to reach the edited
    // vertex.
    short Click(double x, double y, std::uint8_t bHasZ = 0, double z = 0)
    {
        return m_tool.OnLButtonDown(CMXVertex(x, y, z), bHasZ, &m_selected);
    }
    // The pick click that completes the selection, then the click that acts.
    void PickAndAct(CMXEntity* entity, short nMode, CMXVertex pick, CMXVertex act, std::uint8_t bHasZ = 0)
    {
        Start(nMode);
        Select(entity);
        // The two return codes are the same for a refused edit, so they do not show success.
        // Callers have to look at the entity or the undo list.
        EXPECT_EQ(Click(pick.x, pick.y), MX_TOOL_DONE);
        EXPECT_EQ(Click(act.x, act.y, bHasZ, act.z), MX_TOOL_REDRAW);
    }
    // Looks the entity up again by id, because an edit puts a new object under the old id and the
    // earlier pointer still means the original.
    CMXEntity* Current(int nId) { return m_pDataSet->FindEntityById(nId); }

    CMXMapFileSet m_set;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager m_undo;
    CMXRecordingDC m_dc;
    CMXDraw m_draw;
    CMXEditVertex m_tool;
    CMXCursorList m_selected;
    std::vector<int> m_prompts;
};

// Each vertex has a different height, so a swapped or wrongly copied vertex shows up even where x
// and y alone would not tell.
const Ring kLine = {{0, 0, 1}, {100, 0, 2}, {100, 100, 3}};
// A ring repeats its first vertex at the end. Edits of the start have to keep the two equal.
const Ring kOuter = {{0, 0, 1}, {100, 0, 2}, {100, 100, 3}, {0, 100, 4}, {0, 0, 1}};
const Ring kHole = Square(40, 40, 60, 60);

// Copies the vertices out, and turns a null list into an empty ring so that a missing list fails
// the comparison instead of crashing.
Ring VerticesOf(const CMXVertexList* list)
{
    return list ? Ring(list->m_arrVertex, list->m_arrVertex + list->GetCount()) : Ring{};
}

// Compares the sizes first, which keeps the index into the second ring in range.
bool SameRing(const Ring& a, const Ring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

struct EditCase
{
    const char* name;
    bool bPolygon;
    short nMode;
    // For an insert this click chooses the place in the list, and for a move it chooses the
    // vertex. For a delete it only completes the selection.
    CMXVertex pick;
    // The new position for an insert or a move. For a delete this is the click that chooses the
    // vertex: (99, 1) removes (100, 0).
    CMXVertex act;
    // When 1, the height of act is used. When 0, a moved vertex keeps its height and an inserted
    // one takes that of a neighbour: the first or last vertex at an end, otherwise the end vertex
    // of the segment, so 2 between heights 1 and 2.
    std::uint8_t bHasZ;
    Ring expected; // the edited list; empty: nothing changes
};

// clang-format off
const EditCase kEditCases[] = {
    {"insert before the first vertex within 4 pixels", false, MX_MODE_VERTEX_INSERT, {2, 2, 0}, {-20, -5, 0}, 0,
     {{-20, -5, 1}, {0, 0, 1}, {100, 0, 2}, {100, 100, 3}}},
    {"insert after the last vertex within 4 pixels", false, MX_MODE_VERTEX_INSERT, {102, 97, 0}, {120, 130, 0}, 0,
     {{0, 0, 1}, {100, 0, 2}, {100, 100, 3}, {120, 130, 3}}},
    {"five pixels from the first vertex is its segment", false, MX_MODE_VERTEX_INSERT, {5, 0, 0}, {50, -10, 0}, 0,
     {{0, 0, 1}, {50, -10, 2}, {100, 0, 2}, {100, 100, 3}}},
    // The segment is that of the picking click, not the one nearest the new vertex.
    {"insert on the segment of the picking click", false, MX_MODE_VERTEX_INSERT, {101, 50, 0}, {50, -1, 0}, 0,
     {{0, 0, 1}, {100, 0, 2}, {50, -1, 3}, {100, 100, 3}}},
    {"a typed vertex keeps its height", false, MX_MODE_VERTEX_INSERT, {50, 1, 0}, {50, -10, 7}, 1,
     {{0, 0, 1}, {50, -10, 7}, {100, 0, 2}, {100, 100, 3}}},
    {"insert near a ring's start goes after it", true, MX_MODE_VERTEX_INSERT, {1, 1, 0}, {50, -10, 0}, 0,
     {{0, 0, 1}, {50, -10, 2}, {100, 0, 2}, {100, 100, 3}, {0, 100, 4}, {0, 0, 1}}},
    {"insert into a ring's last edge", true, MX_MODE_VERTEX_INSERT, {-1, 50, 0}, {-10, 50, 0}, 0,
     {{0, 0, 1}, {100, 0, 2}, {100, 100, 3}, {0, 100, 4}, {-10, 50, 1}, {0, 0, 1}}},
    {"move a line's vertex keeps its height", false, MX_MODE_VERTEX_MOVE, {98, 3, 0}, {120, 10, 0}, 0,
     {{0, 0, 1}, {120, 10, 2}, {100, 100, 3}}},
    {"move with a typed height", false, MX_MODE_VERTEX_MOVE, {1, 1, 0}, {-5, -5, 9}, 1,
     {{-5, -5, 9}, {100, 0, 2}, {100, 100, 3}}},
    {"moving a ring's start moves its closing vertex", true, MX_MODE_VERTEX_MOVE, {1, -1, 0}, {-10, -10, 0}, 0,
     {{-10, -10, 1}, {100, 0, 2}, {100, 100, 3}, {0, 100, 4}, {-10, -10, 1}}},
    {"delete a line's middle vertex", false, MX_MODE_VERTEX_DELETE, {50, 0, 0}, {99, 1, 0}, 0,
     {{0, 0, 1}, {100, 100, 3}}},
    {"deleting a ring's start closes it on the second vertex", true, MX_MODE_VERTEX_DELETE, {50, 0, 0}, {1, 1, 0}, 0,
     {{100, 0, 2}, {100, 100, 3}, {0, 100, 4}, {100, 0, 2}}},
    {"delete a ring's middle vertex", true, MX_MODE_VERTEX_DELETE, {50, 0, 0}, {99, 99, 0}, 0,
     {{0, 0, 1}, {100, 0, 2}, {0, 100, 4}, {0, 0, 1}}},
};
// clang-format on

TEST_F(VertexTool, EditsLinesAndOuterRingsKeepingIdHolesAndOneUndoStep)
{
    // Each round adds a fresh entity and selects only that one, so the entities left over from
    // earlier cases at the same coordinates do not take part.
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        CMXEntity* entity =
            c.bPolygon ? AddPolygonOf(*m_pDataSet, {kOuter, kHole}) : AddLineThrough(*m_pDataSet, kLine);
        // The id, the UFID and the colour must all carry over to the object that replaces this
        // one.
        entity->m_strUFID = "U1";
        entity->m_crLineColor = 0x123456;
        // The records are counted relative to the start of the round, so the check holds whatever
        // the list contains by then.
        const std::size_t nRecords = m_undo.GetUndoList().size();
        PickAndAct(entity, c.nMode, c.pick, c.act, c.bHasZ);
        CMXEntity* edited = Current(entity->m_nId);
        // The edit works on a copy. Without a new object, undo would have no unchanged original to
        // restore.
        ASSERT_NE(edited, entity);
        EXPECT_EQ(VerticesOf(CMXEditVertex::GetVertexList(edited)), c.expected);
        EXPECT_EQ(edited->m_strUFID, "U1");
        EXPECT_EQ(edited->m_crLineColor, 0x123456u);
        if (c.bPolygon) {
            // Ring 0 is the outer ring and ring 1 the hole, which must come through the edit
            // unchanged.
            EXPECT_TRUE(SameRing(VerticesOf(static_cast<CMXPolygon*>(edited)->GetRing(1)), kHole));
        }
        ASSERT_EQ(m_undo.GetUndoList().size(), nRecords + 1);
        EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, c.nMode);
        m_undo.Undo();
        EXPECT_EQ(Current(entity->m_nId), entity);
        // The tool is back at its first step after the edit, ready for another pick.
        EXPECT_EQ(m_tool.m_nStep, 0);
    }
}

TEST_F(VertexTool, RefusesToLeaveALineOrRingTooShortAndEntitiesWithoutVertices)
{
    // Both shapes are at their minimum: deleting a vertex would leave a line of one point, or a
    // ring with only two distinct corners.
    CMXEntity* twoPoints = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {100, 0, 0}});
    CMXEntity* triangle = AddPolygonOf(*m_pDataSet, {{{0, 0, 0}, {100, 0, 0}, {50, 80, 0}, {0, 0, 0}}});
    for (CMXEntity* entity : {twoPoints, triangle}) {
        PickAndAct(entity, MX_MODE_VERTEX_DELETE, {50, 0, 0}, {1, 1, 0});
        EXPECT_EQ(Current(entity->m_nId), entity);
    }
    CMXEntity* point = AddPointAt(*m_pDataSet, 10, 10);
    PickAndAct(point, MX_MODE_VERTEX_INSERT, {10, 10, 0}, {20, 20, 0});
    // Exactly one prompt in the whole list also shows that the two refused deletes above raised
    // none.
    EXPECT_EQ(m_prompts, std::vector<int>{3});
    PickAndAct(point, MX_MODE_VERTEX_MOVE, {10, 10, 0}, {20, 20, 0});
    EXPECT_EQ(Current(point->m_nId), point);
    // Covers all four attempts: two deletes, an insert and a move.
    EXPECT_TRUE(m_undo.GetUndoList().empty());
}

TEST_F(VertexTool, ReverseTurnsLinesAndOuterRingsInOneStepAndSkipsOthers)
{
    CMXEntity* line = AddLineThrough(*m_pDataSet, kLine);
    CMXEntity* polygon = AddPolygonOf(*m_pDataSet, {kOuter, kHole});
    CMXEntity* point = AddPointAt(*m_pDataSet, 5, 5);
    Start(MX_MODE_REVERSE_DIRECTION);
    m_selected.RemoveAll();
    // The point stands between the line and the polygon, so skipping it must not end the loop over
    // the selection.
    for (CMXEntity* e : {line, point, polygon})
        m_selected.AddTail(e);
    EXPECT_EQ(Click(0, 0), MX_TOOL_DONE);
    EXPECT_EQ(Click(0, 0), MX_TOOL_REDRAW);
    EXPECT_EQ(VerticesOf(CMXEditVertex::GetVertexList(Current(line->m_nId))), (Ring{kLine.rbegin(), kLine.rend()}));
    auto* reversed = static_cast<CMXPolygon*>(Current(polygon->m_nId));
    // Reversed as a whole, the ring still begins and ends with the same vertex and stays closed.
    // Heights travel with their vertices.
    EXPECT_EQ(VerticesOf(reversed->GetRing(0)), (Ring{kOuter.rbegin(), kOuter.rend()}));
    EXPECT_EQ(VerticesOf(reversed->GetRing(1)), kHole);
    EXPECT_EQ(Current(point->m_nId), point);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    // The step is recorded under the code for moving a vertex, not under the mode that started it,
    // so the operation alone does not identify a reversal.
    EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, MX_MODE_VERTEX_MOVE);
    // One undo restores both entities, as they share a single record.
    m_undo.Undo();
    EXPECT_EQ(Current(line->m_nId), line);
    EXPECT_EQ(Current(polygon->m_nId), polygon);
    // Nothing to reverse leaves no step for undo to spend.
    m_selected.RemoveAll();
    m_selected.AddTail(point);
    Click(0, 0);
    Click(0, 0);
    // The list is empty because the undo above took out the only record and the second run, with
    // just the point selected, added none.
    EXPECT_TRUE(m_undo.GetUndoList().empty());
}

TEST_F(VertexTool, MovePicksTheLastPointAndDrawsItsBandInXor)
{
    CMXEntity* line = AddLineThrough(*m_pDataSet, kLine);
    std::vector<CMXVertex> lastPoints;
    m_tool.m_fnSetLastPoint = [&](const CMXVertex& v) { lastPoints.push_back(v); };
    Start(MX_MODE_VERTEX_MOVE);
    Select(line);
    Click(97, 2);
    // The click at (97, 2) is reported as the vertex it found, height included, not as the cursor
    // position.
    EXPECT_EQ(lastPoints, (std::vector<CMXVertex>{{100, 0, 2}}));
    // The middle vertex has two neighbours, so the band is two segments. The first move draws 2,
    // and the second erases those and draws 2 more, which makes 6 primitives.
    m_tool.OnMouseMove(CMXVertex(120, 20, 0));
    m_tool.OnMouseMove(CMXVertex(130, 20, 0));
    // Two segments drawn, then erased and drawn again at the new cursor.
    ASSERT_EQ(m_dc.m_primitives.size(), 6u);
    // Erasing works by drawing the same segment a second time, which a plain copy operation could
    // not undo.
    for (const CMXRecordedPrimitive& p : m_dc.m_primitives)
        EXPECT_NE(p.rop, MXRasterOp::Copy);
    // After a repaint the band is drawn afresh without erasing.
    m_tool.m_nState = 1;
    m_tool.OnMouseMove(CMXVertex(140, 20, 0));
    EXPECT_EQ(m_dc.m_primitives.size(), 8u);
}

} // namespace

// Polygon making from line work: the faces a drawing of lines gives, free line ends
// (marked or passed over), the one undo step of a run and the deletion of layer lines.
#include "../Vector/PickTestSupport.h"
#include "ScriptedProgress.h"

#include "GeoProcess/MXNodeGraph.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Utility/MXMakePolygonTool.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Vertices = std::vector<CMXVertex>;

// Answers the tool from plain fields that a test sets before Run, and keeps what the tool asked so
// the test can check it afterwards.
class CFakeOptions : public IMXMakePolygonOptions
{
public:
    bool IsFromSelection() override { return m_bFromSelection; }
    bool IsInSymbol() override { return m_bInSymbol; }
    bool IsDeleteSource() override { return m_bDeleteSource; }
    std::string GetSymbolLayerName() override { return m_strSymbolLayer; }
    std::string GetErrorLayerName() override { return "MakePolygonErr"; }
    std::vector<CMXSystemLayer*> GetChosenLayers() override { return m_arrLayers; }
    CMXSystemLayer* GetTargetLayer() override { return m_pTarget; }
    // The counts pile up over all runs of a test. With m_bContinue false the tool marks the free
    // ends and makes no polygons; with true it goes on without them.
    bool ContinueWithFreeEnds(int nCount) override
    {
        m_arrAsked.push_back(nCount);
        return m_bContinue;
    }
    // The progress stays a member of this object, so the caller gets a pointer it must not delete.
    IMXOperationProgress* GetProgress() override { return &m_progress; }

    bool m_bFromSelection = false;
    bool m_bInSymbol = false;
    bool m_bDeleteSource = false;
    bool m_bContinue = true;
    std::string m_strSymbolLayer;
    std::vector<CMXSystemLayer*> m_arrLayers;
    CMXSystemLayer* m_pTarget = nullptr;
    std::vector<int> m_arrAsked;
    CScriptedProgress m_progress;
};

// Shoelace formula over consecutive vertices. There is no step from the last vertex back to the
// first, so the ring must repeat its first vertex at the end. A square of side 10 from the origin
// gives 0 + 100 + 100 + 0 = 200, halved to 100; fabs makes the result the same for both directions
// of travel.
double AreaOf(const CMXVertexList& ring)
{
    double d = 0;
    for (int i = 0; i + 1 < ring.m_nCount; ++i)
        d += ring.m_arrVertex[i].x * ring.m_arrVertex[i + 1].y - ring.m_arrVertex[i + 1].x * ring.m_arrVertex[i].y;
    return std::fabs(d) / 2;
}

// Source lines and finished polygons are kept in two layers of the same group, so a test can count
// each side on its own after a run, an undo or a redo.
class MakePolygon : public ::testing::Test
{
protected:
    MakePolygon()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_undo.m_pMapFileSet = &m_sets;
        // AddLineThrough without a layer number puts its lines in this layer.
        m_pLines = m_pDataSet->m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0);
        m_pTarget = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "parcel");
        m_options.m_arrLayers = {m_pLines};
        m_options.m_pTarget = m_pTarget;
        m_tool.Init(m_pDataSet, &m_undo);
        m_tool.m_pDialog = &m_options;
    }
    // Drops the undo records while the data set and the tool are still there, since members are
    // destroyed only after this body.
    ~MakePolygon() override { m_undo.Clear(); }

    // Measures ring 0 alone, so holes are not subtracted: a square of 10 with an island of side 2
    // in it counts as 100, not 96. The sort frees the tests from the order in which the faces are
    // traced.
    std::vector<double> TargetAreas() const
    {
        std::vector<double> areas;
        for (const CMXEntity* entity : m_pTarget->m_mxEntityList) {
            EXPECT_EQ(entity->GetType(), MX_ENTITY_POLYGON);
            areas.push_back(AreaOf(*static_cast<const CMXPolygon*>(entity)->GetRing(0)));
        }
        std::sort(areas.begin(), areas.end());
        return areas;
    }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLines = nullptr;
    CMXSystemLayer* m_pTarget = nullptr;
    CMXUndoManager m_undo;
    CMXScriptedPrompts m_prompts;
    // Collects the command texts, which the test of deleting layer lines reads back.
    CMXFrameServicesRecorder m_frame;
    CFakeOptions m_options;
    CMXMakePolygonTool m_tool;
};

} // namespace

TEST_F(MakePolygon, FacesOfLineWork)
{
    const struct Case
    {
        const char* name;
        std::vector<Vertices> lines;
        // Areas of the polygons made, smallest first.
        std::vector<double> areas;
        // Ends that meet no other end. Two lines that cross without a shared vertex leave two
        // each, so 4. A gap of 0.0011 at one corner leaves 2, one on each side, as the other
        // corner still joins.
        int nFreeEnds;
    } cases[] = {
        {"two adjacent squares meeting at the ends of their common edge",
         {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}},
          {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
          {{10, 0, 0}, {10, 10, 0}}},
         {100, 100},
         0},
        {"one closed line alone: the ring pass", {Square(0, 0, 5, 5)}, {25}, 0},
        {"an island: a closed line inside another, not touching",
         {Square(0, 0, 10, 10), Square(2, 2, 4, 4)},
         {4, 100},
         0},
        {"lines that cross without a shared vertex do not meet: their ends are free",
         {Square(0, 0, 10, 10), {{5, -1, 0}, {5, 11, 0}}, {{-1, 5, 0}, {11, 5, 0}}},
         {100},
         4},
        {"ends 0.0005 apart join",
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{10.0005, 10.0005, 0}, {0, 10, 0}, {0.0005, 0, 0}}},
         {100},
         0},
        {"ends 0.0011 apart do not",
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{10.0011, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Vertices& line : c.lines)
            AddLineThrough(*m_pDataSet, line);
        const short nResult = m_tool.Run();
        const std::vector<double> areas = TargetAreas();
        // Free ends alone do not make a run fail: the crossing lines leave four and the square is
        // still made. The result is MX_TOOL_NONE here just when no face comes out.
        EXPECT_EQ(nResult, c.areas.empty() ? MX_TOOL_NONE : MX_TOOL_CHANGED);
        EXPECT_EQ(m_tool.m_nFreeEnds, c.nFreeEnds);
        ASSERT_EQ(areas.size(), c.areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 1e-6);
        for (const CMXEntity* polygon : m_pTarget->m_mxEntityList)
            EXPECT_TRUE(polygon->IsByLayer());
        // The history goes first, because its record refers to the polygons that the loop below
        // destroys.
        m_undo.Clear();
        for (CMXSystemLayer* layer : {m_pLines, m_pTarget})
            while (layer->m_mxEntityList.GetCount() > 0) {
                // Taking index 0 until the count is zero avoids walking a list that shrinks
                // underneath.
                CMXEntity* entity = layer->m_mxEntityList.GetAt(0);
                // Removing only unlinks the entity; it still has to be destroyed in a separate
                // step.
                m_pDataSet->RemoveEntity(entity);
                MXDestroyEntity(entity);
            }
    }
}

TEST_F(MakePolygon, JunctionsOfThreeAndFourEndsGiveEveryFaceOnce)
{
    // A window of four panes: the middle lines end on the frame's vertices.
    AddLineThrough(
        *m_pDataSet,
        {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {5, 10, 0}, {0, 10, 0}, {0, 5, 0}, {0, 0, 0}});
    // This line passes through (5, 5) with a vertex of its own, so it must be split there. With
    // the two half lines below, four ends meet in the middle, while three meet at each middle
    // vertex of the frame.
    AddLineThrough(*m_pDataSet, {{5, 0, 0}, {5, 5, 0}, {5, 10, 0}});
    AddLineThrough(*m_pDataSet, {{0, 5, 0}, {5, 5, 0}});
    AddLineThrough(*m_pDataSet, {{5, 5, 0}, {10, 5, 0}});
    EXPECT_EQ(m_tool.Run(), MX_TOOL_CHANGED);
    // Four panes of 5 by 5 and nothing else: the outline of the whole window, with area 100, must
    // not come out as a fifth face.
    EXPECT_EQ(TargetAreas(), (std::vector<double>{25, 25, 25, 25}));
    EXPECT_TRUE(m_pTarget->IsFillPolygon());
}

TEST_F(MakePolygon, FreeEndsAreMarkedOrPassedOver)
{
    // A closed square and a line with two free ends beside it; a third free end on a spur.
    AddLineThrough(*m_pDataSet, Square(0, 0, 10, 10));
    AddLineThrough(*m_pDataSet, {{20, 0, 0}, {30, 0, 0}});
    // The end at (10, 10) lies on a vertex of the square, so only (12, 12) is free. With both ends
    // of the lone line that makes 3.
    AddLineThrough(*m_pDataSet, {{10, 10, 0}, {12, 12, 0}});

    m_options.m_bContinue = false;
    // No polygon is made, yet the result is MX_TOOL_CHANGED, because the marks are new entities in
    // the map.
    EXPECT_EQ(m_tool.Run(), MX_TOOL_CHANGED);
    EXPECT_EQ(m_options.m_arrAsked, std::vector<int>{3});
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 0);
    CMXUserLayer* errorGroup = m_pDataSet->FindUserLayerByName("error");
    ASSERT_NE(errorGroup, nullptr);
    CMXSystemLayer* errorLayer = errorGroup->FindSystemLayerByName("MakePolygonErr");
    ASSERT_NE(errorLayer, nullptr);
    // One circle for each free end, in a layer that the run finds or makes in the group "error".
    ASSERT_EQ(errorLayer->m_mxEntityList.GetCount(), 3);
    for (const CMXEntity* entity : errorLayer->m_mxEntityList) {
        ASSERT_EQ(entity->GetType(), MX_ENTITY_CIRCLE);
        EXPECT_EQ(static_cast<const CMXCircle*>(entity)->m_dRadius, 5.0);
    }
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"MakePolygon 수행중 오류발생하였습니다!"});
    // The progress must be hidden on this early way out too.
    EXPECT_FALSE(m_options.m_progress.m_bShown);

    // Going on: the spur is pruned and the square is made; the lone line makes nothing.
    m_options.m_bContinue = true;
    m_prompts.Clear();
    EXPECT_EQ(m_tool.Run(), MX_TOOL_CHANGED);
    EXPECT_EQ(TargetAreas(), std::vector<double>{100});
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"MakePolygon Complete!"});
}

TEST_F(MakePolygon, DeletingTheSourceIsOneUndoStepThatKeepsTheLines)
{
    CMXEntity* a = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CMXEntity* b = AddLineThrough(*m_pDataSet, {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    m_options.m_bDeleteSource = true;
    EXPECT_EQ(m_tool.Run(), MX_TOOL_CHANGED);
    EXPECT_EQ(m_pLines->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 1);
    // Adding the polygon and removing the lines share one record, so a single Undo cannot leave
    // the map with neither or both.
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);

    m_undo.Undo();
    // The original line objects come back in their old order, which also keeps a and b valid for
    // the picks further down.
    EXPECT_EQ(Items(m_pLines->m_mxEntityList), (std::vector<CMXEntity*>{a, b}));
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 0);
    m_undo.Redo();
    EXPECT_EQ(m_pLines->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 1);

    // In selection mode the lines stay whatever the option says.
    m_undo.Undo();
    // m_bDeleteSource is still true from the first part, so the lines that remain after this run
    // are kept because of the selection mode.
    m_options.m_bFromSelection = true;
    CMXCursorList picked;
    picked.AddTail(a);
    picked.AddTail(b);
    EXPECT_EQ(m_tool.SetSourceEntities(picked), MX_TOOL_DONE);
    EXPECT_EQ(m_tool.Run(), MX_TOOL_CHANGED);
    EXPECT_EQ(m_pLines->m_mxEntityList.GetCount(), 2);
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 1);
}

TEST_F(MakePolygon, RefusedRunsChangeNothingAndRecordNothing)
{
    AddLineThrough(*m_pDataSet, Square(0, 0, 10, 10));
    const struct Case
    {
        const char* name;
        bool bNoTarget;
        bool bFromSelection;
        // Each case sets just one of the three flags, so each text can be traced to one cause.
        bool bEmptyLayer;
        const char* message;
    } cases[] = {
        {"no target layer", true, false, false,
         "Polygon을 넣을 대상 레이어가 없습니다. 대상 레이어를 지정하여 주십시요."},
        {"from selection with nothing picked", false, true, false, "선택된 개체가 없습니다!"},
        {"chosen layers without lines", false, false, true, "선택된 Layer에 개체가 없습니다!"},
    };
    CMXSystemLayer* empty = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "empty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.Clear();
        // All three options are set anew for each case, so nothing carries over from the case
        // before.
        m_options.m_pTarget = c.bNoTarget ? nullptr : m_pTarget;
        m_options.m_bFromSelection = c.bFromSelection;
        m_options.m_arrLayers = {c.bEmptyLayer ? empty : m_pLines};
        EXPECT_EQ(m_tool.Run(), MX_TOOL_NONE);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 0);
        EXPECT_FALSE(m_undo.CanUndo());
    }
}

TEST_F(MakePolygon, PicksAndLayersThatLeftTheMapAreLeftOut)
{
    // Picked lines undone, and the history cleared (as a save does): the run must not
    // read them (the sanitizer build watches), and the undo tells the holders.
    CMXCursorList added;
    added.AddTail(AddLineThrough(*m_pDataSet, Square(0, 0, 10, 10)));
    // Recorded as an addition, so that Undo takes the square out of the map while the tool still
    // holds it as a pick.
    m_undo.AddRecord(MX_UNDO_ADDED, &added, 0);
    m_options.m_bFromSelection = true;
    EXPECT_EQ(m_tool.SetSourceEntities(added), MX_TOOL_DONE);
    const unsigned nLeaving = MXObjectsLeavingCount();
    m_undo.Undo();
    // Only the change matters to a holder of pointers, not the value: a different count tells it
    // to check what it holds.
    EXPECT_NE(MXObjectsLeavingCount(), nLeaving);
    // True means that at least one pick was dropped.
    EXPECT_TRUE(m_tool.DropUnlinked(CMXLinkedEntities(*m_pDataSet)));
    // The picks are put back on purpose, so that Run itself has to sort them out and cannot rely
    // on DropUnlinked having been called.
    m_tool.SetSourceEntities(added);
    // After this the picks may point to freed memory, so they can be told from linked entities by
    // address alone.
    m_undo.Clear();
    EXPECT_EQ(m_tool.Run(), MX_TOOL_NONE);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"선택된 개체가 없습니다!"});
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 0);

    // Layers: one chosen twice, one deleted and freed; the target deleted and freed.
    CMXEntity* line = AddLineThrough(*m_pDataSet, Square(0, 0, 10, 10));
    CMXUserLayer& group = *m_pDataSet->m_mxUserLayerList.GetAt(0);
    CMXSystemLayer* gone = AddLayer(*m_pDataSet, group, "gone");
    ASSERT_EQ(m_pDataSet->DeleteSystemLayer(gone), MX_RESULT_SUCCESS);
    m_options.m_bFromSelection = false;
    m_options.m_bDeleteSource = true;
    // The same layer twice must yield its line once. With deletion on, a line collected twice
    // would also be unlinked and recorded twice.
    m_options.m_arrLayers = {m_pLines, gone, m_pLines};
    CMXSystemLayer* goneTarget = AddLayer(*m_pDataSet, group, "gone target");
    ASSERT_EQ(m_pDataSet->DeleteSystemLayer(goneTarget), MX_RESULT_SUCCESS);
    // The target is checked as well as the sources: a pointer to a deleted layer is refused with
    // the same text as no target at all.
    m_options.m_pTarget = goneTarget;
    m_prompts.Clear();
    EXPECT_EQ(m_tool.Run(), MX_TOOL_NONE);
    EXPECT_EQ(m_prompts.ShownTexts(),
              std::vector<std::string>{"Polygon을 넣을 대상 레이어가 없습니다. 대상 레이어를 지정하여 주십시요."});

    m_options.m_pTarget = m_pTarget;
    // The source list still holds the deleted layer and the repeat; with a good target the run
    // skips both and makes one polygon.
    EXPECT_EQ(m_tool.Run(), MX_TOOL_CHANGED);
    EXPECT_EQ(m_pLines->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 1);
    m_undo.Undo();
    EXPECT_EQ(Items(m_pLines->m_mxEntityList), std::vector<CMXEntity*>{line});
}

TEST_F(MakePolygon, CancelDuringTracingAddsNothing)
{
    AddLineThrough(*m_pDataSet, Square(0, 0, 10, 10));
    m_options.m_progress.m_nCancelAtPoll = 1;
    // A cancelled run leaves no partial result: no polygon, no undo record, and the source line
    // still in its layer.
    EXPECT_EQ(m_tool.Run(), MX_TOOL_NONE);
    EXPECT_EQ(m_pTarget->m_mxEntityList.GetCount(), 0);
    EXPECT_EQ(m_pLines->m_mxEntityList.GetCount(), 1);
    EXPECT_FALSE(m_undo.CanUndo());
}

TEST_F(MakePolygon, SymbolModeMakesTheFaceAroundEachSymbol)
{
    // Two parcels side by side; a label symbol in the right one.
    AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    // Splits the outline at x = 10, where it has vertices on both sides, into two parcels of 100
    // each.
    AddLineThrough(*m_pDataSet, {{10, 0, 0}, {10, 10, 0}});
    CMXSystemLayer* labels = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "label");
    // A label drawing 6 units wide: the first window reaches 3 units beyond it, over
    // both lines of the right parcel.
    auto* drawing = new CMXSymbol;
    auto* line = new CMXLine;
    line->m_mxVertices = ListOf({{-3, -3, 0}, {3, 3, 0}});
    line->UpdateMBR();
    drawing->AddEntity(line);
    m_pDataSet->AddSymbol(drawing);
    auto* symbol = new CMXSymbolEntity;
    symbol->m_vtInsertion = CMXVertex(15, 5, 0);
    // Read after AddSymbol, since the drawing belongs to the data set by then and the symbol finds
    // it by this id.
    symbol->m_nSymbolId = drawing->m_nSymbolId;
    symbol->m_nLayerId = labels->m_nLayerId;
    ASSERT_EQ(m_pDataSet->AddEntity(symbol), MX_RESULT_SUCCESS);
    // The drawing's box of -3 to 3 moved to (15, 5) gives 12 to 18 by 2 to 8. Three units more on
    // each side reach from 9 to 21 in x, past the parcel's lines at 10 and 20.
    symbol->m_mxMBR = CMXMBR(12, 2, 18, 8);
    m_pDataSet->m_mxMBR = CMXMBR(0, 0, 20, 10);
    m_options.m_bInSymbol = true;
    // The layer was added as "label", so the name must match whatever its case.
    m_options.m_strSymbolLayer = "LABEL";
    EXPECT_EQ(m_tool.Run(), MX_TOOL_CHANGED);
    // The left parcel holds no symbol and gives no polygon, though its outline is just as
    // complete.
    ASSERT_EQ(m_pTarget->m_mxEntityList.GetCount(), 1);
    const CMXVertexList* ring = static_cast<CMXPolygon*>(m_pTarget->m_mxEntityList.GetAt(0))->GetRing(0);
    EXPECT_NEAR(AreaOf(*ring), 100, 1e-9);
    // Both parcels have area 100, so the area alone cannot tell them apart; a left edge at 10 or
    // beyond shows that it is the right one.
    EXPECT_GE(m_pTarget->m_mxEntityList.GetAt(0)->m_mxMBR.m_vtMin.x, 10 - 1e-9);
}

TEST_F(MakePolygon, DeletingTheLinesOfLayersIsOneUndoStep)
{
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {1, 1, 0}});
    CMXEntity* point = AddPointAt(*m_pDataSet, 5, 5);
    CMXSystemLayer* other = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "road");
    CMXEntity* road = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {2, 2, 0}}, other->m_nLayerId);

    // The part after the semicolon picks a system layer (S) or a whole group (U). The first entry
    // removes one line, and the group entry finds only the road line left, so the total is 2 and
    // nothing is counted twice. The unknown name adds nothing and does not stop the run.
    EXPECT_EQ(MXDeleteLinesOfLayers(*m_pDataSet, &m_undo, {"LAYER;S", "group;U", "nothing;S"}), 2);
    EXPECT_EQ(Items(m_pLines->m_mxEntityList), std::vector<CMXEntity*>{point});
    EXPECT_EQ(other->m_mxEntityList.GetCount(), 0);
    std::vector<std::string> said;
    for (const auto& line : m_frame.m_arrCommand)
        said.push_back(line.text);
    // One text for each entry, in the order given, the unknown layer included.
    EXPECT_EQ(said, (std::vector<std::string>{"LAYER SystemLayer의 Line 개체를 삭제하였습니다. ",
                                              "group UserLayer의 Line 개체를 삭제하였습니다. ",
                                              "nothing System Layer가 존재하지 않습니다. "}));
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    m_undo.Undo();
    EXPECT_EQ(m_pLines->m_mxEntityList.GetCount(), 2);
    EXPECT_EQ(Items(other->m_mxEntityList), std::vector<CMXEntity*>{road});
    // Inside the loop above the name line means a command text; here it is the entity again, which
    // Undo must have made findable by its id.
    EXPECT_NE(m_pDataSet->FindEntityById(line->m_nId), nullptr);
}

// The clean-ups of a data set: repeated entities (by the rules of each type), repeated
// vertices, the polygon filter and the short-line check, each one undo step or none.
#include "../Vector/PickTestSupport.h"
#include "ScriptedProgress.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Utility/MXDuplicateCheck.h"
#include "Utility/MXShortLineCheck.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Vertices = std::vector<CMXVertex>;

// The caller owns the line until it hands it to a layer or deletes it. The bounding box is worked
// out last because it depends on the vertices.
CMXLine* LineOf(const Vertices& vertices, std::uint32_t crColor = 0, bool bByLayer = false)
{
    auto* line = new CMXLine;
    line->m_mxVertices = ListOf(vertices);
    line->m_crLineColor = crColor;
    line->SetByLayer(bByLayer);
    line->UpdateMBR();
    return line;
}

CMXSymbolEntity* SymbolAt(double x, double y, short nSymbol = 1)
{
    auto* symbol = new CMXSymbolEntity;
    symbol->m_vtInsertion = CMXVertex(x, y, 0);
    symbol->m_nSymbolId = nSymbol;
    // The box is set by hand, half a unit to each side, because a symbol entity holds only its
    // insertion point and the number of a drawing.
    symbol->m_mxMBR = CMXMBR(x - 0.5, y - 0.5, x + 0.5, y + 0.5);
    return symbol;
}

CMXText* TextAt(double x, double y, const char* text, short nStyle = 1)
{
    auto* entity = new CMXText;
    entity->m_vtInsertion = CMXVertex(x, y, 0);
    entity->m_pszText = text;
    entity->m_nTextStyleId = nStyle;
    return entity;
}

// Keeps just the text of each line sent to the command window, in order, so it can be compared
// with a plain list.
std::vector<std::string> Said(const CMXFrameServicesRecorder& frame)
{
    std::vector<std::string> lines;
    for (const auto& line : frame.m_arrCommand)
        lines.push_back(line.text);
    return lines;
}

class Cleanup : public ::testing::Test
{
protected:
    Cleanup()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_undo.m_pMapFileSet = &m_sets;
        // The first layer of the first group, which is where the helpers put an entity when no
        // layer is named.
        m_pLayer = m_pDataSet->m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetAt(0);
    }
    // The undo steps are dropped before the members are destroyed, while the map still exists.
    ~Cleanup() override { m_undo.Clear(); }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXUndoManager m_undo;
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;
    CScriptedProgress m_progress;
};

} // namespace

// Pairs are judged by IsDuplicate alone, without a data set. Places may differ by up to 0.001 in
// each coordinate, lines and polygons also match in reverse order, and entities of different types
// never match in these cases.
TEST(DuplicateRules, ByEntityType)
{
    CMXSystemLayer layer;
    // The colour a by-layer line is taken to have here: one that stores 1 matches a line whose own
    // colour is 7, and does not match one whose own colour is 1.
    layer.m_crLineColor = 7;
    // On a layer that is itself by-layer the entities' own colours no longer matter, so lines of
    // colours 1 and 2 are duplicates.
    CMXSystemLayer byLayer;
    byLayer.SetByLayer(true);
    const Vertices zigzag{{0, 0, 0}, {5, 1, 0}, {10, 0, 0}};
    const Vertices reversed{{10, 0, 0}, {5, 1, 0}, {0, 0, 0}};
    // Off by 0.0009 in x at one vertex and in y at another, both still within the tolerance. The
    // next list is off by 0.0011 at a single vertex, which is enough to make the lines differ.
    const Vertices near{{0.0009, 0, 0}, {5, 1.0009, 0}, {10, 0, 0}};
    const Vertices apart{{0.0011, 0, 0}, {5, 1, 0}, {10, 0, 0}};
    auto polygon = [](const Vertices& ring, std::uint32_t crColor) {
        auto* p = new CMXPolygon;
        p->m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf(ring)));
        p->m_crLineColor = crColor;
        p->SetByLayer(false);
        return p;
    };
    const struct Case
    {
        const char* name;
        const CMXSystemLayer* layer;
        // Created with the table and owned by it; each pair is deleted once it has been compared.
        CMXEntity* first;
        CMXEntity* later;
        bool bDuplicate;
    } cases[] = {
        {"points within 0.001", &layer, MakePoint(0, 1, 1), MakePoint(0, 1.0009, 0.9991), true},
        {"points 0.0011 apart", &layer, MakePoint(0, 1, 1), MakePoint(0, 1.0011, 1), false},
        {"line reversed", &layer, LineOf(zigzag), LineOf(reversed), true},
        {"line within the tolerance", &layer, LineOf(zigzag), LineOf(near), true},
        {"line beyond it", &layer, LineOf(zigzag), LineOf(apart), false},
        {"line with another vertex count", &layer, LineOf(zigzag), LineOf({{0, 0, 0}, {10, 0, 0}}), false},
        {"lines of other colours", &layer, LineOf(zigzag, 1), LineOf(zigzag, 2), false},
        {"lines of other colours on a by-layer layer", &byLayer, LineOf(zigzag, 1), LineOf(zigzag, 2), true},
        {"by-layer line against the layer's own colour", &layer, LineOf(zigzag, 1, true), LineOf(zigzag, 7), true},
        {"by-layer line against another colour", &layer, LineOf(zigzag, 1, true), LineOf(zigzag, 1), false},
        {"polygons reversed", &layer, polygon(Square(0, 0, 1, 1), 3),
         polygon({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 3), true},
        {"polygons of other colours", &layer, polygon(Square(0, 0, 1, 1), 3), polygon(Square(0, 0, 1, 1), 4), false},
        {"symbols, same number", &layer, SymbolAt(1, 1), SymbolAt(1.0005, 1), true},
        {"symbols, other number", &layer, SymbolAt(1, 1, 1), SymbolAt(1, 1, 2), false},
        {"texts, same text and style", &layer, TextAt(1, 1, "논"), TextAt(1, 1, "논"), true},
        {"texts, other text", &layer, TextAt(1, 1, "논"), TextAt(1, 1, "밭"), false},
        {"texts, other style", &layer, TextAt(1, 1, "논", 1), TextAt(1, 1, "논", 2), false},
        {"a point and a symbol at one place", &layer, MakePoint(0, 1, 1), SymbolAt(1, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMXDuplicateCheck::IsDuplicate(*c.layer, *c.first, *c.later), c.bDuplicate);
        delete c.first;
        delete c.later;
    }
}

// Three equal points give two repeats, and the line drawn backwards gives one more, so three
// entities move. The two equal circles both stay, as circles are not reported.
TEST_F(Cleanup, DuplicatesMoveToTheErrorLayerInOneUndoStep)
{
    CMXEntity* a = AddPointAt(*m_pDataSet, 1, 1);
    CMXEntity* b = AddPointAt(*m_pDataSet, 1, 1);
    CMXEntity* c = AddPointAt(*m_pDataSet, 1, 1);
    AddCircleAt(*m_pDataSet, 5, 5, 1);
    AddCircleAt(*m_pDataSet, 5, 5, 1);
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {9, 9, 0}});
    CMXEntity* back = AddLineThrough(*m_pDataSet, {{9, 9, 0}, {0, 0, 0}});
    // Set to prove that the identifier goes along when the entity is moved.
    b->m_strUFID = "UFID-B";

    CMXDuplicateCheck check;
    ASSERT_TRUE(check.Check(*m_pDataSet, &m_undo, m_progress));
    // The third point is listed once, as a repeat of the first.
    EXPECT_EQ(check.m_listDuplicate.GetCount(), 3);
    // The layer is found by exactly this spelling, so it must match the name the check uses.
    CMXSystemLayer* errorLayer = m_pDataSet->FindSystemLayerByName("DupplicateEntity");
    ASSERT_NE(errorLayer, nullptr);
    EXPECT_EQ(errorLayer->m_mxEntityList.GetCount(), 3);
    EXPECT_EQ(Items(m_pLayer->m_mxEntityList).size(), 4u); // a, line and the two circles
    // Looked up by number, which stays the same through the move although the layer changes.
    const CMXEntity* moved = m_pDataSet->FindEntityById(b->m_nId);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->m_nLayerId, errorLayer->m_nLayerId);
    EXPECT_EQ(moved->m_strUFID, "UFID-B");
    EXPECT_EQ(Said(m_frame), (std::vector<std::string>{"중복개체 발생개수 : 3", "0개의 중복점을 삭제하였습니다."}));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Duplicate 완료"});

    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    m_undo.Undo();
    EXPECT_EQ(errorLayer->m_mxEntityList.GetCount(), 0);
    // Undo must bring back the very same objects, not copies, and so pointers are compared. The
    // error layer remains, but empty.
    for (CMXEntity* entity : {a, b, c, line, back})
        EXPECT_EQ(m_pDataSet->FindEntityById(entity->m_nId), entity);

    // A second check does not find the moved entities again (the group "Error" is passed over).
    m_undo.Redo();
    // Drops the lines of the first check, so the next comparison sees the second one only.
    m_frame.m_arrCommand.clear();
    ASSERT_TRUE(check.Check(*m_pDataSet, &m_undo, m_progress));
    EXPECT_EQ(check.m_listDuplicate.GetCount(), 0);
    EXPECT_EQ(Said(m_frame),
              (std::vector<std::string>{"중복개체가 존재하지 않습니다.", "0개의 중복점을 삭제하였습니다."}));
    // A check that finds nothing adds no step, so the list still holds just the redone one.
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);
}

TEST_F(Cleanup, DuplicatesMarkedWithCirclesAndRepeatedVerticesRemoved)
{
    AddLineThrough(*m_pDataSet, {{2, 3, 0}, {4, 4, 0}});
    AddLineThrough(*m_pDataSet, {{2, 3, 0}, {4, 4, 0}});
    CMXDuplicateCheck circles;
    // Marks each repeat with a circle on the error layer and leaves the repeat itself in place,
    // which is why the source layer still has both lines afterwards.
    circles.m_bMarkToCircle = 1;
    ASSERT_TRUE(circles.Check(*m_pDataSet, &m_undo, m_progress));
    CMXSystemLayer* errorLayer = m_pDataSet->FindSystemLayerByName("DupplicateEntity");
    ASSERT_NE(errorLayer, nullptr);
    ASSERT_EQ(errorLayer->m_mxEntityList.GetCount(), 1);
    // The type is confirmed on the next line before any circle field is read. The circle sits on
    // the line's first vertex, (2,3).
    const auto* circle = static_cast<const CMXCircle*>(errorLayer->m_mxEntityList.GetAt(0));
    ASSERT_EQ(circle->GetType(), MX_ENTITY_CIRCLE);
    EXPECT_EQ(circle->m_vtCentre.x, 2);
    EXPECT_EQ(circle->m_dRadius, 2.0);
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 2);

    // Leaves the list empty, so that the one step counted later belongs to the vertex clean-up.
    m_undo.Clear();
    CMXEntity* repeated = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}});
    // Kept because the line is looked up again by number after the check and after the undo,
    // without relying on the old pointer.
    const int nId = repeated->m_nId;
    m_frame.m_arrCommand.clear();
    CMXDuplicateCheck vertices;
    vertices.m_bVerticesOnly = 1;
    ASSERT_TRUE(vertices.Check(*m_pDataSet, &m_undo, m_progress));
    // The first three of the four vertices are equal; one is kept, two go, and the line ends up
    // with two vertices.
    EXPECT_EQ(vertices.m_nRemovedVertexCount, 2);
    // Only the last message is checked, as it carries the vertex count.
    EXPECT_EQ(Said(m_frame).back(), "2개의 중복점을 삭제하였습니다.");
    const auto* cleaned = static_cast<const CMXLine*>(m_pDataSet->FindEntityById(nId));
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->m_mxVertices.m_nCount, 2);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    m_undo.Undo();
    EXPECT_EQ(static_cast<const CMXLine*>(m_pDataSet->FindEntityById(nId))->m_mxVertices.m_nCount, 4);
}

TEST_F(Cleanup, CancelledDuplicateCheckChangesNothing)
{
    AddPointAt(*m_pDataSet, 1, 1);
    AddPointAt(*m_pDataSet, 1, 1);
    // The first time the check asks whether to stop, the answer is yes.
    m_progress.m_nCancelAtPoll = 1;
    CMXDuplicateCheck check;
    EXPECT_FALSE(check.Check(*m_pDataSet, &m_undo, m_progress));
    // Not even the group for errors may have been created when the check is cancelled.
    EXPECT_EQ(m_pDataSet->FindUserLayerByName("Error"), nullptr);
    EXPECT_EQ(m_pLayer->m_mxEntityList.GetCount(), 2);
    EXPECT_FALSE(m_undo.CanUndo());
    // The progress display has to be closed on the cancelled path as well.
    EXPECT_FALSE(m_progress.m_bShown);
}

TEST_F(Cleanup, PolygonFilterIsOneUndoStep)
{
    auto* drawing = new CMXSymbol;
    auto* mark = new CMXLine;
    mark->m_mxVertices = ListOf({{-0.5, -0.5, 0}, {0.5, 0.5, 0}});
    drawing->AddEntity(mark);
    // The drawing has to be in the data set before the symbols below are made, since they refer to
    // it by its number.
    m_pDataSet->AddSymbol(drawing);
    CMXSystemLayer* sym1 = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "Sym1");
    CMXSystemLayer* sym2 = AddLayer(*m_pDataSet, *m_pDataSet->m_mxUserLayerList.GetAt(0), "sym2");
    CMXEntity* keptBy1 = AddPolygonOf(*m_pDataSet, {Square(0, 0, 10, 10)});
    CMXEntity* keptBy2 = AddPolygonOf(*m_pDataSet, {Square(20, 0, 30, 10)});
    CMXEntity* onOutline = AddPolygonOf(*m_pDataSet, {Square(40, 0, 50, 10)});
    CMXEntity* empty = AddPolygonOf(*m_pDataSet, {Square(60, 0, 70, 10)});
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {100, 100, 0}});
    // One symbol lies inside the first square at x = 5, one inside the second at 25, and one
    // exactly on the left edge of the third at 40. The boxes are set again once the symbols have
    // been added.
    for (auto [x, layer] : {std::pair{5.0, sym1}, {25.0, sym2}, {40.0, sym1}})
        AddToDataSet(*m_pDataSet, SymbolAt(x, 5, drawing->m_nSymbolId), layer->m_nLayerId)->m_mxMBR =
            CMXMBR(x - 0.5, 4.5, x + 0.5, 5.5);
    // Makes sure that the layer name found its symbols before the filter is judged.
    ASSERT_EQ(sym1->m_mxEntityList.GetCount(), 2);

    // Names come back in upper case, and empty pieces after the first are dropped. An empty piece
    // at the very start is kept, and the filter then fails on it as a layer that does not exist.
    EXPECT_EQ(MXSplitSymbolLayerNames("sym1;;sym2;"), (std::vector<std::string>{"SYM1", "SYM2"}));
    EXPECT_EQ(MXSplitSymbolLayerNames(";sym1"), (std::vector<std::string>{"", "SYM1"}));
    // -1 means that a layer was not found; 0 is kept for a run that had nothing to remove.
    EXPECT_EQ(MXFilterPolygons(*m_pDataSet, &m_undo, ";sym1", "layer"), -1);
    EXPECT_EQ(MXFilterPolygons(*m_pDataSet, &m_undo, "sym1", "nothing"), -1);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"존재하지 않는 System Layer입니다.",
                                                                "Target Polygon의 Layer가 존재하지 않습니다."}));
    EXPECT_FALSE(m_undo.CanUndo());

    // A polygon stays if a symbol from either layer is inside it. The third square goes although a
    // symbol touches its outline, and the fourth goes because it has none. The target layer is
    // found whatever the case of its name.
    EXPECT_EQ(MXFilterPolygons(*m_pDataSet, &m_undo, "sym1;;sym2;", "LAYER"), 2);
    // The line on the same layer is left alone, since only polygons are filtered.
    EXPECT_EQ(Items(m_pLayer->m_mxEntityList), (std::vector<CMXEntity*>{keptBy1, keptBy2, line}));
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    m_undo.Undo();
    EXPECT_EQ(m_pDataSet->FindEntityById(onOutline->m_nId), onOutline);
    EXPECT_EQ(m_pDataSet->FindEntityById(empty->m_nId), empty);
    // Nothing to remove: no step.
    m_undo.Clear();
    // The target layer holds symbols but no polygons, so nothing can be removed.
    EXPECT_EQ(MXFilterPolygons(*m_pDataSet, &m_undo, "sym1", "sym2"), 0);
    EXPECT_FALSE(m_undo.CanUndo());
}

TEST_F(Cleanup, ShortLinesCountedAndDeletedWithUndo)
{
    const struct Case
    {
        const char* name;
        Vertices line;
        bool bDelete;
        // Gives the vertices first, then the lines that disappear entirely. With vertices at 0,
        // 0.004 and 0.008 both segments are short, so two vertices and one line are reported.
        const char* said;
        // The line afterwards; empty: it left the map.
        Vertices after;
    } cases[] = {
        {"a short first segment, counted",
         {{0, 0, 0}, {0.005, 0, 0}, {10, 0, 0}},
         false,
         "삭제 대상 정점수 : 1, 삭제 대상 개체수 : 0",
         {{0, 0, 0}, {0.005, 0, 0}, {10, 0, 0}}},
        {"a short first segment, deleted",
         {{0, 0, 0}, {0.005, 0, 0}, {10, 0, 0}},
         true,
         "삭제된 정점수 : 1, 삭제된 개체수 : 0",
         {{0.005, 0, 0}, {10, 0, 0}}},
        {"a segment of exactly the length counts",
         {{0, 0, 0}, {0.01, 0, 0}, {10, 0, 0}},
         false,
         "삭제 대상 정점수 : 1, 삭제 대상 개체수 : 0",
         {{0, 0, 0}, {0.01, 0, 0}, {10, 0, 0}}},
        {"a whole short line, deleted",
         {{0, 0, 0}, {0.004, 0, 0}, {0.008, 0, 0}},
         true,
         "삭제된 정점수 : 2, 삭제된 개체수 : 1",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps of the round before are dropped before the undo manager is pointed at a new map.
        m_undo.Clear();
        m_frame.m_arrCommand.clear();
        // An empty layer before the line's: the walk goes on to the group's later layers.
        CMXMapFileSet sets;
        CMXVectorEngine* dataSet = AddDataSet(sets);
        // The map of this round replaces the fixture's, because undo has to work on the data set
        // that the check changes.
        m_undo.m_pMapFileSet = &sets;
        CMXSystemLayer* layer = AddLayer(*dataSet, *dataSet->m_mxUserLayerList.GetAt(0), "road");
        CMXEntity* line = AddLineThrough(*dataSet, c.line, layer->m_nLayerId);
        const int nId = line->m_nId;
        CMXUserLayer* errorGroup = AddGroup(*dataSet, "Error");
        // This line is far below the limit, yet it does not appear in any expected count: the
        // "Error" group is passed over.
        AddLineThrough(*dataSet, {{0, 0, 0}, {0.001, 0, 0}}, AddLayer(*dataSet, *errorGroup, "e")->m_nLayerId);

        CMXShortLineCheck check;
        // The shortest length is left at its default. The cases show that 0.01 still counts as
        // short.
        check.m_bDelete = c.bDelete;
        ASSERT_TRUE(check.Run(*dataSet, &m_undo, m_progress));
        EXPECT_EQ(Said(m_frame), std::vector<std::string>{c.said});
        const auto* now = static_cast<const CMXLine*>(dataSet->FindEntityById(nId));
        // An empty list in the case means that the number must no longer be found in the map.
        if (c.after.empty()) {
            EXPECT_EQ(now, nullptr);
        } else {
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(Contents(now->m_mxVertices), c.after);
            // Removing the first vertex must also renew the bounding box, whose left edge moves
            // from 0 to 0.005.
            EXPECT_DOUBLE_EQ(now->m_mxMBR.m_vtMin.x, c.after.front().x);
        }
        // Counting alone must leave nothing to undo.
        EXPECT_EQ(m_undo.CanUndo(), c.bDelete);
        if (c.bDelete) {
            m_undo.Undo();
            // The original object returns with all its vertices, also when the whole line had been
            // removed.
            EXPECT_EQ(dataSet->FindEntityById(nId), line);
            EXPECT_EQ(Contents(static_cast<CMXLine*>(line)->m_mxVertices), c.line);
        }
        // The map is local to this round, so its undo steps must go before it is destroyed.
        m_undo.Clear();
    }
}

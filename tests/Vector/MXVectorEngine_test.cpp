/*
 * Tests CMXVectorEngine by its visible effects: the ids it hands out, the links between entities,
 * layers and groups, the extents, the layer priority list and the modified flag. Each test builds
 * its own engine on the stack and fills it, mostly through AddGroup, AddLayer and MakePoint, then
 * checks result codes and public fields. Objects the engine has accepted are left to it, while
 * those taken out by a remove or replace call go into a unique_ptr, because the engine only
 * unlinks them. Expected ids follow from the order of the add calls, so inserting or reordering
 * calls changes the numbers.
 */
#include "EngineTestSupport.h"

#include "Platform/FrameServices.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the list into a vector so that one EXPECT_EQ can compare the whole order.
std::vector<short> Priority(const CMXVectorEngine& engine)
{
    return {engine.m_mxPriorityList.begin(), engine.m_mxPriorityList.end()};
}

// Two default-constructed rectangles must also come out as MX_MBR_EQUAL, since tests compare
// untouched or emptied extents with CMXMBR().
bool SameRect(const CMXMBR& a, const CMXMBR& b)
{
    return a.GetRelation(b) == MX_MBR_EQUAL;
}

} // namespace

// The second EnsureDefaultLayer call must succeed without adding anything, which the two counts of
// 1 prove.
TEST(VectorEngine, NewDataSetGetsDefaultLayerOnce)
{
    CMXVectorEngine engine;
    EXPECT_EQ(engine.m_crFillColor, 0x7D7D7Du);
    // The line style counter starts at 5, so the first user line style added to a new engine gets
    // id 5.
    EXPECT_EQ(engine.m_nNextLineStyleId, 5);
    ASSERT_TRUE(engine.EnsureDefaultLayer());
    ASSERT_TRUE(engine.EnsureDefaultLayer());

    ASSERT_EQ(engine.m_mxUserLayerList.GetCount(), 1);
    CMXUserLayer* group = engine.FindUserLayerByName("DEFAULT");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_nLayerId, 0);
    ASSERT_EQ(group->m_mxSystemLayerList.GetCount(), 1);
    const CMXSystemLayer* layer = group->m_mxSystemLayerList.GetAt(0);
    EXPECT_EQ(layer->m_pszName, "0");
    EXPECT_EQ(layer->m_nLayerId, 0);
    EXPECT_TRUE(layer->IsByLayer());
    EXPECT_TRUE(layer->IsFillPolygon());
    EXPECT_EQ(layer->m_pUserLayer, group);
    EXPECT_EQ(group->m_pVectorEngine, &engine);
    EXPECT_EQ(Priority(engine), (std::vector<short>{0}));
}

TEST(VectorEngine, AddEntityNumbersLinksAndGrowsExtents)
{
    CMXVectorEngine engine;
    CMXUserLayer* group = AddGroup(engine, "g");
    CMXSystemLayer* layer = AddLayer(engine, *group, "a");

    CMXPoint* first = MakePoint(layer->m_nLayerId, 1.0, 2.0);
    CMXPoint* second = MakePoint(layer->m_nLayerId, 5.0, -1.0);
    ASSERT_EQ(engine.AddEntity(first), MX_RESULT_SUCCESS);
    ASSERT_EQ(engine.AddEntity(second), MX_RESULT_SUCCESS);
    EXPECT_EQ(first->m_nId, 0);
    EXPECT_EQ(second->m_nId, 1);
    EXPECT_EQ(first->m_pSystemLayer, layer);
    EXPECT_EQ(engine.GetEntityCount(), 2);
    EXPECT_EQ(engine.FindEntityById(1), second);
    // The union of the points (1, 2) and (5, -1) runs from the lowest x and y, 1 and -1, to the
    // highest, 5 and 2.
    EXPECT_TRUE(SameRect(layer->m_mxMBR, CMXMBR(1.0, -1.0, 5.0, 2.0)));
    EXPECT_TRUE(SameRect(engine.m_mxMBR, layer->m_mxMBR));
    // The user layer's extent is left to InsertEntity and RecalcExtent.
    EXPECT_TRUE(SameRect(group->m_mxMBR, CMXMBR()));
    EXPECT_EQ(engine.m_bModified, 1);

    // No layer: refused before an id is taken.
    CMXPoint stray;
    // The entity can live on the stack because a refused one is never linked into a layer.
    stray.m_nLayerId = 99;
    EXPECT_EQ(engine.AddEntity(&stray), MX_RESULT_FAILURE);
    EXPECT_EQ(engine.m_nNextEntityId, 2u);
}

// Unlike a missing layer, a missing style or symbol is noticed only after the id is taken. The two
// refusals use up ids 0 and 1, so the point that follows gets 2.
TEST(VectorEngine, EntityWithoutStyleOrSymbolIsRefusedLeavingAnIdGap)
{
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "a");

    CMXText text;
    text.m_nLayerId = layer->m_nLayerId;
    text.m_nTextStyleId = 3;
    CMXSymbolEntity placed;
    placed.m_nLayerId = layer->m_nLayerId;
    placed.m_nSymbolId = 4;
    EXPECT_EQ(engine.AddEntity(&text), MX_RESULT_FAILURE);
    EXPECT_EQ(engine.AddEntity(&placed), MX_RESULT_FAILURE);
    EXPECT_EQ(text.m_pSystemLayer, nullptr);
    EXPECT_EQ(placed.m_pSystemLayer, nullptr);
    EXPECT_EQ(layer->m_mxEntityList.GetCount(), 0);

    CMXPoint* point = MakePoint(layer->m_nLayerId, 0.0, 0.0);
    ASSERT_EQ(engine.AddEntity(point), MX_RESULT_SUCCESS);
    EXPECT_EQ(point->m_nId, 2);

    // With the style present the text is linked and set up with it.
    auto* style = new CMXTextStyle;
    style->m_dWidth = 2.0;
    style->m_dHeight = 3.0;
    ASSERT_EQ(engine.AddTextStyle(style), MX_RESULT_SUCCESS);
    auto* styled = new CMXText;
    styled->m_nLayerId = layer->m_nLayerId;
    // The id is read from the style after AddTextStyle, which assigns it.
    styled->m_nTextStyleId = style->m_nTextStyleId;
    styled->SetText("AB");
    styled->m_vtInsertion = CMXVertex(10.0, 10.0, 0.0);
    ASSERT_EQ(engine.AddEntity(styled), MX_RESULT_SUCCESS);
    EXPECT_EQ(styled->m_pTextStyle, style);
    EXPECT_GT(styled->m_mxMBR.GetWidth(), 0.0);
}

TEST(VectorEngine, InsertKeepsIdAndGrowsUserLayerExtent)
{
    CMXVectorEngine engine;
    CMXUserLayer* group = AddGroup(engine, "g");
    CMXSystemLayer* a = AddLayer(engine, *group, "a");
    CMXSystemLayer* b = AddLayer(engine, *group, "b");
    ASSERT_EQ(engine.AddEntity(MakePoint(a->m_nLayerId, 0.0, 0.0)), MX_RESULT_SUCCESS);

    CMXPoint* moved = MakePoint(b->m_nLayerId, 7.0, 8.0);
    // 42 lies far from the counter, so the checks can tell a kept id from a newly assigned one.
    // The counter stays at 1, from the single AddEntity call before.
    moved->m_nId = 42;
    ASSERT_EQ(engine.InsertEntity(moved), MX_RESULT_SUCCESS);
    EXPECT_EQ(moved->m_nId, 42);
    EXPECT_EQ(engine.m_nNextEntityId, 1u);
    // The group's extent covers only the inserted point, as AddEntity did not pass (0, 0) up to
    // the group. The data set's extent below covers both points.
    EXPECT_TRUE(SameRect(group->m_mxMBR, CMXMBR(7.0, 8.0, 7.0, 8.0)));
    EXPECT_TRUE(SameRect(engine.m_mxMBR, CMXMBR(0.0, 0.0, 7.0, 8.0)));
}

TEST(VectorEngine, RemoveAndReplaceUnlinkWithoutFreeing)
{
    CountingObserver pane;
    CMXVectorEngine engine;
    CMXSystemLayer* layer = AddLayer(engine, *AddGroup(engine, "g"), "a");
    CMXPoint* a = MakePoint(layer->m_nLayerId, 0.0, 0.0);
    CMXPoint* b = MakePoint(layer->m_nLayerId, 1.0, 0.0);
    engine.AddEntity(a);
    engine.AddEntity(b);

    // The test keeps ownership while the engine holds a link to the object, so it has to be
    // removed again before the scope ends. Otherwise the engine, destroyed later, would be left
    // with a dangling pointer.
    std::unique_ptr<CMXPoint> replacement(MakePoint(layer->m_nLayerId, 3.0, 0.0));
    // The old entity is returned and belongs to the caller again, and the replacement takes over
    // its position in the list.
    EXPECT_EQ(engine.ReplaceEntity(a, replacement.get()), a);
    EXPECT_EQ(replacement->m_pSystemLayer, layer);
    EXPECT_EQ(layer->m_mxEntityList.GetAt(0), replacement.get());
    EXPECT_EQ(engine.ReplaceEntity(a, b), nullptr); // a is no longer linked
    std::unique_ptr<CMXPoint> ownedA(a);

    EXPECT_EQ(engine.RemoveEntity(replacement.get()), MX_RESULT_SUCCESS);
    EXPECT_EQ(engine.RemoveEntityById(b->m_nId), MX_RESULT_SUCCESS);
    std::unique_ptr<CMXPoint> ownedB(b);
    // Reading the id through b is still valid because removal did not free it. The same id now
    // finds nothing, so the call fails.
    EXPECT_EQ(engine.RemoveEntityById(b->m_nId), MX_RESULT_FAILURE);
    EXPECT_EQ(engine.GetEntityCount(), 0);
    EXPECT_GE(pane.m_nCalls, 2);
}

TEST(VectorEngine, PriorityListFollowsLayers)
{
    CMXVectorEngine engine;
    CMXUserLayer* group = AddGroup(engine, "g");
    AddLayer(engine, *group, "a");
    AddLayer(engine, *group, "b");
    CMXSystemLayer* c = AddLayer(engine, *group, "c");
    // A new layer goes to the head of the list, so ids 0, 1 and 2 read back as 2, 1, 0.
    EXPECT_EQ(Priority(engine), (std::vector<short>{2, 1, 0}));

    engine.m_mxPriorityList.RemoveAll();
    // 7 belongs to no layer, 2 appears twice and 0 is missing. CheckLayerPriority drops 7 and the
    // second 2, keeps the order of the rest and appends 0.
    for (short n : {7, 2, 2, 1})
        engine.m_mxPriorityList.AddTail(n);
    engine.CheckLayerPriority();
    EXPECT_EQ(Priority(engine), (std::vector<short>{2, 1, 0}));

    // Moving a layer: detach, change group, attach; the number comes back at the end.
    CMXUserLayer* other = AddGroup(engine, "h");
    ASSERT_EQ(engine.DetachSystemLayer(c), MX_RESULT_SUCCESS);
    EXPECT_EQ(Priority(engine), (std::vector<short>{1, 0}));
    // AttachSystemLayer picks the group by this id, so it must be set between detaching and
    // attaching.
    c->m_nUserLayerId = other->m_nLayerId;
    ASSERT_EQ(engine.AttachSystemLayer(c), MX_RESULT_SUCCESS);
    EXPECT_EQ(c->m_pUserLayer, other);
    engine.CheckLayerPriority();
    EXPECT_EQ(Priority(engine), (std::vector<short>{1, 0, 2}));
}

TEST(VectorEngine, ActiveLayerAndItsGroupCannotBeDeleted)
{
    CMXFrameServicesRecorder frame;
    CountingObserver pane;
    CMXVectorEngine engine;
    CMXUserLayer* group = AddGroup(engine, "g");
    CMXSystemLayer* active = AddLayer(engine, *group, "a");
    AddLayer(engine, *group, "b");
    engine.m_nActiveLayerId = active->m_nLayerId;

    EXPECT_EQ(engine.DeleteSystemLayer(active), MX_RESULT_FAILURE);
    EXPECT_EQ(engine.DeleteUserLayer(group), MX_RESULT_FAILURE);
    // This has to be an ASSERT, as the lines below index both entries.
    ASSERT_EQ(frame.m_arrCommand.size(), 2u);
    EXPECT_EQ(frame.m_arrCommand[0].text, "Active Layer는 지울 수 없습니다.");
    EXPECT_EQ(frame.m_arrCommand[0].kind, MX_COMMAND_ERROR);
    EXPECT_EQ(frame.m_arrCommand[1].text, "Active Layer를 포함하는 User Layer는 지울 수 없습니다.");
    EXPECT_EQ(frame.m_arrCommand[1].kind, MX_COMMAND_ERROR);
    EXPECT_EQ(group->m_mxSystemLayerList.GetCount(), 2);
    EXPECT_EQ(pane.m_nCalls, 2);

    // The lookup by name ignores case, so "B" deletes layer "b". Its id 1 leaves the priority list
    // too.
    EXPECT_EQ(engine.DeleteSystemLayerByName("B"), MX_RESULT_SUCCESS);
    EXPECT_EQ(group->m_mxSystemLayerList.GetCount(), 1);
    EXPECT_EQ(Priority(engine), (std::vector<short>{0}));
}

TEST(VectorEngine, DeletingLayersRecomputesOnlyWhatChanged)
{
    CMXVectorEngine engine;
    CMXUserLayer* keep = AddGroup(engine, "keep");
    CMXSystemLayer* active = AddLayer(engine, *keep, "active");
    // The active layer sits in a group of its own, because deleting it would be refused.
    engine.m_nActiveLayerId = active->m_nLayerId;
    CMXUserLayer* group = AddGroup(engine, "g");
    CMXSystemLayer* big = AddLayer(engine, *group, "big");
    CMXSystemLayer* inside = AddLayer(engine, *group, "inside");
    // The extents are set by hand, without entities, so the results depend only on how the layers'
    // rectangles are combined.
    big->m_mxMBR = CMXMBR(0.0, 0.0, 10.0, 10.0);
    inside->m_mxMBR = CMXMBR(1.0, 1.0, 2.0, 2.0);
    group->m_mxMBR = CMXMBR(0.0, 0.0, 10.0, 10.0);
    engine.m_mxMBR = CMXMBR(-50.0, -50.0, 50.0, 50.0); // stale on purpose

    // The group's extent does not change: the data set's is left alone.
    ASSERT_EQ(engine.DeleteSystemLayer(inside), MX_RESULT_SUCCESS);
    EXPECT_TRUE(SameRect(engine.m_mxMBR, CMXMBR(-50.0, -50.0, 50.0, 50.0)));
    // It changes: the data set's extent becomes the union of the groups'.
    ASSERT_EQ(engine.DeleteSystemLayer(big), MX_RESULT_SUCCESS);
    // No layer with an extent is left in either group, so the union is the empty rectangle and the
    // stale value is gone.
    EXPECT_TRUE(SameRect(engine.m_mxMBR, CMXMBR()));
}

TEST(VectorEngine, DeleteUserLayerFreesItsLayersAndEntities)
{
    CMXVectorEngine engine;
    CMXUserLayer* keep = AddGroup(engine, "keep");
    engine.m_nActiveLayerId = AddLayer(engine, *keep, "active")->m_nLayerId;
    CMXUserLayer* group = AddGroup(engine, "g");
    CMXSystemLayer* layer = AddLayer(engine, *group, "a");
    engine.AddEntity(MakePoint(layer->m_nLayerId, 1.0, 1.0));

    ASSERT_EQ(engine.DeleteUserLayerByName("G"), MX_RESULT_SUCCESS);
    EXPECT_EQ(engine.m_mxUserLayerList.GetCount(), 1);
    EXPECT_EQ(engine.GetEntityCount(), 0);
    EXPECT_EQ(Priority(engine), (std::vector<short>{0}));
    EXPECT_EQ(engine.DeleteUserLayer(nullptr), MX_RESULT_FAILURE);
}

TEST(VectorEngine, NameFinds)
{
    CMXVectorEngine engine;
    CMXUserLayer* group = AddGroup(engine, "Roads");
    AddLayer(engine, *group, "A001");
    AddGroup(engine, ""); // a layer without a name never matches
    EXPECT_EQ(engine.FindUserLayerByName("ROADS"), group);
    EXPECT_NE(engine.FindSystemLayerByName("a001"), nullptr);
    EXPECT_EQ(engine.FindUserLayerByName(""), nullptr);
    EXPECT_EQ(engine.FindUserLayerByName(nullptr), nullptr);

    auto* style = new CMXTextStyle;
    style->SetStyleName("Title");
    style->SetFontName("굴림");
    style->m_dHeight = 2.0;
    style->m_dWidth = 1.5;
    engine.AddTextStyle(style);
    // Text style names match exactly here; only the NoCase variant ignores case.
    EXPECT_EQ(engine.FindTextStyleByName("TITLE"), nullptr);
    EXPECT_EQ(engine.FindTextStyleByNameNoCase("TITLE"), style);
    // The size arguments are height, then width. Swapping them finds nothing.
    EXPECT_EQ(engine.FindTextStyleByFont("굴림", 2.0, 1.5), style);
    EXPECT_EQ(engine.FindTextStyleByFont("굴림", 1.5, 2.0), nullptr);

    auto* symbol = new CMXSymbol;
    symbol->SetName("well");
    engine.AddSymbol(symbol);
    // FindSymbolByName lowercases the caller's string in place, even when nothing matches. A
    // caller that still needs the original spelling must pass a copy.
    std::string asked = "WELL";
    EXPECT_EQ(engine.FindSymbolByName(asked), symbol);
    EXPECT_EQ(asked, "well");
    std::string missing = "NONE";
    EXPECT_EQ(engine.FindSymbolByName(missing), nullptr);
    EXPECT_EQ(missing, "none");
}

TEST(VectorEngine, CountersOnlyGrowAndRemovalsOnlyUnlink)
{
    CMXVectorEngine engine;
    auto* first = new CMXSymbol;
    auto* second = new CMXSymbol;
    engine.AddSymbol(first);
    engine.AddSymbol(second);
    EXPECT_EQ(second->m_nSymbolId, 1);
    EXPECT_EQ(engine.RemoveSymbolById(1), MX_RESULT_SUCCESS);
    std::unique_ptr<CMXSymbol> removed(second);
    auto* third = new CMXSymbol;
    engine.AddSymbol(third);
    // The id freed by the removal is not reused: the counter has moved on to 2.
    EXPECT_EQ(third->m_nSymbolId, 2);
    EXPECT_EQ(engine.FindSymbolById(1), nullptr);

    auto* style = new CMXUserLineStyle;
    engine.AddUserLineStyle(style);
    EXPECT_EQ(style->m_nLineStyleId, 5);
    EXPECT_EQ(engine.m_nNextLineStyleId, 6);
    engine.m_bModified = 0;
    CMXUserLineStyle stranger;
    stranger.m_nLineStyleId = 5; // same number, not in the list
    // Removal goes by pointer, not by id. An unlisted object still yields success but changes
    // nothing, so the result code does not tell whether something was removed.
    EXPECT_EQ(engine.RemoveUserLineStyle(&stranger), MX_RESULT_SUCCESS);
    EXPECT_EQ(engine.m_bModified, 0);
    EXPECT_EQ(engine.FindUserLineStyleById(5), style);

    auto* text = new CMXTextStyle;
    engine.AddTextStyle(text);
    EXPECT_EQ(engine.RemoveTextStyle(text), MX_RESULT_SUCCESS);
    std::unique_ptr<CMXTextStyle> ownedText(text);
    EXPECT_EQ(engine.FindTextStyleById(0), nullptr);
    EXPECT_EQ(engine.GetNextTextStyleId(), 1);
}

TEST(VectorEngine, DescriptionChangesSetModified)
{
    CMXVectorEngine engine;
    // Null counts as an empty description, so on a new engine nothing changes and the flag stays
    // clear.
    engine.SetDescription(nullptr);
    EXPECT_EQ(engine.m_bModified, 0);
    engine.SetDescription("roads.mdb;Microsoft Access Driver (*.mdb)");
    EXPECT_EQ(engine.m_bModified, 1);
    engine.m_bModified = 0;
    engine.SetDescription("roads.mdb;Microsoft Access Driver (*.mdb)");
    EXPECT_EQ(engine.m_bModified, 0);
    // Here null replaces a non-empty text, which is a change and sets the flag.
    engine.SetDescription(nullptr);
    EXPECT_EQ(engine.m_bModified, 1);
    EXPECT_TRUE(engine.m_pszDescription.empty());
}

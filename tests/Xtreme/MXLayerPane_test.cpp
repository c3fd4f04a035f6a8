// The layer pane as the operator drives it: the grid's rows, edits, the context menu and
// the toolbar, over two loaded files that share their file name.
#include "../Vector/EngineTestSupport.h"

#include "Control/MXPropertyGrid.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Xtreme/MXLayerPane.h"
#include "app/XTPActiveLayerToolBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The main frame as the pane sees it: it records the messages and answers the drawing
// attribute as the frame does (stores it, then tells the pane).
class RecordingFrame : public IMXUserMessageTarget
{
public:
    // The message is recorded before it is answered. Messages that the pane sends while handling
    // the answer therefore come later in the list, and tests can rely on messages.back() being the
    // last one sent. With no undo manager set, the request for one is answered with 0.
    std::intptr_t HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        messages.push_back({id, wParam, lParam});
        if (id == UWM_MX_GET_UNDO_MANAGER)
            return reinterpret_cast<std::intptr_t>(undo);
        if (id == UWM_MX_SET_DRAW_ATTRIBUTE && active && pane) {
            // Only the line colour is stored in the data set; for other attributes the pane is
            // told without anything being stored here.
            if (wParam == MX_ATTR_LINE_COLOR)
                active->m_crLineColor = static_cast<std::uint32_t>(lParam);
            pane->OnDrawAttributeChanged(active, static_cast<int>(wParam));
        }
        return 0;
    }
    int Count(int id) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& m : messages)
            n += m.id == id;
        return n;
    }

    struct Message
    {
        int id;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    // Nothing clears this during a test, so Count gives the total since the fixture was built.
    std::vector<Message> messages;
    CMXUndoManager* undo = nullptr;
    CMXVectorEngine* active = nullptr;
    CMXLayerPane* pane = nullptr;
};

// Two data sets whose paths differ only in the folder, each with a group "roads" holding a layer
// "A", so a lookup by file, group or layer name alone could reach the wrong object. The active one
// also has layer B, a group "single" whose only layer has the same name, and a group without
// layers.
class LayerPaneTest : public ::testing::Test
{
protected:
    LayerPaneTest()
    {
        active = new CMXVectorEngine;
        active->m_pszFilePath = "/maps/east/roads.kvs";
        roads = AddGroup(*active, "roads");
        a = AddLayer(*active, *roads, "A");
        b = AddLayer(*active, *roads, "B");
        single = AddGroup(*active, "single");
        singleLayer = AddLayer(*active, *single, "single");
        empty = AddGroup(*active, "empty");
        // Layer A is the active layer unless a test changes it; the delete test relies on this for
        // its refusal.
        active->m_nActiveLayerId = a->m_nLayerId;
        reference = new CMXVectorEngine;
        reference->m_pszFilePath = "/maps/west/roads.kvs";
        refRoads = AddGroup(*reference, "roads");
        refA = AddLayer(*reference, *refRoads, "A");
        fileSet.Add(active);
        fileSet.Add(reference);
        // The pane refuses edits and commands on rows of the data set that does not have this id.
        fileSet.m_nActiveId = active->m_nDataSetId;
        frame.active = active;
        frame.pane = &pane;
        // The menu tests find rows by their position on screen, so the pane needs a real size and
        // must be shown. At a height of 800 the point (5, 790) falls below the last row.
        pane.resize(400, 800);
        pane.show();
        pane.SetMapFileSet(&fileSet);
    }

    CMXPropertyGrid& Grid() { return pane.Grid(); }
    QTreeWidgetItem* Property(QTreeWidgetItem* owner, const char* caption)
    {
        return CMXLayerPane::PropertyRow(owner, QString::fromUtf8(caption));
    }
    static std::vector<std::string> Children(QTreeWidgetItem* item)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < item->childCount(); ++i)
            captions.push_back(CMXPropertyGrid::Caption(item->child(i)).toStdString());
        return captions;
    }

    CMXScriptedPrompts prompts;
    CMXMapFileSet fileSet;
    CMXVectorEngine* active = nullptr;
    CMXVectorEngine* reference = nullptr;
    CMXUserLayer* roads = nullptr;
    CMXUserLayer* single = nullptr;
    CMXUserLayer* empty = nullptr;
    CMXUserLayer* refRoads = nullptr;
    CMXSystemLayer* a = nullptr;
    CMXSystemLayer* b = nullptr;
    CMXSystemLayer* singleLayer = nullptr;
    CMXSystemLayer* refA = nullptr;
    RecordingFrame frame;
    // Declared last so that the frame exists when the pane receives its address, and so that the
    // pane is destroyed before the frame and the file set it points to.
    CMXLayerPane pane{&frame};
};

TEST_F(LayerPaneTest, GridHasOneRowPerLayerAndGroupsShowTheirCommonState)
{
    ASSERT_EQ(Grid().topLevelItemCount(), 2);
    QTreeWidgetItem* east = pane.CategoryRow(active);
    QTreeWidgetItem* west = pane.CategoryRow(reference);
    EXPECT_EQ(CMXPropertyGrid::Caption(east), "roads.kvs");
    // After the first build only the active data set's category is open.
    EXPECT_TRUE(east->isExpanded());
    EXPECT_FALSE(west->isExpanded());
    EXPECT_EQ(Children(east), (std::vector<std::string>{"roads", "single", "empty"}));
    EXPECT_EQ(Children(pane.GroupRow(roads)),
              (std::vector<std::string>{"선 색상", "면 색상", "선 유형", "선 두께", "A", "B"}));
    EXPECT_EQ(Children(pane.LayerRow(a)),
              (std::vector<std::string>{"By-LAYER", "Fill Polygon", "선 색상", "면 색상", "선 유형", "선 두께"}));
    // The group whose only layer carries its name stands for that layer.
    EXPECT_EQ(pane.GroupRow(single)->childCount(), 4);
    EXPECT_EQ(pane.LayerRow(singleLayer), nullptr);
    // A group's text is worked out from its layers: the one layer is on, so it says "On", while a
    // group without layers has no state to show.
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.GroupRow(single)), "On");
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.GroupRow(empty)), "");

    // Group properties are read-only outside the active data set; layer properties are not.
    EXPECT_FALSE(CMXPropertyGrid::IsReadOnly(Property(pane.GroupRow(roads), "선 색상")));
    EXPECT_TRUE(CMXPropertyGrid::IsReadOnly(Property(pane.GroupRow(refRoads), "선 색상")));
    EXPECT_FALSE(CMXPropertyGrid::IsReadOnly(Property(pane.LayerRow(refA), "선 색상")));

    // The flag is written straight to the layer, so the rows show it only after UpdateLayers. With
    // A on and B off the group is blank; once both are off it reads "Off".
    b->m_bOn = 0;
    pane.UpdateLayers(nullptr);
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.GroupRow(roads)), "") << "mixed";
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.LayerRow(b)), "Off");
    a->m_bOn = 0;
    pane.UpdateLayers(nullptr);
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.GroupRow(roads)), "Off");
}

TEST_F(LayerPaneTest, EditsReachTheLayerOfTheRowEvenWhenFileAndLayerNamesRepeat)
{
    QString owner;
    QObject::connect(&pane, &CMXLayerPane::layerItemChanged, [&owner](const QString& o, const QString&) { owner = o; });
    ASSERT_TRUE(Grid().ApplyOperatorValue(Property(pane.LayerRow(a), "선 색상"), 0x00FF00));
    EXPECT_EQ(a->m_crLineColor, 0x00FF00u);
    EXPECT_NE(refA->m_crLineColor, 0x00FF00u);
    EXPECT_EQ(owner, "A");
    // One edit asks for exactly one redraw.
    EXPECT_EQ(frame.Count(UWM_MX_REDRAW_VIEW), 1);
    EXPECT_EQ(frame.Count(UWM_MX_SET_DRAW_ATTRIBUTE), 0) << "a layer property leaves the drawing attributes";

    ASSERT_TRUE(Grid().ApplyOperatorValue(Property(pane.LayerRow(b), "By-LAYER"), 1));
    EXPECT_TRUE(b->IsByLayer());
    // A group edit goes to this group object only; the group of the same name in the other file
    // keeps its width of 1.
    ASSERT_TRUE(Grid().ApplyOperatorValue(Property(pane.GroupRow(roads), "선 두께"), 5));
    EXPECT_EQ(roads->m_nLineWidth, 5);
    EXPECT_EQ(refRoads->m_nLineWidth, 1);

    // The other file of the same name is not the active one: refused, nothing changes.
    const std::uint32_t before = refA->m_crLineColor;
    // The grid reports true even though the pane turns the edit down, so the return value does not
    // tell whether the layer changed. The colour and the prompt do.
    ASSERT_TRUE(Grid().ApplyOperatorValue(Property(pane.LayerRow(refA), "선 색상"), 0x00FFFF));
    EXPECT_EQ(refA->m_crLineColor, before);
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"ActiveVector가 아닙니다."});
}

TEST_F(LayerPaneTest, GroupNamedLikeTheActiveLayerCarriesTheDrawingAttributeAndRebuildsLater)
{
    // The active layer now shares its name with the group "single", which is what makes an edit of
    // the group's row send the drawing attribute as well.
    active->m_nActiveLayerId = singleLayer->m_nLayerId;
    pane.OnDrawAttributeChanged(active, MX_ATTR_LAYER); // the first notification is the pane's own
    // Taken after the notification above, so that the comparisons below measure the effect of the
    // edit alone.
    const int builds = pane.BuildCount();
    // The edit makes a round trip: the pane sends the drawing attribute, the frame stores the
    // colour in the data set and calls OnDrawAttributeChanged, and that writes the active layer.
    // The redraw request follows as the last message.
    ASSERT_TRUE(Grid().ApplyOperatorValue(Property(pane.GroupRow(single), "선 색상"), 0x0A0B0C));
    ASSERT_EQ(frame.Count(UWM_MX_SET_DRAW_ATTRIBUTE), 1);
    EXPECT_EQ(frame.messages.back().id, UWM_MX_REDRAW_VIEW);
    EXPECT_EQ(active->m_crLineColor, 0x0A0B0Cu);
    EXPECT_EQ(singleLayer->m_crLineColor, 0x0A0B0Cu) << "the notification wrote the active layer";
    EXPECT_EQ(single->m_crLineColor, 0x0A0B0Cu);
    EXPECT_EQ(pane.BuildCount(), builds) << "no rebuild inside the grid's own report";
    // The rebuild is queued, so it runs only when events are processed.
    QApplication::processEvents();
    EXPECT_EQ(pane.BuildCount(), builds + 1);
    // The row is looked up again, since the rebuild may have replaced the items.
    EXPECT_EQ(CMXPropertyGrid::Value(Property(pane.GroupRow(single), "선 색상")), 0x0A0B0C);
}

TEST_F(LayerPaneTest, ContextMenuActsOnTheGroupOrLayerRow)
{
    // No row under the point.
    EXPECT_EQ(pane.PrepareContextMenu(QPoint(5, 790)), nullptr);
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"레이어를 선택하여 주시기 바랍니다."});
    // A category gives no menu.
    QTreeWidgetItem* east = pane.CategoryRow(active);
    EXPECT_EQ(pane.PrepareContextMenu(Grid().visualItemRect(east).center()), nullptr);

    // A group with layer rows: no "Set Active".
    std::unique_ptr<QMenu> menu = pane.PrepareContextMenu(Grid().visualItemRect(pane.GroupRow(roads)).center());
    ASSERT_NE(menu, nullptr);
    // Menu actions are found by object name, which is the command number as text. In this menu
    // 33096 switches on, 33097 switches off and 33098 is "Set Active".
    EXPECT_EQ(menu->findChild<QAction*>("33098"), nullptr);
    // Off on a group row reaches both of its layers but not refA, which sits in the other file's
    // group of the same name.
    menu->findChild<QAction*>("33097")->trigger();
    EXPECT_EQ(a->m_bOn, 0);
    EXPECT_EQ(b->m_bOn, 0);
    EXPECT_EQ(refA->m_bOn, 1);
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.GroupRow(roads)), "Off");
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.LayerRow(b)), "Off");

    // A property row acts on its layer row: On for B makes the group mixed.
    Grid().expandAll();
    menu = pane.PrepareContextMenu(Grid().visualItemRect(Property(pane.LayerRow(b), "선 유형")).center());
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>("33096")->trigger();
    EXPECT_EQ(b->m_bOn, 1);
    EXPECT_EQ(CMXPropertyGrid::ValueText(pane.GroupRow(roads)), "");

    // The single-layer group offers "Set Active" for its layer; the frame's answer is skipped.
    menu = pane.PrepareContextMenu(Grid().visualItemRect(pane.GroupRow(single)).center());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->findChild<QAction*>("33098"), nullptr);
    menu->findChild<QAction*>("33098")->trigger();
    ASSERT_EQ(frame.messages.back().id, UWM_MX_SET_DRAW_ATTRIBUTE);
    EXPECT_EQ(frame.messages.back().wParam, static_cast<std::uintptr_t>(MX_ATTR_LAYER));
    // The layer travels as a pointer in lParam, while wParam says which attribute is being set.
    EXPECT_EQ(frame.messages.back().lParam, reinterpret_cast<std::intptr_t>(singleLayer));

    // Rows of the other file are refused.
    prompts.Clear();
    // Selects the row without opening a menu; OnCommand then acts on that row.
    ASSERT_TRUE(pane.SelectContextRow(pane.LayerRow(refA)));
    pane.OnCommand(MX_ID_LAYER_OFF);
    EXPECT_EQ(refA->m_bOn, 1);
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"ActiveVector가 아닙니다."});
}

TEST_F(LayerPaneTest, DeleteRefusesTheActiveLayerAndIsOneStepOfTheHistory)
{
    CMXUndoManager undo;
    undo.m_pMapFileSet = &fileSet;
    // The frame hands this manager out when it is asked with UWM_MX_GET_UNDO_MANAGER, so it has to
    // be set before the delete commands run.
    frame.undo = &undo;
    // The point lies on layer B, so deleting the layer takes an entity along that the undo has to
    // bring back.
    CMXPoint* point = MakePoint(b->m_nLayerId, 1, 1);
    active->AddEntity(point);
    CMXCursorList added;
    added.AddTail(point);
    undo.AddRecord(MX_UNDO_ADDED, &added, 0);

    ASSERT_TRUE(pane.SelectContextRow(pane.LayerRow(a)));
    // Answers are queued before the command that asks. This Ok confirms the question; the refusal
    // comes after it, which is why two texts are expected.
    prompts.Push(MXPromptAnswer::Ok);
    pane.OnCommand(MX_ID_LAYER_DELETE);
    EXPECT_EQ(prompts.ShownTexts(),
              (std::vector<std::string>{"정말로 지우시겠습니까?", "Active Layer는 삭제하실 수 없습니다."}));
    EXPECT_EQ(active->FindSystemLayerByName("A"), a);

    // Cancel keeps the layer.
    ASSERT_TRUE(pane.SelectContextRow(pane.LayerRow(b)));
    prompts.Push(MXPromptAnswer::Cancel);
    pane.OnCommand(MX_ID_LAYER_DELETE);
    EXPECT_NE(active->FindSystemLayerByName("B"), nullptr);

    // Opened beforehand to show that the deletion keeps the group expanded.
    pane.GroupRow(roads)->setExpanded(true);
    ASSERT_TRUE(pane.SelectContextRow(pane.LayerRow(b)));
    prompts.Push(MXPromptAnswer::Ok);
    pane.OnCommand(MX_ID_LAYER_DELETE);
    EXPECT_EQ(active->FindSystemLayerByName("B"), nullptr);
    // The count covers the whole test, so the refused and the cancelled attempt sent no refill.
    EXPECT_EQ(frame.Count(UWM_MX_REFILL_LAYER_LISTS), 1);
    EXPECT_EQ(Children(pane.GroupRow(roads)).back(), "A");
    EXPECT_TRUE(pane.GroupRow(roads)->isExpanded());
    // The earlier edit stays in the history under the deletion's step.
    ASSERT_EQ(undo.GetUndoList().size(), 2u);
    undo.Undo();
    // Compared by pointer: undo must bring back the same layer and point, not copies. The deletion
    // therefore may not free them while its step is in the history.
    EXPECT_EQ(active->FindSystemLayerByName("B"), b);
    EXPECT_EQ(active->FindEntityById(point->m_nId), point);
    undo.Redo();
    EXPECT_EQ(active->FindSystemLayerByName("B"), nullptr);
    undo.Clear(); // frees the layer with its point once (ASan watches)
}

TEST_F(LayerPaneTest, AllOnAndOffReachEveryFileAndKeepTheExpansion)
{
    QTreeWidgetItem* group = pane.GroupRow(roads);
    group->setExpanded(true);
    pane.LayerRow(b)->setExpanded(true);
    pane.CategoryRow(reference)->setExpanded(true);
    // This toolbar action switches off the layers of both files, and 33176 below switches them on
    // again.
    pane.ToolBar().findChild<QAction*>("33180")->trigger();
    for (const CMXSystemLayer* layer : {a, b, singleLayer, refA})
        EXPECT_EQ(layer->m_bOn, 0);
    EXPECT_TRUE(pane.IsCommandChecked(MX_ID_LAYERPANE_ALL_OFF));
    EXPECT_FALSE(pane.IsCommandChecked(MX_ID_LAYERPANE_ALL_ON));
    EXPECT_TRUE(pane.GroupRow(roads)->isExpanded());
    EXPECT_TRUE(pane.LayerRow(b)->isExpanded());
    // Only what was open before is opened again; A was closed and stays closed although B, in the
    // same group, is restored.
    EXPECT_FALSE(pane.LayerRow(a)->isExpanded());
    EXPECT_TRUE(pane.GroupRow(refRoads)->isExpanded()) << "restored by group name in every file";
    // This category was opened above, yet it comes back closed, whereas refRoads was never opened
    // and comes back open because it shares its name with the expanded group.
    EXPECT_FALSE(pane.CategoryRow(reference)->isExpanded()) << "categories are not kept";
    pane.ToolBar().findChild<QAction*>("33176")->trigger();
    EXPECT_EQ(refA->m_bOn, 1);

    // Expand all, then collapse all.
    pane.OnCommand(MX_ID_LAYERPANE_EXPAND_ALL);
    EXPECT_TRUE(pane.LayerRow(refA)->isExpanded());
    // The same command works as a toggle: the second call closes even the active file's category.
    pane.OnCommand(MX_ID_LAYERPANE_EXPAND_ALL);
    EXPECT_FALSE(pane.CategoryRow(active)->isExpanded());
}

} // namespace

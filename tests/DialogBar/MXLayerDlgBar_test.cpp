/*
 * Drives CMXLayerDlgBar through its commands and list selections and checks which layers end up on
 * or off, what the lists show and what can be undone. A test selects rows, sends a command as a
 * button or menu would, then compares the flags of five layers in two data sets as one string.
 * Switching goes through the bar's own history, while a deletion becomes a step in the fixture's
 * undo manager. Prompts are answered from a queue filled beforehand, and modal dialogs by a timer
 * callback that must be set before the command that opens them.
 */
#include "../Vector/EngineTestSupport.h"
#include "../app/UiTestSupport.h"
#include "Control/BarLayerList.h"
#include "Control/MXDialogUtil.h"
#include "DialogBar/MXLayerDlgBar.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewOnOffMemento.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The active data set: group "roads" (layers "A", "B") and group "rivers" (layer "C",
// the active layer). A reference data set: group "ROADS" (layer "a") and "rivers" ("D").
class LayerBarTest : public ::testing::Test
{
protected:
    // The reference repeats "roads" and "A" in another case and has "D" without a counterpart.
    // That lets the apply-all test see that names match in any case and that other layers stay as
    // they are.
    LayerBarTest()
    {
        m_active = new CMXVectorEngine;
        m_roads = AddGroup(*m_active, "roads");
        m_a = AddLayer(*m_active, *m_roads, "A");
        m_b = AddLayer(*m_active, *m_roads, "B");
        m_rivers = AddGroup(*m_active, "rivers");
        m_c = AddLayer(*m_active, *m_rivers, "C");
        m_active->m_nActiveLayerId = m_c->m_nLayerId;
        m_active->m_pszFilePath = "/maps/active.kvs";
        m_reference = new CMXVectorEngine;
        CMXUserLayer* roads = AddGroup(*m_reference, "ROADS");
        m_refA = AddLayer(*m_reference, *roads, "a");
        CMXUserLayer* rivers = AddGroup(*m_reference, "rivers");
        m_refRiverA = AddLayer(*m_reference, *rivers, "D");
        m_reference->m_pszFilePath = "/maps/reference.kvs";
        m_files.Add(m_active);
        m_files.Add(m_reference);
        m_files.m_nActiveId = m_active->m_nDataSetId;
        m_files.m_pUndoManager = &m_undo;
        m_bar = std::make_unique<CMXLayerDlgBar>();
        m_bar->m_fnRedrawMap = [this] { ++m_nRedraws; };
        m_bar->Init(&m_files);
    }

    // Selects the rows of the list whose first column has the names.
    static void Select(CBarLayerList& list, std::initializer_list<const char*> names)
    {
        // Clearing first makes the given names the whole selection. Names are compared exactly,
        // and one that is not in the list is passed over without an error.
        list.clearSelection();
        for (const char* name : names)
            for (int row = 0; row < list.topLevelItemCount(); ++row)
                if (list.CellText(row, 0) == name)
                    list.topLevelItem(row)->setSelected(true);
    }
    // Selecting the row in code is followed by an explicit OnGroupSelection(), the step that
    // refills the layer list from the selected group.
    void SelectGroup(const char* name)
    {
        Select(m_bar->GroupList(), {name});
        m_bar->OnGroupSelection();
    }
    // One digit per layer, in the order A, B, C of the active data set, then a and D of the
    // reference. "01101" therefore means that A and a are off.
    std::string States() const
    {
        std::string s;
        for (const CMXSystemLayer* layer : {m_a, m_b, m_c, m_refA, m_refRiverA})
            s += layer->m_bOn ? '1' : '0';
        return s;
    }

    // The profile is declared first, so it is in place before the bar is created and outlives it.
    // The bar stores its column widths when it is destroyed.
    CTestProfile m_profile;
    CMXUndoManager m_undo;
    CMXMapFileSet m_files;
    CMXVectorEngine* m_active = nullptr;
    CMXVectorEngine* m_reference = nullptr;
    CMXUserLayer* m_roads = nullptr;
    CMXUserLayer* m_rivers = nullptr;
    CMXSystemLayer *m_a = nullptr, *m_b = nullptr, *m_c = nullptr, *m_refA = nullptr, *m_refRiverA = nullptr;
    std::unique_ptr<CMXLayerDlgBar> m_bar;
    int m_nRedraws = 0;
};

TEST_F(LayerBarTest, ListsAreSortedByNameAndShowPartlyShownGroupsInGrey)
{
    CBarLayerList& groups = m_bar->GroupList();
    ASSERT_EQ(groups.topLevelItemCount(), 2);
    EXPECT_EQ(groups.CellText(0, 0), "rivers");
    EXPECT_EQ(groups.CellText(1, 0), "roads");
    EXPECT_EQ(m_bar->LayerList().topLevelItemCount(), 0);
    SelectGroup("roads");
    ASSERT_EQ(m_bar->LayerList().topLevelItemCount(), 2);
    EXPECT_EQ(m_bar->LayerList().CellText(0, 0), "A");
    Select(m_bar->LayerList(), {"B"});
    ASSERT_TRUE(m_bar->LayerList().OnCommand(MX_ID_LAYER_OFF));
    EXPECT_EQ(m_bar->LayerList().CellText(1, 3), "Off");
    // With B off and A still on, the group counts as partly shown: its cell says "On" but is grey.
    // "rivers", which is fully on, stays black on row 0.
    EXPECT_EQ(groups.CellText(1, 3), "On");
    EXPECT_TRUE(groups.IsCellGray(1, 3));
    EXPECT_FALSE(groups.IsCellGray(0, 3));
    EXPECT_EQ(m_nRedraws, 1);

    // Name sorts descending on the second click; Description restarts it.
    groups.SortByColumn(0);
    EXPECT_EQ(groups.CellText(0, 0), "roads");
    groups.SortByColumn(1);
    groups.SortByColumn(0);
    EXPECT_EQ(groups.CellText(0, 0), "rivers");

    // Two groups selected: the layer list empties.
    Select(groups, {"roads", "rivers"});
    m_bar->OnGroupSelection();
    EXPECT_EQ(m_bar->LayerList().topLevelItemCount(), 0);
}

TEST_F(LayerBarTest, OneUndoStepsBackExactlyOneChange)
{
    SelectGroup("roads");
    Select(m_bar->LayerList(), {"A"});
    m_bar->LayerList().OnCommand(MX_ID_LAYER_OFF);
    EXPECT_EQ(States(), "01111");
    m_bar->OnCommand(MX_IDC_LAYERBAR_ALL_OFF);
    // Without apply-all, "all off" reaches the three layers of the active data set only, so the
    // last two digits stay 1.
    EXPECT_EQ(States(), "00011");

    m_bar->OnCommand(MX_IDC_LAYERBAR_UNDO);
    EXPECT_EQ(States(), "01111") << "the first Undo takes back the last change";
    m_bar->OnCommand(MX_IDC_LAYERBAR_UNDO);
    EXPECT_EQ(States(), "11111");
    // An Undo at the start of the history, like the Redo at its end below, has to leave the states
    // alone.
    m_bar->OnCommand(MX_IDC_LAYERBAR_UNDO);
    EXPECT_EQ(States(), "11111") << "nothing more to undo";
    m_bar->OnCommand(MX_IDC_LAYERBAR_REDO);
    EXPECT_EQ(States(), "01111");
    m_bar->OnCommand(MX_IDC_LAYERBAR_REDO);
    EXPECT_EQ(States(), "00011");
    m_bar->OnCommand(MX_IDC_LAYERBAR_REDO);
    EXPECT_EQ(States(), "00011");

    // A new change after an Undo drops the steps that could be redone.
    m_bar->OnCommand(MX_IDC_LAYERBAR_UNDO);
    // The states stand at "01111" here. Switching "rivers" off clears C, the third digit, and the
    // redo step that led to "00011" is dropped.
    SelectGroup("rivers");
    m_bar->GroupList().OnCommand(MX_ID_GROUP_OFF);
    EXPECT_EQ(States(), "01011");
    EXPECT_EQ(m_bar->History()->GetRedoCount(), 0);
    m_bar->OnCommand(MX_IDC_LAYERBAR_UNDO);
    EXPECT_EQ(States(), "01111");
}

TEST_F(LayerBarTest, ApplyAllSwitchesLayersAndGroupsOfTheSameNameEverywhere)
{
    SelectGroup("roads");
    Select(m_bar->LayerList(), {"A"});
    m_bar->LayerList().OnCommand(MX_ID_LAYER_OFF);
    EXPECT_EQ(States(), "01111") << "without apply-all only the active data set";
    m_bar->ToggleApplyAll();
    // Turns A and a on together, so that the next command starts from "11111" and the two zeros
    // after it come from that command alone.
    m_bar->LayerList().OnCommand(MX_ID_LAYER_ON);
    m_bar->LayerList().OnCommand(MX_ID_LAYER_OFF);
    EXPECT_EQ(States(), "01101") << "\"A\" turns \"a\" of the reference off too";
    m_bar->GroupList().OnCommand(MX_ID_GROUP_OFF);
    EXPECT_EQ(States(), "00101") << "group \"roads\" and the reference's \"ROADS\"";
    m_bar->GroupList().OnCommand(MX_ID_GROUP_ON);
    EXPECT_EQ(States(), "11111");
    m_bar->OnCommand(MX_IDC_LAYERBAR_ALL_OFF);
    EXPECT_EQ(States(), "00000");
    // Back to the active data set only: from "00000", "all on" then raises just the first three
    // digits.
    m_bar->ToggleApplyAll();
    m_bar->OnCommand(MX_IDC_LAYERBAR_ALL_ON);
    EXPECT_EQ(States(), "11100");
}

TEST_F(LayerBarTest, StoredStatesRestoreByIndexAndRestoringIsUndoable)
{
    m_bar->OnCommand(MX_IDC_LAYERBAR_ALL_OFF);
    auto* states = m_bar->findChild<QComboBox*>("1041");
    ASSERT_NE(states, nullptr);
    // The name typed into the combo box is what the store command saves the current states under;
    // the entry lands at index 0, which RestoreState() takes.
    states->setEditText("night");
    m_bar->OnCommand(MX_IDC_LAYERBAR_STORE);
    EXPECT_EQ(states->itemText(0), "night");
    m_bar->OnCommand(MX_IDC_LAYERBAR_ALL_ON);
    // One index beyond the single stored state and one below zero; the bar has to ignore both.
    m_bar->RestoreState(5);
    m_bar->RestoreState(-1);
    EXPECT_EQ(States(), "11111") << "an index without a stored state changes nothing";
    m_bar->RestoreState(0);
    EXPECT_EQ(States(), "00011");
    // Restoring counts as a change of its own, so one Undo leads back to the states before it and
    // not to those before "all on".
    m_bar->OnCommand(MX_IDC_LAYERBAR_UNDO);
    EXPECT_EQ(States(), "11111");
}

TEST_F(LayerBarTest, DeletionAsksRefusesTheActiveLayersGroupAndIsOneUndoableStep)
{
    // The constructor gave the file set its undo manager; this is the link in the other direction,
    // from the undo manager to the file set.
    m_undo.m_pMapFileSet = &m_files;
    CMXScriptedPrompts prompts;
    CBarLayerList& groups = m_bar->GroupList();
    Select(groups, {"rivers"});
    // Answers are queued before the command that asks for them. Cancel must leave both groups in
    // place.
    prompts.Push(MXPromptAnswer::Cancel);
    groups.OnCommand(MX_ID_GROUP_DELETE);
    EXPECT_EQ(groups.topLevelItemCount(), 2);

    Select(groups, {"rivers", "roads"});
    // One Ok covers both selected groups. "roads" is deleted, while "rivers" is refused because it
    // holds the active layer C, and it also loses its selection.
    prompts.Push(MXPromptAnswer::Ok);
    groups.OnCommand(MX_ID_GROUP_DELETE);
    ASSERT_EQ(groups.topLevelItemCount(), 1);
    EXPECT_EQ(groups.CellText(0, 0), "rivers") << "the active layer's group stays";
    EXPECT_FALSE(groups.topLevelItem(0)->isSelected());
    EXPECT_EQ(m_active->FindUserLayerByName("roads"), nullptr);
    // The texts of both runs in order: the question that was cancelled, the question that was
    // confirmed, then the notice that the active layer can't be deleted.
    EXPECT_EQ(prompts.ShownTexts(), (std::vector<std::string>{"정말로 지우시겠습니까?", "정말로 지우시겠습니까?",
                                                              "Active Layer는 삭제하실 수 없습니다."}));
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    m_undo.Undo();
    // Undo brings back the same objects and not copies, so pointers taken before the deletion are
    // found again.
    EXPECT_EQ(m_active->FindUserLayerByName("roads"), m_roads);
    EXPECT_EQ(m_active->FindSystemLayerByName("B"), m_b);
    m_undo.Redo();
    EXPECT_EQ(m_active->FindUserLayerByName("roads"), nullptr);
    // Snapshots naming the deleted layers are skipped on Undo.
    m_bar->OnCommand(MX_IDC_LAYERBAR_ALL_OFF);
    m_bar->OnCommand(MX_IDC_LAYERBAR_UNDO);
    // Only C is looked at, since A and B have just been taken out of the data set again by the
    // Redo.
    EXPECT_EQ(m_c->m_bOn, 1);
}

TEST_F(LayerBarTest, GoFindsALayerByNameInAnyCase)
{
    auto* find = m_bar->findChild<QLineEdit*>("103");
    ASSERT_NE(find, nullptr);
    find->setText("nothing");
    m_bar->OnCommand(MX_IDC_LAYERBAR_GO);
    // A name that isn't found stays in the field and opens no group; a hit clears the field.
    EXPECT_EQ(find->text(), "nothing");
    EXPECT_EQ(m_bar->LayerList().topLevelItemCount(), 0);
    find->setText("b");
    m_bar->OnCommand(MX_IDC_LAYERBAR_GO);
    EXPECT_TRUE(find->text().isEmpty());
    // "roads" is row 1 because "rivers" sorts before it. Finding the layer selects its group,
    // fills the layer list and then selects B, which is row 1 after A.
    EXPECT_EQ(m_bar->GroupList().SelectedRows(), std::vector<int>{1});
    ASSERT_EQ(m_bar->LayerList().SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(m_bar->LayerList().SystemLayerAt(1), m_b);
}

TEST_F(LayerBarTest, MenusFollowTheSelectionAndSetActiveNeedsOneLayer)
{
    SelectGroup("roads");
    CBarLayerList& layers = m_bar->LayerList();
    layers.clearSelection();
    QMenu* menu = layers.BuildMenu();
    EXPECT_FALSE(menu->findChild<QAction*>("33096")->isEnabled());
    // BuildMenu() makes a new menu on each call and leaves it to the caller to delete.
    delete menu;
    // With two layers selected some entries work and others don't: what can apply to several
    // layers is enabled, what needs a single one is disabled.
    Select(layers, {"A", "B"});
    menu = layers.BuildMenu();
    EXPECT_TRUE(menu->findChild<QAction*>("33099")->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>("33098")->isEnabled());
    delete menu;
    CMXSystemLayer* activated = nullptr;
    m_bar->m_fnActiveLayerChanged = [&](CMXSystemLayer* layer) { activated = layer; };
    Select(layers, {"B"});
    layers.OnCommand(MX_ID_LAYER_SET_ACTIVE);
    EXPECT_EQ(m_active->m_nActiveLayerId, m_b->m_nLayerId);
    EXPECT_EQ(activated, m_b);
}

// Answers the next modal dialog as the operator would.
void WhenModal(std::function<void(QWidget*)> act)
{
    // The command under test blocks in the dialog's event loop, so the callback has to be queued
    // before it. The timer fires inside that loop, and as long as no modal window is active it
    // queues itself again.
    QTimer::singleShot(0, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

TEST_F(LayerBarTest, ModifyOpensTheGroupAndLayerDialogsForTheSelection)
{
    CMXScriptedPrompts prompts;
    CBarLayerList& groups = m_bar->GroupList();
    groups.clearSelection();
    QMenu* menu = groups.BuildMenu();
    EXPECT_FALSE(menu->findChild<QAction*>("33093")->isEnabled());
    delete menu;
    groups.OnCommand(MX_ID_GROUP_MODIFY);
    // With nothing selected the command shows a prompt asking for a group and returns without
    // opening the dialog.
    ASSERT_EQ(prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(prompts.ShownTexts()[0], "레이어 그룹을 선택해 주십시오.");

    // Several groups: a component left at "?" keeps each group's own.
    m_roads->m_crLineColor = 0x010203;
    // The middle byte is green. 0x02 and 0x0B differ, so the field shows "?"; typing 255 there
    // sets both to 0xFF, while red and blue stay at 03 and 01 for one group and 0C and 0A for the
    // other.
    m_rivers->m_crLineColor = 0x0A0B0C;
    Select(groups, {"roads", "rivers"});
    menu = groups.BuildMenu();
    EXPECT_TRUE(menu->findChild<QAction*>("33093")->isEnabled());
    delete menu;
    const int nRedraws = m_nRedraws;
    WhenModal([](QWidget* d) {
        auto* green = MXFindControl<QLineEdit>(d, 1007);
        ASSERT_NE(green, nullptr);
        EXPECT_EQ(green->text(), "?");
        green->setText("255");
        MXFindControl<QPushButton>(d, MX_IDOK)->click();
    });
    groups.OnCommand(MX_ID_GROUP_MODIFY);
    EXPECT_EQ(m_roads->m_crLineColor, 0x01FF03u);
    EXPECT_EQ(m_rivers->m_crLineColor, 0x0AFF0Cu);
    EXPECT_GT(m_nRedraws, nRedraws);

    // One layer: its own values, written back on OK.
    SelectGroup("roads");
    Select(m_bar->LayerList(), {"B"});
    WhenModal([](QWidget* d) {
        auto* description = MXFindControl<QLineEdit>(d, 1003);
        ASSERT_NE(description, nullptr);
        description->setText("다리");
        MXFindControl<QPushButton>(d, MX_IDOK)->click();
    });
    m_bar->LayerList().OnCommand(MX_ID_LAYER_MODIFY);
    EXPECT_EQ(m_b->m_pszDescription, "다리");
}

TEST_F(LayerBarTest, ColumnWidthsComeBackAtTheNextStart)
{
    m_bar->GroupList().setColumnWidth(1, 120);
    m_bar->LayerList().setColumnWidth(3, 55);
    // Destroying the bar writes the widths to the test's profile. The second bar reads them when
    // it is constructed, without Init(), and the column that was never changed comes back at 73.
    m_bar.reset();
    CMXLayerDlgBar again;
    EXPECT_EQ(again.GroupList().columnWidth(1), 120);
    EXPECT_EQ(again.LayerList().columnWidth(3), 55);
    EXPECT_EQ(again.GroupList().columnWidth(0), 73);
}

} // namespace

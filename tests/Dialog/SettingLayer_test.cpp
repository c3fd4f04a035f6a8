// The layer configuration dialog with its group and layer dialogs, the priority and relink
// dialogs, driven through their controls as the operator does.
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "../app/UiTestSupport.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXEnterKeyEdit.h"
#include "Control/MXIndexLayerListCtrl.h"
#include "Control/MXLayerDragListCtrl.h"
#include "Control/MXLayerSettingList.h"
#include "Dialog/MXIndexLayerViewDlg.h"
#include "Dialog/MXLayerPriorityDlg.h"
#include "Dialog/MXSystemLayerDlg.h"
#include "Dialog/MXUserLayerDlg.h"
#include "Dialog/SettingLayer.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the next modal dialog once it runs.
void WhenModal(std::function<void(QWidget*)> act)
{
    // The timer fires inside the event loop of the modal dialog. If it fires earlier, the action
    // is queued again until a modal dialog is active, so call this just before the command that
    // opens one. The action is captured by value because the caller's copy may be gone by then.
    QTimer::singleShot(0, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

// Sends real key strokes, so checks that run while typing fire at each character, and length
// limits apply as they do for an operator. An empty text just clears the field.
void Type(QWidget* dialog, int id, const char* text)
{
    auto* edit = MXFindControl<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->clear();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// A failed assertion leaves this helper but not the caller, so the calling test goes on.
void Click(QWidget* dialog, int id)
{
    auto* button = MXFindControl<QPushButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Gives the names in display order, so a comparison also checks the sorting.
std::vector<std::string> Names(const CMXLayerSettingList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.RowCount(); ++i)
        names.push_back(list.topLevelItem(i)->text(0).toStdString());
    return names;
}

class SettingLayerTest : public CTempFolderTest
{
protected:
    SettingLayerTest() : CTempFolderTest("kartovia_settinglayer_")
    {
        // The engine is created on the heap and handed to the file set below; the fixture keeps a
        // plain pointer to it and does not delete it.
        engine = new CMXVectorEngine;
        engine->m_pszFilePath = "/maps/a.kvs";
        roads = AddGroup(*engine, "roads");
        rivers = AddGroup(*engine, "rivers");
        a = AddLayer(*engine, *roads, "A");
        b = AddLayer(*engine, *roads, "B");
        c = AddLayer(*engine, *rivers, "C");
        // A is the active layer from the start. Tests of deleting and activating depend on that.
        engine->m_nActiveLayerId = a->m_nLayerId;
        fileSet.Add(engine);
        fileSet.m_nActiveId = engine->m_nDataSetId;
        dialog.m_pMapFileSet = &fileSet;
        // Comes last, because the lists are filled from the groups and layers that exist at this
        // moment.
        dialog.OnInitDialog();
    }
    // The settings are shared by the whole program, so a path left by the colour table test would
    // reach later tests.
    ~SettingLayerTest() override { MXAppSettings().ColorTablePath.clear(); }

    // The dialogs keep their positions in a profile of the test's own.
    CTestProfile profile;
    // Selects the group row by name, as a click does.
    void ClickGroup(const char* name)
    {
        CMXLayerSettingList& groups = dialog.GroupList();
        groups.clearSelection();
        for (int i = 0; i < groups.RowCount(); ++i)
            if (groups.topLevelItem(i)->text(0) == name)
                groups.SelectRow(i, true);
        // Selecting rows in code is no click, so the handler that fills the layer list is called
        // here. Without it the layer list would still show the previous group.
        dialog.OnClickGroupList();
    }
    // Looks through the rows shown now, so ClickGroup has to fill the list first. A name that is
    // not shown is skipped without a message.
    void SelectLayers(std::initializer_list<const char*> names)
    {
        CMXLayerSettingList& layers = dialog.LayerList();
        layers.clearSelection();
        for (const char* name : names)
            for (int i = 0; i < layers.RowCount(); ++i)
                if (layers.topLevelItem(i)->text(0) == name)
                    layers.SelectRow(i, true);
    }

    CMXScriptedPrompts prompts;
    CMXMapFileSet fileSet;
    CMXVectorEngine* engine = nullptr;
    CMXUserLayer* roads = nullptr;
    CMXUserLayer* rivers = nullptr;
    CMXSystemLayer* a = nullptr;
    CMXSystemLayer* b = nullptr;
    CMXSystemLayer* c = nullptr;
    // Declared last and therefore destroyed first, before the file set and the scripted prompts it
    // works with.
    CSettingLayer dialog;
};

TEST_F(SettingLayerTest, ListsGroupsSortedAndTheLayersOfOneSelectedGroup)
{
    // "roads" was added first; the order shown comes from sorting by name.
    EXPECT_EQ(Names(dialog.GroupList()), (std::vector<std::string>{"rivers", "roads"}));
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1372)->text(), "A");
    ClickGroup("roads");
    EXPECT_EQ(Names(dialog.LayerList()), (std::vector<std::string>{"A", "B"}));
    // Row 0 is "rivers" and joins "roads", which is still selected. With two groups selected no
    // layers are listed.
    dialog.GroupList().SelectRow(0, true);
    dialog.OnClickGroupList();
    EXPECT_EQ(dialog.LayerList().RowCount(), 0) << "two groups selected";

    // The first click on Name sorts descending, on Description ascending.
    dialog.GroupList().OnColumnClick(0);
    EXPECT_EQ(Names(dialog.GroupList()), (std::vector<std::string>{"roads", "rivers"}));
    // The descriptions x and y put "roads" first when sorted ascending. RefreshRows has to bring
    // them into the rows before the column is sorted.
    roads->SetDescription("x");
    rivers->SetDescription("y");
    dialog.GroupList().RefreshRows();
    dialog.GroupList().OnColumnClick(1);
    EXPECT_EQ(Names(dialog.GroupList()), (std::vector<std::string>{"roads", "rivers"}));
}

TEST_F(SettingLayerTest, GroupDialogValidatesNamesAndAddsTheGroup)
{
    // Each refusal leaves the dialog open, so one action can run through the wrong entries and
    // finish with a good one.
    WhenModal([](QWidget* d) {
        Type(d, 1006, "7"); // no name yet: refused at each keystroke
        Type(d, 1381, "ROADS");
        Click(d, MX_IDOK); // a duplicate, in any case
        Type(d, 1381, "lakes");
        // The entry becomes too large at the third digit, so 300 gives one message, and so does
        // 258 below.
        Type(d, 1007, "300");
        Type(d, 1007, "20");
        Type(d, 1011, "258");
        Type(d, 1011, "");
        MXFindControl<QComboBox>(d, 1382)->setCurrentIndex(2);
        MXFindControl<QComboBox>(d, 1269)->setCurrentIndex(3);
        Click(d, MX_IDOK);
    });
    dialog.OnAddGroup();
    // One message for the missing name, one for the duplicate and one for each of the two numbers
    // above 255.
    EXPECT_EQ(prompts.ShownTexts(), (std::vector<std::string>{
                                        "Layer name을 입력하십시오",
                                        "레이어 그룹 : \"ROADS\"이(가) 이미 존재합니다",
                                        "0에서 255사이의 정수를 입력하십시오.",
                                        "0에서 255사이의 정수를 입력하십시오.",
                                    }));
    CMXUserLayer* lakes = engine->FindUserLayerByName("lakes");
    ASSERT_NE(lakes, nullptr);
    // The lowest byte is field 1006 and the next one field 1007: 7 is 0x07 and 20 is 0x14, which
    // gives 0x001407. The 7 stayed in its field although a message was shown while the name was
    // missing.
    EXPECT_EQ(lakes->m_crLineColor, 0x001407u);
    EXPECT_EQ(lakes->m_crFillColor, 0u) << "an empty component counts as 0";
    EXPECT_EQ(lakes->m_nLineType, 2);
    // The width list starts at 1 here, so index 3 means width 4, whereas the line type equals its
    // index.
    EXPECT_EQ(lakes->m_nLineWidth, 4);
    EXPECT_EQ(Names(dialog.GroupList()), (std::vector<std::string>{"lakes", "rivers", "roads"}));
}

TEST_F(SettingLayerTest, RenamingOnlyTheCaseIsADuplicateAndLayerNamesAreCheckedAcrossGroups)
{
    ClickGroup("roads");
    SelectLayers({"B"});
    WhenModal([](QWidget* d) {
        EXPECT_FALSE(MXFindControl<QComboBox>(d, 1383)->isEnabled());
        // Three characters still allow 999, so the limit on length does not replace the check
        // against 255.
        EXPECT_EQ(MXFindControl<QLineEdit>(d, 1006)->maxLength(), 3);
        // The comparison ignores case and does not leave out the layer being edited, so "b"
        // collides with its own "B". "c" collides with C of the other group, and the unchanged "B"
        // is accepted.
        Type(d, 1381, "b");
        Click(d, MX_IDOK);
        Type(d, 1381, "c");
        Click(d, MX_IDOK);
        Type(d, 1381, "B");
        Click(d, MX_IDOK);
    });
    dialog.OnModifyLayer();
    EXPECT_EQ(prompts.ShownTexts(), (std::vector<std::string>{"레이어 : \"b\"이(가) 이미 존재합니다",
                                                              "레이어 : \"c\"이(가) 이미 존재합니다"}));
    EXPECT_EQ(b->m_pszName, "B");
}

TEST_F(SettingLayerTest, MultipleModifyChangesOnlyTheGivenValues)
{
    roads->m_crLineColor = 0x010203;
    rivers->m_crLineColor = 0x0A0B0C;
    roads->m_nLineType = 3;
    // More than one selected row turns the same command into the multiple form of the dialog.
    dialog.GroupList().selectAll();
    WhenModal([](QWidget* d) {
        EXPECT_FALSE(MXFindControl<QLineEdit>(d, 1381)->isEnabled());
        // The lowest colour bytes differ, 0x03 and 0x0C, so the field shows a question mark in
        // place of one of the values.
        EXPECT_EQ(MXFindControl<QLineEdit>(d, 1006)->text(), "?");
        Type(d, 1007, "255");
        // The multiple form has an empty entry at index 0 that means no change, so index 6 is
        // width 6 here.
        MXFindControl<QComboBox>(d, 1269)->setCurrentIndex(6); // width 6; line type left empty
        Click(d, MX_IDOK);
    });
    dialog.OnModifyGroup();
    EXPECT_TRUE(prompts.Shown().empty());
    // Just the middle byte was given: 0x010203 becomes 0x01FF03 and 0x0A0B0C becomes 0x0AFF0C.
    // Fields left alone keep the bytes of their own group.
    EXPECT_EQ(roads->m_crLineColor, 0x01FF03u);
    EXPECT_EQ(rivers->m_crLineColor, 0x0AFF0Cu);
    EXPECT_EQ(roads->m_nLineType, 3);
    EXPECT_EQ(rivers->m_nLineWidth, 6);

    // Layers: the three-state boxes keep each layer's flags unless set.
    a->SetByLayer(true);
    b->SetByLayer(false);
    ClickGroup("roads");
    SelectLayers({"A", "B"});
    WhenModal([](QWidget* d) {
        // A is by layer and B is not, so the box starts half ticked, and leaving it so keeps both
        // flags as they are.
        EXPECT_EQ(MXFindControl<QCheckBox>(d, 1075)->checkState(), Qt::PartiallyChecked);
        MXFindControl<QCheckBox>(d, 1035)->setCheckState(Qt::Checked);
        Click(d, MX_IDOK);
    });
    dialog.OnModifyLayer();
    EXPECT_TRUE(a->IsByLayer());
    EXPECT_FALSE(b->IsByLayer());
    EXPECT_TRUE(a->IsFillPolygon());
    EXPECT_TRUE(b->IsFillPolygon());
}

TEST_F(SettingLayerTest, AddsLayersToThePreselectedGroupAndDeletesAllButTheActiveLayer)
{
    ClickGroup("rivers");
    WhenModal([](QWidget* d) {
        // The group clicked in the main dialog is offered as the group of the new layer.
        EXPECT_EQ(MXFindControl<QComboBox>(d, 1383)->currentText(), "rivers");
        Type(d, 1381, "D");
        Click(d, MX_IDOK);
    });
    dialog.OnAddLayer();
    CMXSystemLayer* d = engine->FindSystemLayerByName("D");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_pUserLayer, rivers);
    EXPECT_TRUE(d->IsByLayer() && d->IsFillPolygon()) << "new layers start ticked";
    EXPECT_EQ(Names(dialog.LayerList()), (std::vector<std::string>{"C", "D"}));

    ClickGroup("roads");
    SelectLayers({"A", "B"});
    // The answer to the question must be waiting before the command runs, since the command asks
    // while it works.
    prompts.Push(MXPromptAnswer::Ok);
    dialog.OnDeleteLayer();
    // A is the active layer and stays, while B from the same selection is deleted.
    EXPECT_EQ(Names(dialog.LayerList()), std::vector<std::string>{"A"});
    EXPECT_EQ(engine->FindSystemLayerByName("B"), nullptr);

    // The group holding the active layer is refused and keeps its row.
    dialog.GroupList().selectAll();
    prompts.Push(MXPromptAnswer::Ok);
    dialog.OnDeleteGroup();
    // "rivers" goes, "roads" stays because it holds the active layer A.
    EXPECT_EQ(Names(dialog.GroupList()), std::vector<std::string>{"roads"});
}

TEST_F(SettingLayerTest, RelinkMovesTheSelectedLayersAndKeepsTheirPriority)
{
    // A copy of the numbers, since the list itself may be changed by the relink it is compared
    // with.
    const std::vector<short> priority(engine->m_mxPriorityList.begin(), engine->m_mxPriorityList.end());
    ClickGroup("roads");
    SelectLayers({"A", "B"});
    WhenModal([](QWidget* d) {
        Click(d, MX_IDOK); // nothing chosen yet
        auto* list = MXFindControl<CMXIndexLayerListCtrl>(d, 1008);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        // This list is not sorted: "roads" was added first, so "rivers" is at index 1, unlike in
        // the main dialog.
        list->setCurrentItem(list->topLevelItem(1)); // "rivers", in the data set's order
        Click(d, MX_IDOK);
    });
    dialog.OnRelink();
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"레이어 그룹을 선택하여 주십시오."});
    EXPECT_EQ(a->m_pUserLayer, rivers);
    EXPECT_EQ(b->m_pUserLayer, rivers);
    // "roads" is still the selected group and has lost both of its layers.
    EXPECT_EQ(dialog.LayerList().RowCount(), 0);
    EXPECT_EQ(std::vector<short>(engine->m_mxPriorityList.begin(), engine->m_mxPriorityList.end()), priority);

    prompts.Clear();
    dialog.LayerList().clearSelection();
    dialog.OnRelink();
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"relink할 system layer를 선택하여 주십시오."});
}

TEST_F(SettingLayerTest, ColorTableFindByLayerAndActivate)
{
    dialog.OnColorTable();
    EXPECT_EQ(prompts.ShownTexts(),
              std::vector<std::string>{"\"Setting...\"메뉴에서 Color Table Path를 설정하여 주십시요"});
    const std::string path = (m_dir / "color.tbl").string();
    // The table names one existing group and one unknown group. The unknown line is passed over,
    // so the message counts one.
    WriteFile(path, "roads 1 2 3\nlakes 4 5 6\n");
    MXAppSettings().ColorTablePath = path;
    prompts.Clear();
    dialog.OnColorTable();
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"1개의 UserLayer Color를 조정하였습니다!"});
    // The table lists red first and the colour keeps red in the lowest byte, so 1 2 3 becomes
    // 0x030201.
    EXPECT_EQ(roads->m_crFillColor, 0x030201u);

    // Enter in the search box finds the layer and then reaches the dialog's default button.
    dialog.show();
    auto* search = MXFindControl<CMXEnterKeyEdit>(&dialog, 1393);
    // The search ignores case and looks beyond the group shown: the layer list switches to the
    // group of C and selects its row.
    QTest::keyClicks(search, "c");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(Names(dialog.LayerList()), std::vector<std::string>{"C"});
    EXPECT_EQ(dialog.LayerList().SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The search left C selected, so activating works on it although the dialog has been accepted
    // meanwhile.
    dialog.OnActivate();
    EXPECT_EQ(engine->m_nActiveLayerId, c->m_nLayerId);
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1372)->text(), "C");
    EXPECT_EQ(dialog.m_bActiveLayerChanged, 1);

    // The command must reach the entities as well as the layers, so one is put on layer C.
    CMXPoint* point = MakePoint(c->m_nLayerId, 1, 1);
    engine->AddEntity(point);
    dialog.OnByLayer();
    EXPECT_TRUE(a->IsByLayer() && c->IsByLayer());
    EXPECT_TRUE(point->IsByLayer());
}

TEST_F(SettingLayerTest, PriorityMovesKeepTheListAndTheRowsInStep)
{
    CMXLayerPriorityDlg priority;
    priority.m_pVectorEngine = engine;
    // A number without a layer sits between the rows.
    engine->m_mxPriorityList.RemoveAll();
    // 99 belongs to no layer and gets no row, so from there on a row index is one less than the
    // position in the priority list. A move that took one for the other would be caught.
    for (short n : {a->m_nLayerId, short(99), b->m_nLayerId, c->m_nLayerId})
        engine->m_mxPriorityList.AddTail(n);
    priority.OnInitDialog();
    CMXLayerDragListCtrl& list = priority.List();
    auto rows = [&list] {
        std::vector<short> numbers;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            numbers.push_back(list.GetLayer(i)->m_nLayerId);
        return numbers;
    };
    // Leaves out numbers without a layer, so the result can be compared with the rows directly.
    auto layers = [this] {
        std::vector<short> numbers;
        for (short n : engine->m_mxPriorityList)
            if (engine->FindSystemLayerById(n))
                numbers.push_back(n);
        return numbers;
    };
    priority.OnUp();
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"Layer를 선택하세요."});
    // Starting from A B C the steps give C A B, then A C B, then A B C, then B C A. The last two
    // try to move the first row up and the last row down and must change nothing.
    const struct
    {
        int row;
        void (CMXLayerPriorityDlg::*move)();
    } steps[] = {{2, &CMXLayerPriorityDlg::OnTop}, {0, &CMXLayerPriorityDlg::OnDown},
                 {2, &CMXLayerPriorityDlg::OnUp},  {0, &CMXLayerPriorityDlg::OnBottom},
                 {0, &CMXLayerPriorityDlg::OnUp},  {2, &CMXLayerPriorityDlg::OnDown}};
    for (const auto& step : steps) {
        list.clearSelection();
        list.topLevelItem(step.row)->setSelected(true);
        (priority.*step.move)();
        // Checked after each step, because a later move could hide an earlier difference between
        // rows and list.
        EXPECT_EQ(rows(), layers());
    }
    EXPECT_EQ(rows(), (std::vector<short>{b->m_nLayerId, c->m_nLayerId, a->m_nLayerId}));

    // A table: the named layers first, then the others in group order.
    const std::string path = (m_dir / "p.tbl").string();
    // The blanks around the name are ignored. C comes first, then A and B in the order of their
    // group, not in the order B, A left by the moves.
    WriteFile(path, "Priority Table\r\n C \r\n");
    ASSERT_TRUE(priority.OpenTable(path));
    EXPECT_EQ(rows(), (std::vector<short>{c->m_nLayerId, a->m_nLayerId, b->m_nLayerId}));
    priority.m_strSearch.clear();
    MXFindControl<QLineEdit>(&priority, 1397)->setText("b");
    list.clearSelection();
    priority.OnFind();
    // The lower case "b" finds layer B, which the table has put in row 2.
    EXPECT_TRUE(list.topLevelItem(2)->isSelected());
}

TEST_F(SettingLayerTest, IndexLayerViewSwitchesGroupsAndShowsPartlyOnInGray)
{
    auto* other = new CMXVectorEngine;
    // Same name as layer B apart from case, but in another data set, to show that switching works
    // by name across the files.
    CMXSystemLayer* otherB = AddLayer(*other, *AddGroup(*other, "g"), "b");
    fileSet.Add(other);
    CMXIndexLayerViewDlg view;
    view.m_pMapFileSet = &fileSet;
    view.OnInitDialog();
    CMXIndexLayerListCtrl& groups = view.GroupList();
    // Both rows are groups of the active data set; the group "g" of the other one is not listed.
    ASSERT_EQ(groups.topLevelItemCount(), 2);
    groups.topLevelItem(0)->setSelected(true);
    view.OnClickGroupList();
    ASSERT_EQ(view.LayerList().topLevelItemCount(), 2);
    view.LayerList().topLevelItem(1)->setSelected(true);
    view.LayerList().OnCommand(33105);
    EXPECT_EQ(b->m_bIndexView, 0);
    EXPECT_EQ(otherB->m_bIndexView, 0);
    // A is still on, so the group reads "On", and the gray colour tells that one of its layers is
    // off.
    EXPECT_EQ(groups.topLevelItem(0)->text(3), "On");
    EXPECT_EQ(groups.topLevelItem(0)->foreground(3).color(), QColor(128, 128, 128));
    // The group row is still selected, so the same command now switches off the whole group, A
    // included.
    groups.OnCommand(33105);
    EXPECT_EQ(a->m_bIndexView, 0);
    EXPECT_EQ(groups.topLevelItem(0)->text(3), "Off");
    view.OnAllOn();
    EXPECT_EQ(otherB->m_bIndexView, 1);
    // With no row selected the menu is still built, but its entry must be disabled.
    groups.clearSelection();
    std::unique_ptr<QMenu> menu = groups.PrepareContextMenu();
    EXPECT_FALSE(menu->findChild<QAction*>("33104")->isEnabled());
}

} // namespace

namespace {

TEST(ViewLayerSetting, CtrlLCommandRunsTheDialogOnTheDocumentAndRedrawsTheMap)
{
    CTestProfile profile;
    CMXScriptedPrompts prompts;
    CKartoviaDoc doc;
    auto* engine = new CMXVectorEngine;
    engine->m_pszFilePath = "/maps/a.kvs";
    CMXUserLayer* group = AddGroup(*engine, "g");
    CMXSystemLayer* first = AddLayer(*engine, *group, "first");
    CMXSystemLayer* second = AddLayer(*engine, *group, "second");
    engine->m_nActiveLayerId = first->m_nLayerId;
    doc.GetMapFileSet().Add(engine);
    CKartoviaView view(&doc);
    view.resize(200, 200);
    // Draws once before counting, so the first rendering of the view is not taken for the one
    // caused by the dialog.
    view.OnDraw();
    const int renders = view.RenderCount();
    WhenModal([](QWidget* d) {
        auto* groups = MXFindControl<CMXLayerSettingList>(d, 1008);
        groups->topLevelItem(0)->setSelected(true);
        // Selecting a row in code sends no click signal, so it is emitted by hand; the layer list
        // is filled in answer to it.
        emit groups->itemClicked(groups->topLevelItem(0), 0);
        auto* layers = MXFindControl<CMXLayerSettingList>(d, 1371);
        layers->topLevelItem(1)->setSelected(true); // "second", sorted by name
        // This button makes the selected layer the active one, and the OK after it ends the modal
        // loop so that OnCommand can return.
        Click(d, 1036);
        Click(d, MX_IDOK);
    });
    EXPECT_TRUE(view.OnCommand(MX_ID_LAYER_SETTING));
    EXPECT_EQ(engine->m_nActiveLayerId, second->m_nLayerId);
    view.OnDraw();
    // Compared with the earlier count rather than a fixed number, since one command may lead to
    // more than one rendering.
    EXPECT_GT(view.RenderCount(), renders) << "the map is drawn again after the dialog";
}

} // namespace

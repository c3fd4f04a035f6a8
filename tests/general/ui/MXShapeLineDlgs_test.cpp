// The polygon to line, refine acre and amalgamation dialogs, driven through their
// controls: the layer lists, the refusals and messages, and a run of each.
#include "../../Vector/PickTestSupport.h"

#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/ui/MXAmalgamationDlg.h"
#include "general/ui/MXPolygonToLineDlg.h"
#include "general/ui/MXRefineAcreDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Starts from a data set without layers. Each test adds its own groups and layers and then creates
// its dialog, so the lists are filled from known content.
class ShapeLineDlgs : public ::testing::Test
{
protected:
    ShapeLineDlgs()
    {
        m_pDataSet = new CMXVectorEngine;
        m_sets.Add(m_pDataSet);
        m_undo.m_pMapFileSet = &m_sets;
    }
    // Empties the history while the data set is still alive, as members are destroyed only after
    // this body.
    ~ShapeLineDlgs() override { m_undo.Clear(); }

    // Looks the group up before making it, so repeated calls with one group name put their layers
    // into the same group.
    CMXSystemLayer* Layer(const char* pszGroup, const char* pszLayer)
    {
        CMXUserLayer* group = m_pDataSet->FindUserLayerByName(pszGroup);
        if (!group)
            group = AddGroup(*m_pDataSet, pszGroup);
        return AddLayer(*m_pDataSet, *group, pszLayer);
    }
    // Two unit squares side by side in the layer.
    void Pair(CMXSystemLayer* layer)
    {
        // The squares touch along x = 1, from (1, 0) to (1, 1). The entity counts expected after
        // each run depend on that shared side.
        AddPolygonOf(*m_pDataSet, {Square(0, 0, 1, 1)}, layer->m_nLayerId);
        AddPolygonOf(*m_pDataSet, {Square(1, 0, 2, 1)}, layer->m_nLayerId);
    }
    // A failed ASSERT_NE leaves only this helper, not the calling test. The id is printed so that
    // the missing button can be identified.
    static void Click(QWidget* dialog, int id)
    {
        auto* button = MXFindControl<QPushButton>(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Takes the messages and clears them, so each check sees just those shown since the previous
    // one.
    std::vector<std::string> TakeShown()
    {
        std::vector<std::string> texts = m_prompts.ShownTexts();
        m_prompts.Clear();
        return texts;
    }

    CMXScriptedPrompts m_prompts;
    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager m_undo;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(ShapeLineDlgs, PolygonToLineListsGroupsAndExecutesEach)
{
    Pair(Layer("parcel", "a"));
    Layer("Block", "b");
    Pair(Layer("zone", "c"));
    CMXPolygonToLineDlg dialog;
    dialog.m_pDataSet = m_pDataSet;
    dialog.m_pUndoManager = &m_undo;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), "Polygon to Line");
    auto* combo = MXFindControl<QComboBox>(&dialog, 1469);
    auto* list = MXFindControl<QTreeWidget>(&dialog, 1008);
    ASSERT_TRUE(combo && list);
    ASSERT_EQ(combo->count(), 3);
    // The combo offers the group names, not the layer names a, b and c, and sorts them: "Block"
    // comes first although "parcel" was created before it.
    EXPECT_EQ(combo->itemText(0), "Block");
    EXPECT_EQ(combo->itemText(1), "parcel");

    Click(&dialog, 1031);
    EXPECT_EQ(TakeShown(), Texts{"수행할 Layer가 존재하지 않습니다."});
    combo->setCurrentIndex(1);
    Click(&dialog, 1029);
    // The same group is added twice. One message for two clicks means that the first add was
    // silent and the second was refused.
    Click(&dialog, 1029);
    EXPECT_EQ(TakeShown(), Texts{"선택하신 Layer가 이미 삽입되어 있습니다."});
    combo->setCurrentIndex(2);
    Click(&dialog, 1029);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "zone");
    // Adding a row does not select it, so a remove at this point has nothing to act on.
    Click(&dialog, 1030);
    EXPECT_EQ(TakeShown(), Texts{"제거할 Layer를 선택하여 주십시오."});
    list->topLevelItem(1)->setSelected(true);
    // Taking "zone" out again makes it the control: its layer must come through the run unchanged.
    Click(&dialog, 1030);
    ASSERT_EQ(list->topLevelItemCount(), 1);

    Click(&dialog, 1031);
    EXPECT_EQ(TakeShown(), Texts{"해당 Layer에 대해 면선형화를 수행하였습니다."});
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);
    // Two polygons became three entities, which fits the shared side kept once plus the open
    // remainder of each square.
    EXPECT_EQ(m_pDataSet->FindSystemLayerByName("a")->m_mxEntityList.GetCount(), 3);
    EXPECT_EQ(m_pDataSet->FindSystemLayerByName("c")->m_mxEntityList.GetCount(), 2);
    // The run leaves the list as it was, so the operator could start it again.
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST_F(ShapeLineDlgs, RefineAcreNamesItsGroupsAndRunsAsOneStep)
{
    Pair(Layer("D001", "farm"));
    CMXRefineAcreDlg dialog;
    dialog.m_pDataSet = m_pDataSet;
    dialog.m_pUndoManager = &m_undo;
    auto* land = MXFindControl<QLineEdit>(&dialog, 1470);
    auto* farm = MXFindControl<QLineEdit>(&dialog, 1006);
    ASSERT_TRUE(land && farm);
    // OnInitDialog is not called in this test, so the default group names are already there after
    // construction.
    EXPECT_EQ(land->text(), "D002");
    EXPECT_EQ(farm->text(), "D001");
    // Group D001 exists and D002 does not, so the refusal concerns the land group.
    Click(&dialog, 1481);
    EXPECT_EQ(TakeShown(), Texts{"지류계가 존재하지 않습니다."});
    Pair(Layer("land", "l"));
    land->setText("LAND");
    // The land group now resolves, "LAND" finding "land" whatever the case. Naming an absent farm
    // group lets the run get as far as the second refusal.
    farm->setText("D003");
    Click(&dialog, 1481);
    EXPECT_EQ(TakeShown(), Texts{"경지계가 존재하지 않습니다."});
    // Both refusals come before anything is recorded, so there is nothing to undo.
    EXPECT_FALSE(m_undo.CanUndo());
    farm->setText("d001");
    Click(&dialog, 1481);
    EXPECT_EQ(TakeShown(), Texts{"해당 Layer에 대해 식생부 정리를 수행하였습니다."});
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);
    // The shared side alone is left of the farmland; the land category became two lines.
    EXPECT_EQ(m_pDataSet->FindSystemLayerByName("farm")->m_mxEntityList.GetCount(), 1);
    EXPECT_EQ(m_pDataSet->FindSystemLayerByName("l")->m_mxEntityList.GetCount(), 2);
}

TEST_F(ShapeLineDlgs, AmalgamationChoosesItsDefaultsAndRefusesWithoutLayers)
{
    CMXAmalgamationDlg empty;
    // No undo manager is set here, so the refusal has to come before one is needed.
    empty.m_pDataSet = m_pDataSet;
    empty.OnInitDialog();
    empty.OnOK();
    EXPECT_EQ(TakeShown(), Texts{"도로면과 도로중심선 레이어를 선택하여 주십시오."});
    EXPECT_NE(empty.result(), QDialog::Accepted);

    CMXSystemLayer* road = Layer("a001_road", "road");
    Layer("A002", "centre");
    Layer("B", "other");
    // This rectangle is the only entity in the map. The layer chosen for the centre lines stays
    // empty.
    AddPolygonOf(*m_pDataSet, {Square(0, 0, 20, 5)}, road->m_nLayerId);
    CMXAmalgamationDlg dialog;
    dialog.m_pDataSet = m_pDataSet;
    dialog.m_pUndoManager = &m_undo;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), "Amalgamation");
    // The combos show the group names "a001_road" and "A002", not the names of the layers inside
    // them.
    EXPECT_EQ(MXFindControl<QComboBox>(&dialog, 1398)->currentText(), "a001_road");
    EXPECT_EQ(MXFindControl<QComboBox>(&dialog, 1399)->currentText(), "A002");
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1396)->text(), "3119");
    // Compared as a number, so the way the field writes its decimals does not matter.
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1395)->text().toDouble(), 3.0);

    // No small-road layer: No keeps the dialog open with nothing changed.
    m_prompts.Push(MXPromptAnswer::No);
    dialog.OnOK();
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].text, "소로 Layer를 찾을수 없습니다. 계속 진행하시겠습니까?");
    EXPECT_EQ(m_prompts.Shown()[0].caption, "Amalgamation Error");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_pDataSet->FindSystemLayerByName("Amalgamation Error"), nullptr);
    m_prompts.Clear();

    m_prompts.Push(MXPromptAnswer::Yes);
    // The same dialog object is used again: after a No it still holds its choices and can be
    // confirmed a second time.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_bLayerMade);
    CMXSystemLayer* error = m_pDataSet->FindSystemLayerByName("Amalgamation Error");
    ASSERT_NE(error, nullptr);
    // The road area has no centre line to go with it, and the error layer made by the run receives
    // one entity.
    EXPECT_EQ(error->m_mxEntityList.GetCount(), 1);
    EXPECT_EQ(m_pDataSet->FindUserLayerByName("Error")->m_pszDescription, "Error");
    EXPECT_EQ(m_undo.GetUndoList().size(), 1u);
}

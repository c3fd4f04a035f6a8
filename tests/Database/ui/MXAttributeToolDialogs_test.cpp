// The attribute input, search and UFID dialogs, driven through their controls as the
// operator drives them.
#include "../AttributeToolTestSupport.h"

#include "Control/MXDialogUtil.h"
#include "Database/MXInputAttribute.h"
#include "Database/MXUfid.h"
#include "Database/ui/MXAttributeInputDlg.h"
#include "Database/ui/MXAttributeSearchDlg.h"
#include "Database/ui/MXUFIDCreateDlg.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Finds push buttons, radio buttons and check boxes alike, since they share QAbstractButton. When
// the id is missing the failure is recorded and just this helper returns, so later lines of the
// test still run.
void Click(const QWidget* dialog, int id)
{
    auto* button = MXFindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

TEST_F(AttributeToolTest, InputDialogShowsTheRecordAndAppliesTheGridWithTheIdRowLocked)
{
    OpenStore(MX_DBKIND_ZRA);
    CMXEntity* entity = NewEntity(m_nRoad);
    // The id value is passed empty. The record read back at the end starts with the entity's
    // number, so the id field is filled from the second argument.
    ASSERT_EQ(m_engine.InsertRecord("ROAD", entity->m_nId, {"", "국도", "2", "U"}), 1);
    CMXAttributeInputDlg dialog;
    CMXInputAttribute tool;
    tool.Init(&dialog, nullptr, &m_engines);
    std::vector<int> sent;
    // Takes the place of the program's message routing. The dialog does not write to the store
    // itself: it sends the apply message, and the tool does the work when it arrives. Without the
    // call to Apply here the edited grid would never reach the record.
    dialog.m_fnSend = [&](int id, std::uintptr_t, std::intptr_t) {
        sent.push_back(id);
        if (id == UWM_MX_APPLY_ATTRIBUTES)
            tool.Apply();
        return std::intptr_t(1);
    };
    CMXCursorList pick;
    pick.AddTail(entity);
    // Handing over the entities is enough to load the record and bring up the dialog; the test
    // never calls show.
    tool.SetEntities(pick);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1054)->text().toStdString(), std::to_string(entity->m_nId));
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1057)->text(), QString("ROAD"));
    QTableWidget* grid = MXFindControl<QTableWidget>(&dialog, 1364);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(1, 1)->text(), QString::fromUtf8("국도"));
    // Editing starts on row 1, because row 0 is the id and cannot be changed.
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable) << "the id row";
    EXPECT_FALSE(grid->item(1, 0)->flags() & Qt::ItemIsEditable) << "field names";
    EXPECT_TRUE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);

    grid->item(1, 1)->setText(QString::fromUtf8("지방도"));
    Click(&dialog, 1);
    // One press sends exactly one message, so the record is not applied twice.
    EXPECT_EQ(sent, std::vector<int>{UWM_MX_APPLY_ATTRIBUTES});
    EXPECT_FALSE(dialog.isVisible());
    // Just the edited name differs from what was inserted; the other values go through the grid
    // and back unchanged.
    EXPECT_EQ(Record("ROAD", entity->m_nId, 4), (MXStringArray{std::to_string(entity->m_nId), "지방도", "2", "U"}));

    // Ending the tool clears the dialog.
    dialog.OnToolEnded(MXDialogAction::Clear);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(dialog.m_pFieldNames, nullptr);
}

// Gives the search dialog a file set with one data set, a ZRA engine paired with it, and callbacks
// that record what would go to the views. No map file is read: the path serves as the name in the
// file combo.
class SearchDialogTest : public AttributeToolTest
{
protected:
    void SetUp() override
    {
        AttributeToolTest::SetUp();
        auto* dataSet = new CMXVectorEngine;
        dataSet->m_pszFilePath = "/maps/roads.zrm";
        m_files.Add(dataSet);
        m_pDataSet = dataSet;
        m_road = AddLayer(*dataSet, *AddGroup(*dataSet, "ROAD"), "ROAD")->m_nLayerId;
        m_zra.m_nKind = MX_DBKIND_ZRA;
        // The engine finds its data set through this number, which is read after the set has
        // joined the file set.
        m_zra.m_nDataSetId = dataSet->m_nDataSetId;
        OpenStore(MX_DBKIND_ZRA, m_zra);
        m_fileEngines.Add(&m_zra);
        m_dialog.m_pMapFileSet = &m_files;
        m_dialog.m_pDBEngines = &m_fileEngines;
        m_dialog.m_fnGetSelect = [this] { return &m_select; };
        m_dialog.m_fnSendToActiveView = [this](int id, std::uintptr_t wParam, std::intptr_t) {
            // The message carries the address of a rectangle as an integer. It is copied during
            // the call, since the sender's rectangle need not outlive it.
            if (id == UWM_MX_ZOOM_TO_RECT)
                m_zoomed.push_back(*reinterpret_cast<const CMXMBR*>(wParam));
            return std::intptr_t(0);
        };
        m_dialog.m_fnSendToViews = [this](int id, std::uintptr_t, std::intptr_t) { m_broadcast.push_back(id); };
    }
    CMXEntity* Feature(const std::string& name, double dX)
    {
        // The x value tells the features apart after a zoom. The entity and its record share one
        // id, which is how a row of the result leads back to the graphics.
        CMXEntity* entity = MakePoint(m_road, dX, 1.0);
        m_pDataSet->AddEntity(entity);
        m_zra.InsertRecord("ROAD", entity->m_nId, {"", name, "1", ""});
        return entity;
    }

    CMXMapFileSet m_files;
    CMXVectorEngine* m_pDataSet = nullptr;
    short m_road = 0;
    CMXDBEngine m_zra;
    CMXDBEngineArray m_fileEngines;
    CMXSelect m_select;
    std::vector<CMXMBR> m_zoomed;
    std::vector<int> m_broadcast;
    // Declared last and so destroyed first, while the file set, engines and selection it points to
    // are still alive.
    CMXAttributeSearchDlg m_dialog;
};

TEST_F(SearchDialogTest, ListsMatchesAndViewSelectsAndZoomsToTheEntity)
{
    Feature("한강", 10.0);
    CMXEntity* second = Feature("남한강", 20.0);
    Feature("낙동강", 30.0);
    m_dialog.Refresh();
    auto* file = MXFindControl<QComboBox>(&m_dialog, 1256);
    auto* table = MXFindControl<QComboBox>(&m_dialog, 1016);
    EXPECT_EQ(file->currentText(), QString("/maps/roads.zrm"));
    EXPECT_EQ(table->count(), 2);
    table->setCurrentText("ROAD");
    m_dialog.OnTableChange();
    // The field combo fills on this click, so a field can be chosen only afterwards.
    MXFindControl<QCheckBox>(&m_dialog, 1038)->click();
    auto* field = MXFindControl<QComboBox>(&m_dialog, 1015);
    EXPECT_EQ(field->count(), 4) << "filled when the box is checked";
    field->setCurrentText("NAME");
    MXFindControl<QLineEdit>(&m_dialog, 1001)->setText(QString::fromUtf8("한강"));
    Click(&m_dialog, 1040);
    Click(&m_dialog, 1117);
    QTableWidget* list = MXFindControl<QTableWidget>(&m_dialog, 1032);
    // Two of the three names contain the searched text, the first and the second; the third does
    // not. This is a match on part of the name, not on the whole.
    ASSERT_EQ(list->rowCount(), 2);
    ASSERT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QString("NAME"));
    EXPECT_EQ(list->item(1, 1)->text(), QString::fromUtf8("남한강"));

    list->selectRow(1);
    Click(&m_dialog, 1119);
    EXPECT_EQ(m_select.m_nSelectState, MX_SELECT_DONE);
    ASSERT_EQ(m_select.m_listSelected.GetCount(), 1);
    // Row 1 is the second feature, made at x = 20, and the zoom rectangle starting at 20 confirms
    // that the view went to the same entity.
    EXPECT_EQ(*m_select.m_listSelected.begin(), second);
    ASSERT_EQ(m_zoomed.size(), 1u);
    EXPECT_DOUBLE_EQ(m_zoomed[0].m_vtMin.x, 20.0);

    // Closing tells the views to drop the selection that the search made, then hides the dialog.
    Click(&m_dialog, 1);
    EXPECT_EQ(m_broadcast, std::vector<int>{UWM_MX_CLEAR_SELECTION});
    EXPECT_FALSE(m_dialog.isVisible());

    // Rows name entities: when entities leave, the rows go with them.
    m_dialog.OnObjectsLeaving();
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(AttributeToolTest, SearchDialogShowsQueryErrorsAndRowsWithoutGraphics)
{
    OpenStore(MX_DBKIND_ACCESS);
    CMXEntity* entity = NewEntity(m_nRoad);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", entity->m_nId, {"", "국도", "2", "U"}), 1);
    CMXMapFileSet files;
    // The file set holds an empty data set, while the store has a record for an entity made
    // elsewhere. The search therefore finds a row whose id leads to no graphics.
    auto* dataSet = new CMXVectorEngine;
    dataSet->m_pszFilePath = "/maps/a.zrm";
    files.Add(dataSet);
    m_engine.m_nDataSetId = dataSet->m_nDataSetId;
    CMXSelect select;
    CMXAttributeSearchDlg dialog;
    dialog.m_pMapFileSet = &files;
    dialog.m_pDBEngines = &m_engines;
    dialog.m_fnGetSelect = [&select] { return &select; };
    dialog.Refresh();
    MXFindControl<QComboBox>(&dialog, 1016)->setCurrentText("ROAD");
    MXFindControl<QComboBox>(&dialog, 1015)->setCurrentText("NAME");
    MXFindControl<QLineEdit>(&dialog, 1001)->setText(QString::fromUtf8("국도"));
    Click(&dialog, 1117);
    QTableWidget* list = MXFindControl<QTableWidget>(&dialog, 1032);
    ASSERT_EQ(list->rowCount(), 1);
    list->selectRow(0);
    Click(&dialog, 1119);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"그래픽 데이터가 없습니다."});
    // A row without graphics must not end the picking, so the state is not MX_SELECT_DONE.
    EXPECT_EQ(select.m_nSelectState, MX_SELECT_PICKING);

    m_prompts.Clear();
    // A combo that is not editable would ignore a text missing from its list, so this relies on
    // the field name being free to type.
    MXFindControl<QComboBox>(&dialog, 1015)->setCurrentText("NO_SUCH_FIELD");
    Click(&dialog, 1117);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    // rfind with position 0 tests the beginning of the text. What follows it may vary, so it is
    // not compared.
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("검색하지 못했습니다.", 0), 0u);
    // A failed query also clears the row left by the search before it.
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(AttributeToolTest, UfidDialogRefusesBadCodesThenWritesEveryRecord)
{
    OpenStore(MX_DBKIND_ZRA);
    CMXEntity* entity = NewEntity(m_nRoad);
    CMXUFIDCreateDlg dialog;
    dialog.SetDataSet(&m_engine, &m_data);
    // Three digits are refused here and the four digits typed later are accepted.
    dialog.m_strManagementCode = "100";
    dialog.m_strMapNumber = "12345";
    dialog.OnInitDialog();
    dialog.show();
    Click(&dialog, 1);
    EXPECT_EQ(m_prompts.ShownTexts(),
              std::vector<std::string>{"Invalid Value. Review the Management Op. Code or Map Number."});
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
    // The map number is filled up with zeros on the left to nine digits: 12345 becomes 000012345.
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1003)->text(), QString("000012345"));

    m_prompts.Clear();
    MXFindControl<QLineEdit>(&dialog, 1004)->setText("1000");
    // This choice corresponds to the '2' passed to MXBuildUfid below.
    MXFindControl<QRadioButton>(&dialog, 1391)->click();
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_outcome.m_nWritten, 1);
    // The first argument is the management code followed by the padded map number, 1000 and
    // 000012345. The result lands in the fourth field of the record.
    EXPECT_EQ(Record("ROAD", entity->m_nId, 4)[3], MXBuildUfid("1000000012345", "ROAD", '2', entity->m_nId));
    // A complete run says how many it wrote (RIVER has no entities: nothing missing).
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"1개 객체에 UFID를 기록했습니다."});
}

} // namespace

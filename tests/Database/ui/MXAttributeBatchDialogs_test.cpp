// The attribute auto insertion, its value dialog and the auto output dialog, driven
// through their controls as the operator drives them.
#include "../AttributeBatchTestSupport.h"
#include "../DatabaseTestSupport.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Database/ui/MXAttributeAutoOutputDlg.h"
#include "Database/ui/MXDBAttributeAutoInsertionDlg.h"
#include "Platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace {

// Presses a control by its id. The lookup is by QAbstractButton, so push buttons, radio buttons
// and check boxes will all do. A missing control fails the test with the id, but ASSERT_NE leaves
// just this helper: the calling test goes on to its next line.
void Click(const QWidget* dialog, int id)
{
    auto* button = MXFindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// User layer A001 (layers 2111 with two polygons, 2112 with texts) and ROAD (layer 3111),
// table A001 (ID, NAME, KIND).
class AttributeBatchDialogTest : public DatabaseFileTest
{
protected:
    AttributeBatchDialogTest()
    {
        // The layer numbers returned here place the shapes below, so the layers come first. The
        // text at (5, 5) falls inside the first box and outside the second, which starts at x =
        // 20; the NAME checks rest on that.
        CMXUserLayer* group = AddGroup(m_data, "A001");
        m_nTarget = AddLayer(m_data, *group, "2111")->m_nLayerId;
        m_nTexts = AddLayer(m_data, *group, "2112")->m_nLayerId;
        AddLayer(m_data, *AddGroup(m_data, "ROAD"), "3111");
        AddTextStyle(m_data);
        m_pFirst = AddBox(m_data, m_nTarget, 0, 0, 10, 10);
        m_pSecond = AddBox(m_data, m_nTarget, 20, 0, 30, 10);
        AddText(m_data, m_nTexts, "Han River", 5, 5);
        // The kind is set directly, without opening a store, and has to stand before CreateTable
        // runs.
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.CreateTable("A001", {"ID", "NAME", "KIND"}, {"long", "string", "string"});
    }
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        // The run's log is looked for as sheet.err in the test's own directory, in lower case
        // although this name has a capital.
        m_data.m_pszFilePath = Path("Sheet.zrm");
    }
    std::string Value(const CMXEntity* entity, const char* field)
    {
        std::int16_t nFound = 0;
        const std::string value = m_engine.GetValueByName(nFound, "A001", entity->m_nId, field);
        return nFound ? value : "<none>";
    }

    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_data;
    CMXDBEngine m_engine;
    short m_nTarget = 0, m_nTexts = 0;
    CMXEntity* m_pFirst = nullptr;
    CMXEntity* m_pSecond = nullptr;
};

TEST_F(AttributeBatchDialogTest, ControlsFollowTheSourceKind)
{
    CMXDBAttributeAutoInsertionDlg dialog(&m_engine, &m_data);
    dialog.OnInitDialog();
    // Pairs a source button with the controls it must leave enabled. The blanks box 1035 goes with
    // the define table and the user defined source, but not with Excel.
    const struct
    {
        int nRadio;
        bool bLayer, bTable, bBrowse, bBlanks;
    } cases[] = {
        {CMXDBAttributeAutoInsertionDlg::IDC_EXCEL, false, false, true, false},
        {CMXDBAttributeAutoInsertionDlg::IDC_DEFINE_TABLE, false, true, false, true},
        {CMXDBAttributeAutoInsertionDlg::IDC_USER_DEFINED, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nRadio);
        Click(&dialog, c.nRadio);
        EXPECT_EQ(MXFindControl(&dialog, 1137)->isEnabled(), c.bLayer);
        EXPECT_EQ(MXFindControl(&dialog, 1191)->isEnabled(), c.bLayer);
        EXPECT_EQ(MXFindControl(&dialog, 1034)->isEnabled(), c.bTable);
        EXPECT_EQ(MXFindControl(&dialog, 1144)->isEnabled(), c.bTable);
        EXPECT_EQ(MXFindControl(&dialog, 1143)->isEnabled(), c.bBrowse);
        EXPECT_EQ(MXFindControl(&dialog, 1035)->isEnabled(), c.bBlanks);
    }
    // isVisibleTo asks whether the control would show if the dialog did. The dialog is never shown
    // here, so isVisible would be false for every control and prove nothing.
    EXPECT_FALSE(MXFindControl(&dialog, 1543)->isVisibleTo(&dialog));
    EXPECT_FALSE(MXFindControl(&dialog, 1557)->isVisibleTo(&dialog));
}

TEST_F(AttributeBatchDialogTest, UserDefinedRunFillsTheFieldsOfTheChosenLayer)
{
    CMXDBAttributeAutoInsertionDlg dialog(&m_engine, &m_data);
    dialog.OnInitDialog();
    Click(&dialog, CMXDBAttributeAutoInsertionDlg::IDC_USER_DEFINED);
    auto* layers = MXFindControl<QComboBox>(&dialog, 1137);
    layers->setCurrentIndex(layers->findText("2111"));
    // Called directly, so the table name and the field rows below are filled whether or not the
    // index change has already run it.
    dialog.OnLayerChanged();
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1063)->text(), QString("A001"));
    auto* fields = MXFindControl<QTreeWidget>(&dialog, 1191);
    ASSERT_EQ(fields->topLevelItemCount(), 3);
    EXPECT_EQ(fields->topLevelItem(1)->text(1), QString("NONE"));
    // Column 1 holds the kind of rule and column 2 its argument: NAME takes the text found on
    // layer 2112, KIND a fixed string.
    fields->topLevelItem(1)->setText(1, "OTHER_TEXT");
    fields->topLevelItem(1)->setText(2, "2112");
    fields->topLevelItem(2)->setText(1, "FIXED");
    fields->topLevelItem(2)->setText(2, "water body");
    // With this box checked the blanks are taken out of what is written: "Han River" becomes
    // "HanRiver" and "water body" becomes "waterbody".
    MXFindControl<QCheckBox>(&dialog, 1035)->setChecked(true);
    Click(&dialog, 1142);
    EXPECT_EQ(Value(m_pFirst, "NAME"), "HanRiver");
    EXPECT_EQ(Value(m_pFirst, "KIND"), "waterbody");
    // No text lies in the second box, so its NAME is empty, yet its record exists because the
    // fixed KIND was written to it.
    EXPECT_EQ(Value(m_pSecond, "NAME"), "");
    EXPECT_EQ(Value(m_pSecond, "KIND"), "waterbody");
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_FALSE(std::filesystem::exists(Path("sheet.err")));
}

TEST_F(AttributeBatchDialogTest, DefineTableIsLoadedThroughTheFileDialogAndRun)
{
    const std::string table = Path("define.tbl");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the dialog reads it. The second row names a layer the data set lacks, to force a log line.
    std::ofstream(table, std::ios::binary) << "Attribute Define Table\r\nA001 2111 NAME FIXED river\r\n"
                                              "A001 9999 NAME FIXED x\r\n";
    CMXDBAttributeAutoInsertionDlg dialog(&m_engine, &m_data);
    dialog.OnInitDialog();
    Click(&dialog, CMXDBAttributeAutoInsertionDlg::IDC_DEFINE_TABLE);
    CMXScriptedFileChooser files;
    // The path must be queued before the click, because the browse button asks for it at once.
    files.PushPath(table);
    Click(&dialog, 1144);
    auto* rows = MXFindControl<QTreeWidget>(&dialog, 1034);
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    // Columns follow the words of the row: A001, 2111, NAME, FIXED, river, so the value is column
    // 4.
    EXPECT_EQ(rows->topLevelItem(0)->text(4), QString("river"));
    Click(&dialog, 1142);
    EXPECT_EQ(Value(m_pFirst, "NAME"), "river");
    std::ifstream log(Path("sheet.err"), std::ios::binary);
    std::string line;
    std::getline(log, line);
    // The log is read in binary and getline drops just the line feed, so the carriage return stays
    // in the expected text.
    EXPECT_EQ(line, "Layer not Found : 9999\r");
    // The unknown layer goes to the log and does not stop the run: the good row is applied and the
    // closing message still appears.
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"속성입력을 완료하였습니다!"});

    std::ofstream(table, std::ios::binary) << "Not a table\r\n";
    m_prompts.Clear();
    // Without the heading line the file is refused: no rows are taken, and a single warning is
    // shown.
    EXPECT_EQ(dialog.LoadDefineTable(table), 0);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].text, "올바른 Table File이 아닙니다!.");
    EXPECT_EQ(m_prompts.Shown()[0].caption, "Warning!!");
}

TEST_F(AttributeBatchDialogTest, ValueDialogChoosesTypeAndValue)
{
    CMXAttributeAutoInputValueDlg dialog(&m_data);
    dialog.OnInitDialog();
    auto* keywords = MXFindControl<QListWidget>(&dialog, 1214);
    ASSERT_EQ(keywords->count(), 9);
    EXPECT_EQ(keywords->item(6)->text(), QString("MX_WIDTH"));
    auto* road = MXFindControl<QLineEdit>(&dialog, 1343);
    EXPECT_FALSE(road->isEnabled());

    // Button 1211 chooses the SELF type. With no keyword picked yet, OK must refuse.
    Click(&dialog, 1211);
    dialog.OnOK();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Self 형태를 선택하시지 않았습니다."});
    keywords->setCurrentRow(6);
    // The road layer edit opens once MX_WIDTH, row 6, is the current keyword.
    EXPECT_TRUE(road->isEnabled());
    road->setText("NOROAD");
    dialog.OnOK();
    EXPECT_EQ(m_prompts.ShownTexts().back(), "입력하신 Road Layer가 존재하지 않습니다.!");
    // A refused OK leaves the result members as they were, still empty here.
    EXPECT_EQ(dialog.m_strInsertType, "");
    // The user layer is named ROAD, so the lookup ignores case, while the result keeps the name as
    // typed.
    road->setText("road");
    dialog.OnOK();
    EXPECT_EQ(dialog.m_strInsertType, "SELF");
    EXPECT_EQ(dialog.m_strInsertValue, "MX_WIDTH");
    EXPECT_EQ(dialog.m_strRoadUserLayer, "road");

    Click(&dialog, 1123);
    // Buttons 1123 and 1074 together give OTHER_SYMBOL, and the value is then the layer number
    // picked in the combo.
    Click(&dialog, 1074);
    auto* layers = MXFindControl<QComboBox>(&dialog, 1137);
    layers->setCurrentIndex(layers->findText("2112"));
    dialog.OnOK();
    EXPECT_EQ(dialog.m_strInsertType, "OTHER_SYMBOL");
    EXPECT_EQ(dialog.m_strInsertValue, "2112");

    Click(&dialog, 1184);
    MXFindControl<QLineEdit>(&dialog, 1192)->setText("fixed value");
    dialog.OnOK();
    EXPECT_EQ(dialog.m_strInsertType, "FIXED");
    // The blank is kept at this stage, unlike in the insertion run with its blanks box checked.
    EXPECT_EQ(dialog.m_strInsertValue, "fixed value");
}

TEST_F(AttributeBatchDialogTest, AutoOutputDialogListsFieldsAndEditsTheMapping)
{
    CMXSymbol* well = AddSymbolDefinition(m_data, "well");
    CMXAttributeAutoOutputDlg dialog;
    dialog.SetDataSet(&m_data, &m_engine, nullptr);
    auto* item = new CMXAttributeSymbolMapItem;
    item->m_strValue = "3";
    // The definition is called "well", so the name has to be matched without regard to case. The
    // item holds no symbol pointer of its own yet; it is added before Create so that it can be
    // resolved and listed.
    item->m_strSymbolName = "WELL";
    dialog.Map().Add(item);
    dialog.Create();
    EXPECT_EQ(dialog.Map().FindSymbol("3"), well);
    auto* layers = MXFindControl<QComboBox>(&dialog, 1137);
    EXPECT_EQ(layers->currentText(), QString("2111"));
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1063)->text(), QString("A001"));
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1195)->text(), QString());
    EXPECT_EQ(MXFindControl<QTreeWidget>(&dialog, 1191)->topLevelItemCount(), 3);
    layers->setCurrentIndex(layers->findText("2112"));
    dialog.OnSourceLayerChanged();
    // The second name follows the source layer: 2112 gives "2112_T", while 2111 left it empty.
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1195)->text(), QString("2112_T"));

    // Button 1075 works as a switch. The first press opens 1340 and locks the field list and 1029;
    // the second closes 1340 again.
    Click(&dialog, 1075);
    EXPECT_TRUE(MXFindControl(&dialog, 1340)->isEnabled());
    EXPECT_FALSE(MXFindControl(&dialog, 1191)->isEnabled());
    EXPECT_FALSE(MXFindControl(&dialog, 1029)->isEnabled());
    Click(&dialog, 1075);
    EXPECT_FALSE(MXFindControl(&dialog, 1340)->isEnabled());

    // No mapping row is selected yet, so the button asks for one instead of opening an editor.
    Click(&dialog, 1031);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"속성-심볼 Mapping item하나를 선택하여 주십시요."});
    auto* mappings = MXFindControl<QTreeWidget>(&dialog, 1008);
    ASSERT_EQ(mappings->topLevelItemCount(), 1);
    EXPECT_EQ(mappings->topLevelItem(0)->text(1), QString("well"));
    mappings->topLevelItem(0)->setSelected(true);
    // Answers are queued before the click that uses them. Cancel keeps the item and the row's
    // selection, so the next click can delete it without selecting again; after Ok both the map
    // and the list are empty.
    m_prompts.Push(MXPromptAnswer::Cancel);
    Click(&dialog, 1030);
    EXPECT_EQ(dialog.Map().GetCount(), 1);
    m_prompts.Push(MXPromptAnswer::Ok);
    Click(&dialog, 1030);
    EXPECT_EQ(dialog.Map().GetCount(), 0);
    EXPECT_EQ(mappings->topLevelItemCount(), 0);

    // Closing tells the owner and hides the dialog.
    bool bClosed = false;
    dialog.m_onClosed = [&] { bClosed = true; };
    dialog.show();
    Click(&dialog, MX_IDCANCEL);
    EXPECT_TRUE(bClosed);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AttributeBatchDialogTest, MappingDialogRefusesAMissingValue)
{
    AddSymbolDefinition(m_data, "well");
    CMXAttributeSymbolMapItem item;
    CMXAttributeSymbolMappingDlg dialog(CMXAttributeSymbolMappingDlg::MODE_ADD, &m_data.m_mxSymbolList, &item);
    dialog.OnInitDialog();
    // The value edit is still empty, so OK must refuse and fill nothing in.
    dialog.OnOK();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Mapping할 속성값을 입력하여 주십시요"});
    MXFindControl<QLineEdit>(&dialog, 1003)->setText("7");
    dialog.OnOK();
    EXPECT_EQ(item.m_strValue, "7");
    // No symbol was picked: the list's one definition is taken by default, and the item receives
    // its name and its pointer together.
    EXPECT_EQ(item.m_strSymbolName, "well");
    EXPECT_NE(item.m_pSymbol, nullptr);
}

} // namespace

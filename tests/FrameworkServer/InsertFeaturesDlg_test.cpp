/*
 * Drives the insert dialog through its widgets: a click on a control id runs the handler, scripted
 * file choosers and prompts stand in for the operator, and the lists, the rows in m_arrRow and the
 * shown texts are then compared. The fixture hands the dialog a map of two layers. A table file
 * has to be chosen first, since a layer moves to the class list by its entry in that table.
 */
#include "FrameworkServerTest.h"

#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "FrameworkData/ui/MXFWDInsertFeaturesDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

using namespace FrameworkServerTest;

namespace {

class InsertFeaturesDlgTest : public ::testing::Test
{
protected:
    InsertFeaturesDlgTest()
    {
        AddLayer(m_data, *AddGroup(m_data, "A001"), "A001");
        AddLayer(m_data, *AddGroup(m_data, "Z999"), "Z999");
        m_dialog.SetDataSet(&m_data);
        m_dialog.OnInitDialog();
    }

    QTreeWidget* List(int id) { return MXFindControl<QTreeWidget>(&m_dialog, id); }
    void Click(int id) { MXFindControl<QPushButton>(&m_dialog, id)->click(); }
    void SelectRows(int id, std::initializer_list<int> rows)
    {
        List(id)->clearSelection();
        for (const int row : rows)
            List(id)->topLevelItem(row)->setSelected(true);
    }

    // Destruction runs in reverse order, so the dialog goes before the map it was given a pointer
    // to, and both scripts are in place before the dialog is built.
    CMXScriptedPrompts m_prompts;
    CMXScriptedFileChooser m_files;
    CMXVectorEngine m_data;
    CMXFWDInsertFeaturesDlg m_dialog;
};

TEST_F(InsertFeaturesDlgTest, LayersMoveToTheClassListOnlyWithAnEntryAndOnce)
{
    const std::string table =
        (std::filesystem::temp_directory_path() / ("kartovia_insert_" + std::to_string(::getpid()) + ".tbl")).string();
    // The stream is a temporary that closes at the end of this statement, so the table is complete
    // on disk when the click reads it.
    std::ofstream(table, std::ios::binary) << MX_FWD_INSERT_TABLE_HEADER << "\nheadings\n[A001] ROADS 도로경계\n";
    m_files.PushPath("/nonexistent/table.tbl");
    Click(1542);
    m_files.PushPath(table);
    Click(1542);
    std::filesystem::remove(table);
    EXPECT_EQ(MXFindControl<QLineEdit>(&m_dialog, 1016)->text().toStdString(), table);

    ASSERT_EQ(List(1008)->topLevelItemCount(), 2);
    // A001 has an entry and moves; Z999 has none and gives the second message. Taking row 0 again
    // gives the third, for the duplicate.
    SelectRows(1008, {0, 1});
    Click(1141);
    SelectRows(1008, {0});
    Click(1141);
    Click(1030); // nothing selected in the class list
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"올바른 기본지리정보 분류 테이블 파일이 아닙니다.",
                                        "Framework DBMS에 Insert될 Layer가 아닙니다.",
                                        "선택 리스트에 Layer가 존재합니다.", "제거할 Layer를 선택하여 주십시오."}));
    ASSERT_EQ(List(1009)->topLevelItemCount(), 1);
    EXPECT_EQ(List(1009)->topLevelItem(0)->text(0).toStdString(), "ROADS");
    EXPECT_EQ(List(1009)->topLevelItem(0)->text(1).toStdString(), "A001");
    SelectRows(1009, {0});
    Click(1030);
    EXPECT_EQ(List(1009)->topLevelItemCount(), 0);
    EXPECT_TRUE(m_dialog.m_arrRow.empty());
}

TEST_F(InsertFeaturesDlgTest, RasterFilesAreImagesOnlyByTifOrTIF)
{
    m_files.PushPaths({"/x/a.tif", "/x/b.TIF", "/x/c.Tif", "/x/d.dem"});
    Click(1029);
    ASSERT_EQ(m_dialog.m_arrRow.size(), 4u);
    // The extension is compared as spelled: .tif and .TIF give images, while .Tif falls to
    // elevation together with .dem.
    const MXFWDInsertRowKind kinds[] = {MXFWDInsertRowKind::Image, MXFWDInsertRowKind::Image,
                                        MXFWDInsertRowKind::Elevation, MXFWDInsertRowKind::Elevation};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_dialog.m_arrRow[i].kind, kinds[i]) << i;
    EXPECT_EQ(List(1009)->topLevelItem(2)->text(0).toStdString(), "지형(DEM)");

    m_files.PushPaths({"/maps/1.zrm", "/maps/2.zrm"});
    Click(1200);
    Click(1048); // nothing selected
    SelectRows(1562, {0});
    // Pushed after the click on an empty selection, so the answer is there for the removal that
    // has a row. The message of the empty click is therefore the first one shown.
    m_prompts.Push(MXPromptAnswer::Ok);
    Click(1048);
    ASSERT_EQ(List(1562)->topLevelItemCount(), 1);
    EXPECT_EQ(List(1562)->topLevelItem(0)->text(0).toStdString(), "/maps/2.zrm");
    EXPECT_EQ(m_prompts.ShownTexts().front(), " 선택된 행이 없습니다.");
}

TEST_F(InsertFeaturesDlgTest, ALayerDifferingInCaseFromAnotherLayersEntryIsNotAddedAndTheOperatorIsTold)
{
    AddLayer(m_data, *AddGroup(m_data, "aXb1"), "aXb1");
    AddLayer(m_data, *AddGroup(m_data, "axb1"), "axb1");
    m_dialog.SetDataSet(&m_data);
    m_dialog.OnInitDialog();
    const std::string table =
        (std::filesystem::temp_directory_path() / ("kartovia_insert_case_" + std::to_string(::getpid()) + ".tbl"))
            .string();
    std::ofstream(table, std::ios::binary) << MX_FWD_INSERT_TABLE_HEADER << "\nheadings\n[aXb1] ROADS aXb\n";
    m_files.PushPath(table);
    Click(1542);
    std::filesystem::remove(table);
    // Two layers from the fixture and two added here. A second OnInitDialog that appended to the
    // list would give 6 rows, and rows 2 and 3 would be other layers.
    ASSERT_EQ(List(1008)->topLevelItemCount(), 4);
    SelectRows(1008, {2, 3});
    Click(1141);
    // aXb1 is added; axb1 is not given aXb1's entry, and the operator hears why.
    ASSERT_EQ(List(1009)->topLevelItemCount(), 1);
    EXPECT_EQ(List(1009)->topLevelItem(0)->text(1).toStdString(), "aXb1");
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("Layer 'axb1'"), std::string::npos) << m_prompts.ShownTexts()[0];
    EXPECT_NE(m_prompts.ShownTexts()[0].find("대소문자만 다른 항목(aXb1)"), std::string::npos)
        << m_prompts.ShownTexts()[0];
}

} // namespace

// The references dialog driven through its list and buttons: adding map files as
// references, switching them on and off, making one active and removing them with the
// three answers to the save question.
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "../Vector/SeedFileTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Dialog/MXReferenceDlg.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

namespace {

using Message = std::tuple<int, std::uintptr_t, std::intptr_t>;

class ReferenceDlg : public CTempFolderTest
{
protected:
    ReferenceDlg() : CTempFolderTest("kv_refdlg_") {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_set.m_pUndoManager = &m_undo;
        m_undo.m_pMapFileSet = &m_set;
        m_set.Add(MakeMap("active.kvs", 0, 0, 100, 50, false));
        m_set.m_nActiveId = m_set.GetAt(0)->m_nDataSetId;
        m_set.GetActive()->m_mxPriorityList.m_mxViewWindow = CMXMBR(10, 10, 20, 20);
        m_set.GetActive()->m_bModified = 0;
        m_dialog.SetMapFileSet(&m_set);
        m_dialog.SetDBEngineArray(&m_engines);
        m_dialog.m_fnSend = [this](int id, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
            m_sent.emplace_back(id, w, l);
            return 1;
        };
        m_dialog.FillList();
    }
    void TearDown() override
    {
        for (int i = 0; i < m_engines.GetSize(); ++i)
            delete m_engines.GetAt(i);
        m_set.RemoveAll();
        m_undo.m_pMapFileSet = nullptr;
        CTempFolderTest::TearDown();
    }

    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // A data set with one point at each corner of the rectangle; with bWrite also
    // written to its file (and not kept).
    CMXVectorEngine* MakeMap(const char* name, double x1, double y1, double x2, double y2, bool bWrite)
    {
        auto* dataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*dataSet, "g");
        const short nLayer = AddLayer(*dataSet, *group, "l")->m_nLayerId;
        dataSet->AddEntity(MakePoint(nLayer, x1, y1));
        dataSet->AddEntity(MakePoint(nLayer, x2, y2));
        dataSet->m_pszFilePath = Path(name);
        if (!bWrite)
            return dataSet;
        EXPECT_TRUE(WriteSeedFileAt(*dataSet, Path(name)));
        delete dataSet;
        return nullptr;
    }
    QTreeWidget& List() { return *MXFindControl<QTreeWidget>(&m_dialog, CMXReferenceDlg::IDC_LIST); }
    void Click(int id) { MXFindControl<QPushButton>(&m_dialog, id)->click(); }
    void Select(std::initializer_list<int> rows)
    {
        List().clearSelection();
        for (int row : rows)
            List().topLevelItem(row)->setSelected(true);
    }
    std::vector<std::string> Column(int nColumn)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < List().topLevelItemCount(); ++i)
            texts.push_back(List().topLevelItem(i)->text(nColumn).toStdString());
        return texts;
    }
    bool Sent(int id) const
    {
        return std::any_of(m_sent.begin(), m_sent.end(), [id](const Message& m) { return std::get<0>(m) == id; });
    }
    // Two references beside the active data set.
    void AddTwoReferences()
    {
        MakeMap("r1.kvs", 200, 200, 300, 300, true);
        MakeMap("r2.kvs", -50, -50, 0, 0, true);
        m_dialog.AddFiles({Path("r1.kvs"), Path("r2.kvs")});
        ASSERT_EQ(m_set.GetCount(), 3);
        m_sent.clear();
    }

    CMXScriptedPrompts m_prompts;
    CMXUndoManager m_undo;
    CMXMapFileSet m_set;
    CMXDBEngineArray m_engines;
    CMXReferenceDlg m_dialog;
    std::vector<Message> m_sent;
};

TEST_F(ReferenceDlg, AddLoadsNewFilesAsReferencesOnce)
{
    MakeMap("r1.kvs", 200, 200, 300, 300, true);
    CMXScriptedFileChooser chooser;
    chooser.PushPaths({Path("r1.kvs"), Path("R1.KVS"), Path("active.kvs")});
    Click(CMXReferenceDlg::IDC_ADD);
    ASSERT_EQ(chooser.Asked().size(), 1u);
    EXPECT_EQ(chooser.Asked()[0].defaultExtension, "zrm");
    EXPECT_TRUE(chooser.Asked()[0].flags & MX_OFN_ALLOWMULTISELECT);
    // Seed files are offered with the maps, and on their own.
    const QStringList filters = chooser.Asked()[0].nameFilters;
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(MXFilterExtensions(filters[0]), (QStringList{"zrm", "dxf", "shp", "kvs"}));
    EXPECT_TRUE(filters.contains(QStringLiteral("Seed Files (*.kvs)"))) << filters.join(';').toStdString();

    // The other letter case and the active file are there already.
    ASSERT_EQ(m_set.GetCount(), 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{Path("active.kvs"), Path("r1.kvs")}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Active", "Reference"}));
    CMXVectorEngine* reference = m_dialog.DataSetOfRow(1);
    EXPECT_EQ(reference->GetEntityCount(), 2);
    EXPECT_EQ(reference->m_mxPriorityList.m_mxViewWindow.m_vtMin.x, 10);
    EXPECT_EQ(m_set.m_mxUnionMBR.m_vtMax.x, 300);
    EXPECT_TRUE(Sent(UWM_MX_REFRESH_FILE_SET));
    // The active seed map names its references: a reference added is an edit of it.
    EXPECT_EQ(m_set.GetActive()->m_bModified, 1);

    // Only adding: closing sends no refresh.
    m_sent.clear();
    m_dialog.reject();
    EXPECT_TRUE(m_sent.empty());
    EXPECT_FALSE(m_dialog.isVisible());
}

// A damaged seed file added as a reference is refused: the operator hears what is wrong
// with it and where, as an opening of the same file says it, and it leaves no row and no
// data set behind (an empty one, made active and saved, would be written over the file).
TEST_F(ReferenceDlg, ADamagedSeedFileAddedIsNamedWithItsFaultAndPlaceAndLeavesNoRow)
{
    WriteFile(Path("damaged.kvs"), "Mirox v2.");
    std::string opened;
    {
        CMXScriptedPrompts prompts;
        CMXMapFileSet set;
        EXPECT_EQ(set.OpenFile(Path("damaged.kvs"), nullptr, true), 0);
        ASSERT_EQ(prompts.ShownTexts().size(), 1u);
        opened = prompts.ShownTexts()[0];
    }
    EXPECT_NE(opened.find("(오프셋 0바이트)"), std::string::npos) << opened;
    m_dialog.AddFiles({Path("damaged.kvs")});
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{opened + "\n참조 파일로 추가하지 않았습니다."});
    EXPECT_EQ(m_set.GetCount(), 1);
    EXPECT_EQ(Column(0), std::vector<std::string>{Path("active.kvs")});
    EXPECT_TRUE(m_engines.GetSize() == 0);
}

TEST_F(ReferenceDlg, LongPathsKeepTheirFileNamesAndShowWholeAsTooltips)
{
    // The description holds the attribute file bound to the map, a path as long as any.
    const std::string description =
        "/maps/attributes/for/every/sheet/of/the/national/series/kept/here/on/the/server/건물_속성.mdb";
    m_set.GetActive()->m_pszDescription = description;
    m_dialog.FillList();
    QTreeWidgetItem* row = List().topLevelItem(0);
    ASSERT_NE(row, nullptr);
    const QFontMetrics metrics(List().font());
    for (int nColumn : {0, 1}) {
        SCOPED_TRACE(nColumn);
        const QString text = row->text(nColumn);
        const QString name = QString::fromStdString(std::filesystem::path(text.toStdString()).filename().string());
        EXPECT_EQ(row->toolTip(nColumn), text);
        // What a column narrower than the path shows still ends in the file name.
        const QString shown = metrics.elidedText(text, List().textElideMode(), metrics.horizontalAdvance(text) / 2);
        EXPECT_TRUE(shown.endsWith(name)) << shown.toStdString();
    }
    EXPECT_EQ(row->text(1).toStdString(), description);
}

TEST_F(ReferenceDlg, UncheckingHidesTheDataSetAtOnce)
{
    AddTwoReferences();
    List().topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    CMXVectorEngine* hidden = m_dialog.DataSetOfRow(2);
    EXPECT_EQ(hidden->m_bVisible, 0);
    EXPECT_EQ(m_sent, (std::vector<Message>{{UWM_MX_REDRAW_VIEW, 1, 0}}));
    EXPECT_EQ(m_set.GetCount(), 3);
}

TEST_F(ReferenceDlg, SetActiveWantsExactlyOneRow)
{
    AddTwoReferences();
    const short nActive = m_set.m_nActiveId;
    Click(CMXReferenceDlg::IDC_SET_ACTIVE);
    Select({1, 2});
    Click(CMXReferenceDlg::IDC_SET_ACTIVE);
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"선택된 파일이 없습니다.", "Active File로 지정할 1개만 선택해주십시오."}));
    EXPECT_EQ(m_set.m_nActiveId, nActive);
    EXPECT_TRUE(m_sent.empty());

    Select({1});
    CMXVectorEngine* chosen = m_dialog.DataSetOfRow(1);
    Click(CMXReferenceDlg::IDC_SET_ACTIVE);
    EXPECT_EQ(m_set.m_nActiveId, chosen->m_nDataSetId);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Reference", "Active", "Reference"}));
    EXPECT_TRUE(Sent(UWM_MX_DATA_SET_ACTIVATED));
    EXPECT_EQ(std::get<1>(m_sent.front()), reinterpret_cast<std::uintptr_t>(chosen));
    // The window: the extent widened by a fiftieth on every side.
    const CMXMBR& window = chosen->m_mxPriorityList.m_mxViewWindow;
    EXPECT_DOUBLE_EQ(window.m_vtMin.x, 198);
    EXPECT_DOUBLE_EQ(window.m_vtMax.y, 302);
    EXPECT_TRUE(m_dialog.m_bChanged);
    m_sent.clear();
    m_dialog.reject();
    EXPECT_TRUE(Sent(UWM_MX_REFRESH_FILE_SET));
    EXPECT_FALSE(m_dialog.m_bChanged);
}

TEST_F(ReferenceDlg, RemoveStopsAtTheActiveDataSetAndRefillsTheList)
{
    AddTwoReferences();
    Click(CMXReferenceDlg::IDC_REMOVE);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"선택된 파일이 없습니다."}));
    m_prompts.Clear();

    // Rows are taken in list order: an active first row stops at once.
    Select({0, 1, 2});
    Click(CMXReferenceDlg::IDC_REMOVE);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"Active 파일은 닫을 수 없습니다"}));
    EXPECT_EQ(m_set.GetCount(), 3);
    m_prompts.Clear();

    // The active data set in the second row: the first row's goes, then the removal stops.
    m_set.m_nActiveId = m_dialog.DataSetOfRow(1)->m_nDataSetId;
    m_dialog.DataSetOfRow(0)->m_bModified = 0;
    m_dialog.FillList();
    m_sent.clear();
    Select({0, 1, 2});
    Click(CMXReferenceDlg::IDC_REMOVE);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"Active 파일은 닫을 수 없습니다"}));
    EXPECT_EQ(m_set.GetCount(), 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{Path("r1.kvs"), Path("r2.kvs")}));
    // The entity-information pane is not emptied by the dialog: it lets go of the leaving
    // data set's entities itself and keeps the rest.
    EXPECT_FALSE(Sent(UWM_MX_RESET_ENTITY_INFO));
    EXPECT_TRUE(Sent(UWM_MX_REFRESH_FILE_SET));
    EXPECT_EQ(m_set.GetActive()->m_bModified, 1);
}

TEST_F(ReferenceDlg, AReferenceLoadedAndRemovedUntouchedAsksNothingAndKeepsItsFile)
{
    // A ZRM map with its attribute file, and a seed file.
    std::ofstream(Path("ref.zrm"), std::ios::binary)
        << "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"ROAD\"\r\n$END\r\n<HEADER>\r\n"
           "$GEOMETRIC_METADATA\r\nMASK(POINT)\r\nDIM(2)\r\n$END\r\n<END>\r\n<DATA>\r\n$RECORD 4\r\nPOINT\r\n"
           "1.0 2.0\r\n<END>\r\n<LAYER_END>\r\n";
    std::ofstream(Path("ref.zra"), std::ios::binary)
        << "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"ROAD\"\r\n$END\r\n<HEADER>\r\n"
           "$VERSION\r\n1\r\n$END\r\n$ASPATIAL_FIELD_DEF\r\nATTRIB(\"NAME\",STRING, 10, 0, TRUE)\r\n$END\r\n"
           "<END>\r\n<DATA>\r\n$RECORD 4\r\n\"main\"\r\n<END>\r\n<LAYER_END>\r\n";
    MakeMap("ref.kvs", 200, 200, 300, 300, true);
    for (const char* name : {"ref.zrm", "ref.kvs"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> before;
        for (const char* file : {"ref.zrm", "ref.zra", "ref.kvs"})
            before.push_back(ReadFile(Path(file)));
        m_dialog.AddFiles({Path(name)});
        ASSERT_EQ(m_set.GetCount(), 2);
        CMXVectorEngine* reference = m_dialog.DataSetOfRow(1);
        EXPECT_EQ(reference->GetEntityCount(), std::string(name) == "ref.zrm" ? 1 : 2);
        EXPECT_EQ(reference->m_bModified, 0) << "loading changes nothing";

        m_prompts.Clear();
        Select({1});
        Click(CMXReferenceDlg::IDC_REMOVE);
        EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
        EXPECT_EQ(m_set.GetCount(), 1);
        std::vector<std::string> after;
        for (const char* file : {"ref.zrm", "ref.zra", "ref.kvs"})
            after.push_back(ReadFile(Path(file)));
        EXPECT_EQ(after, before);
        // Removing a reference still marks the active map, whose reference list it changes.
        EXPECT_EQ(m_set.GetActive()->m_bModified, 1);
        m_set.GetActive()->m_bModified = 0;
    }
}

TEST_F(ReferenceDlg, RemovingAChangedReferenceAsksToSaveIt)
{
    AddTwoReferences();
    const std::string before = ReadFile(Path("r1.kvs"));
    const struct
    {
        MXPromptAnswer answer;
        int nCountAfter;
        bool bSaved;
    } cases[] = {
        {MXPromptAnswer::Cancel, 3, false},
        {MXPromptAnswer::No, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        m_prompts.Clear();
        Select({1});
        CMXVectorEngine* reference = m_dialog.DataSetOfRow(1);
        reference->AddEntity(MakePoint(0, 250, 250));
        m_prompts.Push(c.answer);
        Click(CMXReferenceDlg::IDC_REMOVE);
        EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{Path("r1.kvs") + "를 저장하시겠습니까?"}));
        EXPECT_EQ(m_set.GetCount(), c.nCountAfter);
        EXPECT_EQ(ReadFile(Path("r1.kvs")), before);
        EXPECT_EQ(List().topLevelItemCount(), c.nCountAfter);
    }
    // Yes: the changed reference is written, then closed.
    m_prompts.Clear();
    Select({1});
    CMXVectorEngine* reference = m_dialog.DataSetOfRow(1);
    ASSERT_EQ(reference->m_pszFilePath, Path("r2.kvs"));
    reference->AddEntity(MakePoint(0, 7, 7));
    m_prompts.Push(MXPromptAnswer::Yes);
    Click(CMXReferenceDlg::IDC_REMOVE);
    EXPECT_EQ(m_set.GetCount(), 1);
    CMXVectorEngine reread;
    CMXRecordReader reader;
    ASSERT_EQ(reader.Open(Path("r2.kvs")), MX_RESULT_SUCCESS);
    ASSERT_EQ(reread.ReadSeed(reader), MX_RESULT_SUCCESS);
    EXPECT_EQ(reread.GetEntityCount(), 3);
}

} // namespace

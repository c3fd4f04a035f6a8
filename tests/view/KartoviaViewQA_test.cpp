// The Q/A result navigator as the operator drives it over a checked map in the view: the
// error layers listed, each error tied to its entity at fault through the error file
// beside the map, the view moved onto the chosen error, refreshes that add nothing twice,
// and the deletion of an entity with undo.
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "../Vector/PickTestSupport.h"

#include "Control/MXDialogUtil.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "QA/QARecords.h"
#include "QA/ui/QAErrorNavigatorDlg.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NavigatorHost : public IMXViewHost
{
public:
    QWidget* ModelessDialog(int nResourceId) override
    {
        return nResourceId == CQAErrorNavigatorDlg::IDD ? m_pNavigator : nullptr;
    }
    CQAErrorNavigatorDlg* m_pNavigator = nullptr;
};

// A checked map: two lines at fault on layer "A001", each marked by the check run on its
// error layer, and the error file beside the map, written without a title and with an
// error name longer than its column.
class ViewQANavigator : public CTempFolderTest
{
protected:
    ViewQANavigator() : CTempFolderTest("kartovia_QANavigator_"), m_view(&m_doc, &m_host) {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        MXAppSettings().m_bFrameworkConnected = false;
        m_navigator =
            std::make_unique<CQAErrorNavigatorDlg>([this](int id, std::uintptr_t wParam, std::intptr_t lParam) {
                return m_view.HandleUserMessage(id, wParam, lParam);
            });
        m_host.m_pNavigator = m_navigator.get();

        m_pDataSet = new CMXVectorEngine;
        // Upper-case letters in the folder and the name: the error file is found as written.
        m_pDataSet->m_pszFilePath = (m_dir / "Sheet.ZRM").string();
        CMXSystemLayer* layer = AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "road"), "A001");
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 2000, 1000);
        m_pFirst = AddLineThrough(*m_pDataSet, {{100, 100, 0}, {140, 100, 0}}, layer->m_nLayerId);
        m_pSecond = AddLineThrough(*m_pDataSet, {{900, 500, 0}, {900, 560, 0}}, layer->m_nLayerId);

        CQAErrorList errors;
        for (const auto& [entity, at] :
             {std::pair{m_pFirst, CMXVertex(140, 100, 0)}, std::pair{m_pSecond, CMXVertex(900, 560, 0)}}) {
            auto record = std::make_unique<CQAErrorRecord>();
            record->m_nCode = QA_ERR_OVER_SHOOT;
            record->m_nEntityId = entity->m_nId;
            record->m_strText = "A001";
            record->m_vtPosition = at;
            errors.Add(std::move(record));
        }
        ASSERT_EQ(QAMakeErrorMarks(*m_pDataSet, errors, QAErrorMarkShape::Circle), 1);
        m_nMarks[0] = errors.GetAt(0)->m_nCircleId;
        m_nMarks[1] = errors.GetAt(1)->m_nCircleId;
        const std::string text = QAErrorFileText("", errors, [](short) { return std::string(24, 'E'); });
        ASSERT_TRUE(QAWriteErrorFile(QAErrorFilePath(m_pDataSet->m_pszFilePath), text));

        m_view.resize(400, 200);
        m_view.OnInitialUpdate();
    }
    void TearDown() override
    {
        m_view.EndCurrentTool();
        CTempFolderTest::TearDown();
    }

    CMXVertex WindowCentre() const { return m_pDataSet->m_mxPriorityList.m_mxViewWindow.GetCentre(); }
    QString TypedId() const { return MXFindControl<QLineEdit>(m_navigator.get(), 1297)->text(); }
    QString IdCaption() const { return MXFindControl<QGroupBox>(m_navigator.get(), 1531)->title(); }
    void Click(int nId) { MXFindControl<QPushButton>(m_navigator.get(), nId)->click(); }
    int Count(const char* pszName) const
    {
        int n = 0;
        for (const CMXUserLayer* group : m_pDataSet->m_mxUserLayerList) {
            n += group->m_pszName == pszName;
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                n += layer->m_pszName == pszName;
        }
        return n;
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    NavigatorHost m_host;
    CKartoviaView m_view;
    std::unique_ptr<CQAErrorNavigatorDlg> m_navigator;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXEntity* m_pFirst = nullptr;
    CMXEntity* m_pSecond = nullptr;
    int m_nMarks[2] = {};
};

TEST_F(ViewQANavigator, StepsThroughTheErrorsWithTheViewOnEachAndTheEntityAtFaultNamed)
{
    m_pDataSet->m_bModified = 0;
    m_view.OnCommand(33045);
    EXPECT_TRUE(m_navigator->isVisible());
    EXPECT_TRUE(m_prompts.Shown().empty()) << m_prompts.ShownTexts().front();
    EXPECT_FALSE(m_pDataSet->m_bModified) << "opening the navigator changes nothing";
    // The errors come to the view's centre; the navigator keeps clear of it.
    EXPECT_FALSE(m_navigator->frameGeometry().contains(m_view.mapToGlobal(m_view.rect().center())));
    ASSERT_EQ(m_navigator->IdPairs().size(), 2u);
    EXPECT_EQ(m_navigator->IdPairs()[0].nCircleId, m_nMarks[0]);
    EXPECT_EQ(m_navigator->IdPairs()[0].nEntityId, m_pFirst->m_nId);

    // Only the layers of the error group are listed; the first error is shown.
    const QComboBox* layers = MXFindControl<QComboBox>(m_navigator.get(), 1294);
    ASSERT_EQ(layers->count(), 1);
    const CMXEntity* mark = m_pDataSet->FindEntityById(m_nMarks[0]);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(layers->itemText(0).toStdString(), mark->m_pSystemLayer->m_pszName);
    EXPECT_EQ(m_navigator->CurrentEntity(), mark);
    EXPECT_EQ(TypedId(), QString::number(m_pFirst->m_nId));
    EXPECT_EQ(IdCaption(), "Entity ID");
    EXPECT_NEAR(WindowCentre().x, 140.0, 1e-9);
    EXPECT_NEAR(WindowCentre().y, 100.0, 1e-9);
    EXPECT_FALSE(MXFindControl<QPushButton>(m_navigator.get(), 1031)->isEnabled());

    Click(1033);
    EXPECT_EQ(m_navigator->CurrentIndex(), 1);
    EXPECT_EQ(TypedId(), QString::number(m_pSecond->m_nId));
    EXPECT_NEAR(WindowCentre().x, 900.0, 1e-9);
    EXPECT_NEAR(WindowCentre().y, 560.0, 1e-9);
    // Past the last error the last stays.
    m_navigator->OnNext();
    EXPECT_EQ(m_navigator->CurrentIndex(), 1);

    // Any id can be looked up; an unknown one is told.
    MXFindControl<QLineEdit>(m_navigator.get(), 1297)->setText(QString::number(m_pFirst->m_nId));
    Click(1298);
    EXPECT_EQ(m_navigator->CurrentEntity(), m_pFirst);
    EXPECT_NEAR(WindowCentre().x, 120.0, 1e-9);
    MXFindControl<QLineEdit>(m_navigator.get(), 1297)->setText("999999");
    Click(1298);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"검색하고자 하는 개체가 존재하지 않습니다.!"});
    EXPECT_EQ(m_navigator->CurrentEntity(), nullptr);
}

TEST_F(ViewQANavigator, RefreshesReuseTheirLayerAndCirclesAndDeletionIsUndoable)
{
    for (int nRefresh = 0; nRefresh < 3; ++nRefresh)
        m_view.OnCommand(33045);
    EXPECT_EQ(Count(QA_ERROR_GROUP_NAME), 2) << "one group and one layer of that name";
    const CMXSystemLayer* links =
        m_pDataSet->FindUserLayerByName(QA_ERROR_GROUP_NAME)->FindSystemLayerByName("QA_Error");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->m_mxEntityList.GetCount(), 2);

    // The current error's mark is deleted through the view, with undo.
    m_navigator->OnFirst();
    CMXEntity* mark = m_navigator->CurrentEntity();
    ASSERT_NE(mark, nullptr);
    const std::size_t nUndo = m_doc.GetUndoManager().GetUndoList().size();
    Click(1034);
    EXPECT_EQ(m_pDataSet->FindEntityById(m_nMarks[0]), nullptr);
    EXPECT_EQ(m_navigator->CurrentEntity(), nullptr);
    ASSERT_EQ(m_doc.GetUndoManager().GetUndoList().size(), nUndo + 1);
    EXPECT_EQ(m_doc.GetUndoManager().GetUndoList().back()->m_nKind, MX_UNDO_DELETED);
    // Nothing current: nothing to delete.
    Click(1034);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"삭제하고자 하는 개체가 존재하지 않습니다.!"});
}

TEST_F(ViewQANavigator, WithoutTheErrorFileTheMarksAreStillListedUnderTheirOwnIds)
{
    std::filesystem::remove(QAErrorFilePath(m_pDataSet->m_pszFilePath));
    m_view.OnCommand(33045);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(
        m_prompts.ShownTexts()[0].rfind("Q/A Error layer는 존재하나, err 파일을 찾을수 없어 연동에 실패하였습니다.", 0),
        0u);
    EXPECT_TRUE(m_navigator->IdPairs().empty());
    EXPECT_EQ(TypedId(), QString::number(m_nMarks[0]));
    EXPECT_EQ(IdCaption(), "Err Circle ID");
}

// An error found on a neighbouring sheet names no entity of this map (id -1), and a file
// written before that, whose line names an entity of this map away from the mark (the
// neighbour's id), is not believed: the mark shows under its own id and no entity of the
// same id is circled or named.
TEST_F(ViewQANavigator, MarksOfNeighbourErrorsNeverNameAnEntityOfTheSameId)
{
    for (const int nNamed : {-1, m_pFirst->m_nId}) {
        CQAErrorList errors;
        for (const auto& [nMark, nEntity] : {std::pair{m_nMarks[0], m_pFirst->m_nId}, std::pair{m_nMarks[1], nNamed}}) {
            auto record = std::make_unique<CQAErrorRecord>();
            record->m_nCode = QA_ERR_EDGE_MATCH_MISS;
            record->m_nCircleId = nMark;
            record->m_nEntityId = nEntity;
            errors.Add(std::move(record));
        }
        ASSERT_TRUE(QAWriteErrorFile(QAErrorFilePath(m_pDataSet->m_pszFilePath),
                                     QAErrorFileText("", errors, &QAGetErrorTypeName)));
        m_view.OnCommand(33045);
        ASSERT_EQ(m_navigator->IdPairs().size(), 1u) << nNamed;
        EXPECT_EQ(m_navigator->IdPairs()[0].nEntityId, m_pFirst->m_nId);
        Click(1033);
        EXPECT_EQ(m_navigator->CurrentEntity(), m_pDataSet->FindEntityById(m_nMarks[1]));
        EXPECT_EQ(TypedId(), QString::number(m_nMarks[1])) << nNamed;
        EXPECT_EQ(IdCaption(), "Err Circle ID");
        const CMXSystemLayer* links =
            m_pDataSet->FindUserLayerByName(QA_ERROR_GROUP_NAME)->FindSystemLayerByName("QA_Error");
        ASSERT_NE(links, nullptr);
        EXPECT_EQ(links->m_mxEntityList.GetCount(), 1) << "only the first line is circled";
    }
}

} // namespace

TEST_F(ViewQANavigator, TheErrorLayerListFollowsLayerChangesAndAStepWithoutItsLayerSaysWhy)
{
    m_view.OnCommand(33045);
    // The layers of the groups whose name holds "QA", as the map has them now.
    auto errorLayers = [this] {
        int n = 0;
        for (const CMXUserLayer* group : m_pDataSet->m_mxUserLayerList)
            if (group->m_pszName.find("QA") != std::string::npos)
                n += group->m_mxSystemLayerList.GetCount();
        return n;
    };
    const QComboBox* layers = MXFindControl<QComboBox>(m_navigator.get(), 1294);
    CMXSystemLayer* current = m_navigator->CurrentLayer();
    ASSERT_NE(current, nullptr);
    // A layer added to the error group is listed when the frame has the layer lists
    // refilled, as it does after every change of layers; the layer navigated stays.
    AddLayer(*m_pDataSet, *current->m_pUserLayer, "QA_NEW");
    m_navigator->RefillLayerLists(&m_pDataSet->m_mxUserLayerList);
    EXPECT_EQ(layers->count(), errorLayers());
    EXPECT_NE(layers->findText("QA_NEW"), -1);
    EXPECT_EQ(m_navigator->CurrentLayer(), current);
    EXPECT_EQ(m_navigator->CurrentIndex(), 0);

    // The layer navigated deleted without a word to the dialog: the next step says so and
    // the list follows the map.
    const std::string name = current->m_pszName;
    current->m_mxEntityList.DeleteAllEntities();
    ASSERT_EQ(m_pDataSet->DeleteSystemLayer(current), MX_RESULT_SUCCESS);
    m_prompts.Clear();
    Click(1033);
    EXPECT_EQ(
        m_prompts.ShownTexts(),
        std::vector<std::string>{"[" + name + "] 오류 레이어가 지도에 없습니다. 오류 레이어 목록을 다시 읽습니다."});
    EXPECT_EQ(layers->count(), errorLayers());
    EXPECT_EQ(layers->findText(QString::fromStdString(name)), -1);
}

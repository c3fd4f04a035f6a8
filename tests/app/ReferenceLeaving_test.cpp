// A reference map removed from the References dialog takes with it everything drawn
// from it (the elevation model built from its heights, the entity shown in the
// entity-information pane) and nothing that belongs to the map that stays.
#include "CommandWindowLines.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Dialog/MXReferenceDlg.h"
#include "ImageEngine/SDM.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Xtreme/XTPEntityInfoDlg.h"
#include "app/MXFrameLayout.h"
#include "view/KartoviaView.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <string>

namespace {

class ReferenceLeaving : public ProgramTest
{
protected:
    // The map and a reference map of the same drawing, the reference listed in the
    // References dialog.
    void OpenWithReference()
    {
        // A program of a case before has ended and let its files go.
        Stop();
        ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "main.kvs")}));
        ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "ref.kvs")}));
        ASSERT_NE(Start({Path("main.kvs")}), nullptr);
        m_pFrame->show();
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("ref.kvs"));
        ReferenceButton(CMXReferenceDlg::IDC_ADD);
        ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
    }
    CMXReferenceDlg* References()
    {
        auto* dialog = dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
        if (!dialog || !dialog->isVisible())
            Choose(32970);
        return dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
    }
    void ReferenceButton(int nButton)
    {
        MXFindControl<QPushButton>(References(), nButton)->click();
        QCoreApplication::processEvents();
    }
    void SelectInReferences(const std::string& file)
    {
        auto* list = MXFindControl<QTreeWidget>(References(), CMXReferenceDlg::IDC_LIST);
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == Path(file))
                list->topLevelItem(i)->setSelected(true);
    }
    void SetActive(const std::string& file)
    {
        SelectInReferences(file);
        ReferenceButton(CMXReferenceDlg::IDC_SET_ACTIVE);
        ASSERT_EQ(Active()->m_pszFilePath, Path(file));
    }
    // The main map active again, the reference removed.
    void RemoveReference()
    {
        if (Active()->m_pszFilePath != Path("main.kvs"))
            SetActive("main.kvs");
        SelectInReferences("ref.kvs");
        ReferenceButton(CMXReferenceDlg::IDC_REMOVE);
        ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 1);
    }
    CXTPEntityInfoDlg* InfoPane() const
    {
        return dynamic_cast<CXTPEntityInfoDlg*>(m_pFrame->EnsurePaneWindow(MX_PANE_ENTITY_INFO));
    }
};

struct LeavingCase
{
    const char* name;
    // The map active while the model is built or the entity picked.
    const char* workedOn;
    // Whether what was made from it goes with the reference.
    bool bGoes;
};

const LeavingCase kCases[] = {
    {"made from the reference", "ref.kvs", true},
    {"made from the map that stays", "main.kvs", false},
};

} // namespace

TEST_F(ReferenceLeaving, TheElevationModelGoesWithTheMapItWasBuiltFrom)
{
    for (const LeavingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        OpenWithReference();
        if (HasFatalFailure())
            return;
        SetActive(c.workedOn);
        // 33079: the model built from the active map's heights.
        Choose(MX_ID_MAKE_DEM);
        const CSDM& model = m_pFrame->ElevationModel();
        ASSERT_TRUE(model.m_bLoaded);
        const int nRenders = View()->RenderCount();
        RemoveReference();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(model.m_bLoaded != 0, !c.bGoes);
        const bool bSaid =
            PrintedCommandLines(*m_pFrame).contains("ref.kvs 파일이 닫혀 그 파일로 만든 DEM을 지웠습니다.");
        EXPECT_EQ(bSaid, c.bGoes);
        // The map is drawn again, without the model that went.
        View()->OnDraw();
        EXPECT_GT(View()->RenderCount(), nRenders);
    }
}

TEST_F(ReferenceLeaving, TheEntityInformationGoesWithTheMapOfItsEntity)
{
    for (const LeavingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        OpenWithReference();
        if (HasFatalFailure())
            return;
        SetActive(c.workedOn);
        CXTPEntityInfoDlg* pane = InfoPane();
        ASSERT_NE(pane, nullptr);
        // 30113: the entity-information tool, a click on the square of layer "B".
        Choose(MX_ID_ENTITY_INFO);
        Click(140, 40);
        CMXEntity* shown = pane->ShownEntity();
        ASSERT_NE(shown, nullptr);
        ASSERT_GT(pane->PositionList().count(), 0);
        const std::string layer = pane->LayerName();
        RemoveReference();
        if (HasFatalFailure())
            return;
        if (c.bGoes) {
            EXPECT_EQ(pane->ShownEntity(), nullptr);
            EXPECT_EQ(pane->PositionList().count(), 0);
            EXPECT_EQ(pane->m_pVectorEngine, nullptr);
        } else {
            // The main map's entity is still shown, with its position and layer.
            EXPECT_EQ(pane->ShownEntity(), shown);
            EXPECT_GT(pane->PositionList().count(), 0);
            EXPECT_EQ(pane->LayerName(), layer);
            EXPECT_EQ(pane->m_pVectorEngine, Active());
        }
    }
}

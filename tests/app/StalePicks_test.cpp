// Tools and modeless dialogs keep picked entities and chosen layers while the operator
// may undo, delete a layer, save or close the map before going on. Whatever happened in
// between, going on never reads what left the map (the sanitizer build watches): the
// tool tells the operator, or works on what is still there.
#include "../Vector/PickTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Dialog/MXJoinDlg.h"
#include "Dialog/MXMakeHolePolygonDlg.h"
#include "ProgramTestSupport.h"
#include "Utility/ui/MXLineCloseDlg.h"
#include "Utility/ui/MXMakePolygonDlg.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Xtreme/MXLayerPane.h"
#include "app/MXFrameLayout.h"
#include "view/KartoviaView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>

namespace {

constexpr int kUndo = 57643;
constexpr int kLayerDelete = 33099;

enum class Between
{
    UndoAndSave,
    DeleteLayerAndSave,
    CloseMap,
};

struct ToolCase;

class StalePicks : public ProgramTest
{
protected:
    // Picks with the tool, does the action, then goes on with the tool.
    void Run(const ToolCase& tool, Between action, int nRun);
    static std::vector<ToolCase> Tools();

    // A fresh program on a fresh map, with a closed line and a polygon on layer A that
    // one undo step takes away again.
    void StartWithPicks(int nRun)
    {
        const std::string name = "stale" + std::to_string(nRun) + ".kvs";
        ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / name)}));
        ASSERT_NE(Start({Path(name)}), nullptr);
        m_pFrame->show();
        const short nA = Active()->FindSystemLayerByName("A")->m_nLayerId;
        CMXCursorList added;
        added.AddTail(AddLineThrough(*Active(), Square(150, 20, 180, 50), nA));
        added.AddTail(AddPolygonOf(*Active(), {Square(150, 60, 180, 90)}, nA));
        // Two lines that meet end to end, for the join.
        added.AddTail(AddLineThrough(*Active(), {{150, 95, 0}, {165, 95, 0}}, nA));
        added.AddTail(AddLineThrough(*Active(), {{165, 95, 0}, {180, 95, 0}}, nA));
        Document()->GetUndoManager().AddRecord(MX_UNDO_ADDED, &added, 0);
    }

    void Act(Between action)
    {
        switch (action) {
        case Between::UndoAndSave:
            Choose(kUndo);
            Choose(MX_ID_FILE_SAVE);
            break;
        case Between::DeleteLayerAndSave: {
            auto* pane = dynamic_cast<CMXLayerPane*>(m_pFrame->EnsurePaneWindow(MX_PANE_LAYER));
            ASSERT_NE(pane, nullptr);
            CMXSystemLayer* layer = Active()->FindSystemLayerByName("A");
            if (!pane->LayerRow(layer)) {
                pane->SetMapFileSet(&Document()->GetMapFileSet());
                pane->UpdateLayers(nullptr);
            }
            ASSERT_TRUE(pane->SelectContextRow(pane->LayerRow(layer)));
            {
                // Its own script: answers left over from closing earlier maps must not
                // answer the deletion's question.
                CMXScriptedPrompts deletion;
                deletion.Push(MXPromptAnswer::Ok);
                pane->OnCommand(kLayerDelete);
            }
            ASSERT_EQ(Active()->FindSystemLayerByName("A"), nullptr);
            Choose(MX_ID_FILE_SAVE);
            break;
        }
        case Between::CloseMap:
            m_prompts.Push(MXPromptAnswer::No);
            m_prompts.Push(MXPromptAnswer::No);
            ASSERT_TRUE(m_pFrame->ActiveChildFrame()->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(View(), nullptr);
            break;
        }
        QCoreApplication::processEvents();
    }

    // Map clicks go nowhere once the map is closed.
    void ClickIfOpen(double x, double y, Qt::KeyboardModifiers modifiers = {})
    {
        if (View())
            QTest::mouseClick(View(), Qt::LeftButton, modifiers, Device(x, y));
    }
    // The dialogs a command makes are gone once the map is closed.
    void Press(int nDialog, int nControl)
    {
        QWidget* dialog = m_pFrame->ModelessDialog(nDialog);
        if (!dialog) {
            EXPECT_EQ(View(), nullptr) << nDialog;
            return;
        }
        auto* button = MXFindControl<QPushButton>(dialog, nControl);
        ASSERT_NE(button, nullptr);
        button->click();
    }
    int EntityCount() const { return Active() ? Active()->GetEntityCount() : 0; }
};

struct ToolCase
{
    const char* name;
    std::function<void(StalePicks&)> pick;
    std::function<void(StalePicks&)> goOn;
};

} // namespace

void StalePicks::Run(const ToolCase& tool, Between action, int nRun)
{
    StartWithPicks(nRun);
    if (HasFatalFailure())
        return;
    tool.pick(*this);
    Act(action);
    if (HasFatalFailure())
        return;
    const int nBefore = EntityCount();
    m_prompts.Clear();
    tool.goOn(*this);
    if (View())
        View()->repaint();
    QCoreApplication::processEvents();
    // Nothing was made from what left the map.
    EXPECT_LE(EntityCount(), nBefore);
}

std::vector<ToolCase> StalePicks::Tools()
{
    return {
        {"make polygon from picked lines",
         [](StalePicks& t) {
             t.Choose(30807);
             QWidget* dialog = t.m_pFrame->ModelessDialog(CMXMakePolygonDlg::IDD);
             MXFindControl<QCheckBox>(dialog, CMXMakePolygonDlg::IDC_FROM_SELECTION)->setChecked(true);
             t.ClickIfOpen(165, 20);
         },
         [](StalePicks& t) {
             // Twice: a first run must not leave anything gone behind for the second.
             t.Press(CMXMakePolygonDlg::IDD, CMXMakePolygonDlg::IDC_MAKE);
             t.Press(CMXMakePolygonDlg::IDD, CMXMakePolygonDlg::IDC_MAKE);
         }},
        {"make polygon from a chosen layer",
         [](StalePicks& t) {
             t.Choose(30807);
             QWidget* dialog = t.m_pFrame->ModelessDialog(CMXMakePolygonDlg::IDD);
             MXFindControl<QRadioButton>(dialog, CMXMakePolygonDlg::IDC_SYSTEM_LAYERS)->click();
             auto* available = MXFindControl<QTreeWidget>(dialog, CMXMakePolygonDlg::IDC_AVAILABLE);
             available->findItems("A", Qt::MatchExactly, 0).front()->setSelected(true);
             MXFindControl<QPushButton>(dialog, CMXMakePolygonDlg::IDC_ADD)->click();
         },
         [](StalePicks& t) { t.Press(CMXMakePolygonDlg::IDD, CMXMakePolygonDlg::IDC_MAKE); }},
        {"line closing of picked lines",
         [](StalePicks& t) {
             t.Choose(33074);
             t.ClickIfOpen(165, 20, Qt::ControlModifier);
             t.ClickIfOpen(100, 95);
         },
         [](StalePicks& t) { t.Press(CMXLineCloseDlg::IDD, CMXLineCloseDlg::IDC_RUN); }},
        {"hole polygon of picked polygons",
         [](StalePicks& t) {
             t.Choose(30812);
             t.ClickIfOpen(165, 60);
         },
         [](StalePicks& t) { t.Press(CMXMakeHolePolygonDlg::IDD, CMXMakeHolePolygonDlg::IDC_MAKE); }},
        {"join of picked lines",
         [](StalePicks& t) {
             t.Choose(30503);
             t.ClickIfOpen(157, 95, Qt::ControlModifier);
             t.ClickIfOpen(172, 95, Qt::ControlModifier);
             t.ClickIfOpen(100, 80);
         },
         [](StalePicks& t) { t.Press(CMXJoinDlg::IDD, CMXJoinDlg::IDC_MERGE); }},
        {"move of a picked line",
         [](StalePicks& t) {
             t.Choose(30107);
             t.ClickIfOpen(165, 20);
         },
         [](StalePicks& t) {
             t.ClickIfOpen(100, 95);
             t.ClickIfOpen(110, 95);
         }},
        {"vertex move on a picked line",
         [](StalePicks& t) {
             t.Choose(30509);
             t.ClickIfOpen(150, 20);
         },
         [](StalePicks& t) { t.ClickIfOpen(100, 95); }},
        {"entity information of a picked line",
         [](StalePicks& t) {
             t.Choose(30113);
             t.ClickIfOpen(165, 20);
         },
         [](StalePicks& t) { t.ClickIfOpen(100, 95); }},
    };
}

TEST_F(StalePicks, GoingOnAfterUndoLayerDeletionSaveOrCloseNeverReadsWhatLeft)
{
    const struct
    {
        Between action;
        const char* name;
    } actions[] = {
        {Between::UndoAndSave, "undo, then save"},
        {Between::DeleteLayerAndSave, "the layer deleted, then save"},
        {Between::CloseMap, "the map closed"},
    };
    int nRun = 0;
    for (const ToolCase& tool : Tools())
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(tool.name) + " / " + action.name);
            Run(tool, action.action, nRun++);
        }
}

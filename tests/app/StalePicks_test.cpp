// Tools and modeless dialogs keep picked entities and chosen layers while the operator
// may undo, delete a layer, save or close the map, or remove the reference map they
// work on, before going on. Whatever happened in between, going on never reads what left
// the map (the sanitizer build watches): the tool tells the operator, or works on what
// is still there.
#include "../Vector/PickTestSupport.h"
#include "CommandWindowLines.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Dialog/MXJoinDlg.h"
#include "Dialog/MXMakeHolePolygonDlg.h"
#include "Dialog/MXReferenceDlg.h"
#include "Dialog/MXResizeDlg.h"
#include "Dialog/MXRotateDlg.h"
#include "Dialog/MXSymbolInputDlg.h"
#include "Dialog/MXSymbolSettingDlg.h"
#include "ImageEngine/ui/MXWarpingDlg.h"
#include "ProgramTestSupport.h"
#include "QA/ui/QAErrorNavigatorDlg.h"
#include "Utility/ui/MXIntersectionCheckDlg.h"
#include "Utility/ui/MXLineCloseDlg.h"
#include "Utility/ui/MXMakePolygonDlg.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Xtreme/MXLayerPane.h"
#include "Xtreme/XTPEntityInfoDlg.h"
#include "app/MXFrameLayout.h"
#include "app/MXShortcutManager.h"
#include "view/KartoviaView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kLayerDelete = 33099;

enum class Between
{
    UndoAndSave,
    DeleteLayerAndSave,
    CloseMap,
};

struct ToolCase;
struct ReferenceHolder;
struct AcrossCase;

// Each map's entities, by file name: one row per entity (id, type, vertex count, extent),
// sorted, so that a change of any entity, and any entity gone or come, shows.
using MapRows = std::map<std::string, std::vector<std::string>>;

class StalePicks : public ProgramTest
{
protected:
    // Picks with the tool, does the action, then goes on with the tool.
    void Run(const ToolCase& tool, Between action, int nRun);
    static std::vector<ToolCase> Tools();
    // Works on the reference map, removes it, then goes on.
    void RunOnReference(const ReferenceHolder& holder, int nRun);
    static std::vector<ReferenceHolder> ReferenceHolders();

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

    // Starts the tool and clicks at the map point.
    void StartAndPick(int nCommand, double x, double y)
    {
        Choose(nCommand);
        ClickIfOpen(x, y);
    }
    // Starts the tool and picks the two lines that meet end to end, holding Ctrl.
    void PickJoinedLines(int nCommand)
    {
        Choose(nCommand);
        ClickIfOpen(157, 95, Qt::ControlModifier);
        ClickIfOpen(172, 95, Qt::ControlModifier);
        ClickIfOpen(100, 80);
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

    // ---- The tool's data set removed as a reference ----

    // The line, polygon and joinable lines the tools pick, on layer A of the map.
    static void AddPickedEntities(CMXVectorEngine& dataSet)
    {
        const short nA = dataSet.FindSystemLayerByName("A")->m_nLayerId;
        AddLineThrough(dataSet, Square(150, 20, 180, 50), nA);
        AddPolygonOf(dataSet, {Square(150, 60, 180, 90)}, nA);
        AddLineThrough(dataSet, {{150, 95, 0}, {165, 95, 0}}, nA);
        AddLineThrough(dataSet, {{165, 95, 0}, {180, 95, 0}}, nA);
    }
    // A fresh program on a fresh map with a reference map of the same entities and a Q/A
    // error layer; the reference is made active, as an operator does to work on it.
    void StartOnReference(int nRun)
    {
        const std::string name = "main" + std::to_string(nRun) + ".kvs";
        m_strReference = "ref" + std::to_string(nRun) + ".kvs";
        CMXVectorEngine* main = MakeProgramMap(m_dir / name);
        AddPickedEntities(*main);
        ASSERT_TRUE(WriteSeedFile({main}));
        CMXVectorEngine* reference = MakeProgramMap(m_dir / m_strReference);
        AddPickedEntities(*reference);
        CMXSystemLayer* errors = AddLayer(*reference, *AddGroup(*reference, "QA_Error"), "QA_Error");
        AddCircleAt(*reference, 100, 40, 4, errors->m_nLayerId);
        ASSERT_TRUE(WriteSeedFile({reference}));
        ASSERT_NE(Start({Path(name)}), nullptr);
        m_pFrame->show();
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path(m_strReference));
        ReferenceButton(CMXReferenceDlg::IDC_ADD);
        ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
        SetActive(m_strReference);
        ASSERT_EQ(Active()->m_pszFilePath, Path(m_strReference));
    }
    // The References dialog, opened by its command when it is not shown.
    CMXReferenceDlg* References()
    {
        auto* dialog = dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
        if (!dialog || !dialog->isVisible())
            Choose(32970);
        return dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
    }
    // Chooses the row of the file in the References list.
    void SelectReference(const std::string& file)
    {
        auto* list = MXFindControl<QTreeWidget>(References(), CMXReferenceDlg::IDC_LIST);
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == Path(file))
                list->topLevelItem(i)->setSelected(true);
    }
    void ReferenceButton(int nButton)
    {
        MXFindControl<QPushButton>(References(), nButton)->click();
        QCoreApplication::processEvents();
    }
    void SetActive(const std::string& file)
    {
        SelectReference(file);
        ReferenceButton(CMXReferenceDlg::IDC_SET_ACTIVE);
    }
    // Back on the map, the reference removed; its changes are not saved.
    void RemoveReference()
    {
        SetActive(fs::path(Document()->GetMapFileSet().GetAt(0)->m_pszFilePath).filename().string());
        SelectReference(m_strReference);
        ReferenceButton(CMXReferenceDlg::IDC_REMOVE);
        ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 1);
    }
    // Presses the dialog's button when the dialog is still there.
    void PressIfThere(int nDialog, int nControl)
    {
        if (QWidget* dialog = m_pFrame->ModelessDialog(nDialog))
            if (auto* button = MXFindControl<QPushButton>(dialog, nControl))
                button->click();
        QCoreApplication::processEvents();
    }
    template <class Dialog> Dialog* FrameDialog() const
    {
        return dynamic_cast<Dialog*>(m_pFrame->ModelessDialog(Dialog::IDD));
    }

    // ---- A tool picked in one map, Set Active the other ----

    // Picks in the first map, makes the second active, then clicks on; also an edit of the
    // first map made in full before, which Undo and Redo step over afterwards.
    void RunAcross(const AcrossCase& tool, bool bFromReference, int nRun);
    static std::vector<AcrossCase> AcrossCases();

    // A fresh program on the main map with the reference loaded beside it, the main map
    // active. The reference's picked entities have ids of their own.
    void StartWithReference(int nRun)
    {
        m_strMain = "across" + std::to_string(nRun) + ".kvs";
        m_strReference = "beside" + std::to_string(nRun) + ".kvs";
        CMXVectorEngine* main = MakeProgramMap(m_dir / m_strMain);
        AddPickedEntities(*main);
        ASSERT_TRUE(WriteSeedFile({main}));
        CMXVectorEngine* reference = MakeProgramMap(m_dir / m_strReference);
        reference->m_nNextEntityId = 1000;
        AddPickedEntities(*reference);
        ASSERT_TRUE(WriteSeedFile({reference}));
        ASSERT_NE(Start({Path(m_strMain)}), nullptr);
        m_pFrame->show();
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path(m_strReference));
        ReferenceButton(CMXReferenceDlg::IDC_ADD);
        ASSERT_EQ(Document()->GetMapFileSet().GetCount(), 2);
        ASSERT_EQ(Active()->m_pszFilePath, Path(m_strMain));
    }
    static std::string RowOf(const CMXEntity& entity)
    {
        int nVertices = 0;
        if (const auto* line = dynamic_cast<const CMXLine*>(&entity))
            nVertices = line->m_mxVertices.GetCount();
        if (const auto* polygon = dynamic_cast<const CMXPolygon*>(&entity))
            for (const auto& ring : polygon->m_ringList)
                nVertices += ring->GetCount();
        const CMXMBR& box = entity.m_mxMBR;
        std::ostringstream row;
        row.precision(6);
        row << std::fixed << entity.m_nId << " type " << entity.GetType() << " vertices " << nVertices << " ("
            << box.m_vtMin.x << ", " << box.m_vtMin.y << ")-(" << box.m_vtMax.x << ", " << box.m_vtMax.y << ")";
        return row.str();
    }
    static std::vector<std::string> RowsOf(const CMXVectorEngine& dataSet, std::set<const CMXEntity*>* pSeen = nullptr)
    {
        std::vector<std::string> rows;
        for (CMXUserLayer* group : dataSet.m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (CMXEntity* entity : layer->m_mxEntityList) {
                    if (!entity)
                        continue;
                    // No object is linked twice, in one map or in both.
                    if (pSeen) {
                        EXPECT_TRUE(pSeen->insert(entity).second) << RowOf(*entity);
                    }
                    rows.push_back(RowOf(*entity));
                }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    MapRows Rows() const
    {
        MapRows rows;
        std::set<const CMXEntity*> seen;
        CMXMapFileSet& set = Document()->GetMapFileSet();
        for (short i = 0; i < set.GetCount(); ++i)
            rows[fs::path(set.GetAt(i)->m_pszFilePath).filename().string()] = RowsOf(*set.GetAt(i), &seen);
        return rows;
    }
    // The rows of the map as its file holds it.
    std::vector<std::string> RowsOnDisk(const std::string& file) const
    {
        CMXMapFileSet saved;
        EXPECT_EQ(saved.OpenSeedWithReferences(Path(file), nullptr, true), MX_RESULT_SUCCESS) << file;
        return saved.GetCount() > 0 ? RowsOf(*saved.GetAt(0)) : std::vector<std::string>();
    }

    std::string m_strMain;
    std::string m_strReference;
};

struct ToolCase
{
    const char* name;
    std::function<void(StalePicks&)> pick;
    std::function<void(StalePicks&)> goOn;
};

// A holder of something of the reference: what the operator does on the reference, what
// goes on afterwards, and what the holder shows then. A tool that was running on the
// reference ends, and the result window says why (toolName: the tool's name there).
struct ReferenceHolder
{
    const char* name;
    const char* toolName;
    std::function<void(StalePicks&)> pick;
    std::function<void(StalePicks&)> goOn;
    std::function<void(StalePicks&)> check;
};

// An editing tool as the operator drives it: the command and the click that picks, then
// the clicks that make the edit.
struct AcrossCase
{
    const char* name;
    const char* toolName;
    std::function<void(StalePicks&)> pick;
    std::function<void(StalePicks&)> finish;
};

bool WasShown(const CMXScriptedPrompts& prompts, const std::string& text)
{
    const std::vector<std::string> texts = prompts.ShownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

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
        {"join of picked lines", [](StalePicks& t) { t.PickJoinedLines(30503); },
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

std::vector<ReferenceHolder> StalePicks::ReferenceHolders()
{
    return {
        {"selection drawing", nullptr, [](StalePicks& t) { t.ClickIfOpen(165, 20); },
         [](StalePicks& t) { t.View()->repaint(); },
         [](StalePicks& t) {
             EXPECT_EQ(t.Document()->GetSelect().m_listSelected.GetCount(), 0);
             EXPECT_EQ(t.Document()->GetSelect().m_listCandidate.GetCount(), 0);
         }},
        {"polygon making", "면 생성",
         [](StalePicks& t) {
             t.Choose(30807);
             MXFindControl<QCheckBox>(t.FrameDialog<CMXMakePolygonDlg>(), CMXMakePolygonDlg::IDC_FROM_SELECTION)
                 ->setChecked(true);
             t.ClickIfOpen(165, 20);
         },
         [](StalePicks& t) { t.PressIfThere(CMXMakePolygonDlg::IDD, CMXMakePolygonDlg::IDC_MAKE); },
         [](StalePicks& t) {
             EXPECT_TRUE(WasShown(t.m_prompts, "Polygon을 제작하던 지도 파일이 닫혔습니다. Polygon 제작 명령을 "
                                               "다시 실행하여 주십시요."));
         }},
        {"intersection check", "교차점 검사", [](StalePicks& t) { t.PickJoinedLines(30804); },
         [](StalePicks& t) { t.PressIfThere(CMXIntersectionCheckDlg::IDD, CMXIntersectionCheckDlg::IDC_RUN); },
         [](StalePicks& t) { EXPECT_EQ(t.FrameDialog<CMXIntersectionCheckDlg>(), nullptr); }},
        {"warping", "Warping",
         [](StalePicks& t) {
             t.Choose(33083);
             auto* dialog = t.FrameDialog<CMXWarpingDlg>();
             MXFindControl<QRadioButton>(dialog, CMXWarpingDlg::IDC_VECTOR)->click();
             const double points[][2] = {{150, 20}, {180, 20}, {180, 50}, {150, 50}};
             for (const auto& p : points)
                 t.ClickIfOpen(p[0], p[1]);
             QTest::mouseClick(t.View(), Qt::RightButton, {}, t.Device(100, 80));
             for (const auto& p : points)
                 t.ClickIfOpen(p[0] + 2, p[1] + 1);
             ASSERT_EQ(dialog->TargetPoints().size(), 4u);
         },
         [](StalePicks& t) { t.PressIfThere(CMXWarpingDlg::IDD, CMXWarpingDlg::IDC_WARP); },
         [](StalePicks& t) {
             auto* dialog = t.FrameDialog<CMXWarpingDlg>();
             EXPECT_FALSE(dialog->isVisible());
             EXPECT_TRUE(dialog->SourcePoints().empty());
         }},
        {"symbol settings", "기호 설정", [](StalePicks& t) { t.Choose(30904); },
         [](StalePicks& t) {
             auto* list =
                 MXFindControl<QTreeWidget>(t.FrameDialog<CMXSymbolSettingDlg>(), CMXSymbolSettingDlg::IDC_LIST);
             if (list->topLevelItemCount() > 0)
                 list->setCurrentItem(list->topLevelItem(0));
         },
         [](StalePicks& t) {
             auto* dialog = t.FrameDialog<CMXSymbolSettingDlg>();
             EXPECT_EQ(dialog->GetVectorEngine(), nullptr);
             EXPECT_EQ(MXFindControl<QTreeWidget>(dialog, CMXSymbolSettingDlg::IDC_LIST)->topLevelItemCount(), 0);
         }},
        {"symbol input", "기호 입력", [](StalePicks& t) { t.Choose(30413); },
         [](StalePicks& t) {
             auto* list = MXFindControl<QListWidget>(t.FrameDialog<CMXSymbolInputDlg>(), CMXSymbolInputDlg::IDC_LIST);
             if (list->count() > 0)
                 list->setCurrentRow(0);
             t.ClickIfOpen(100, 80);
         },
         [](StalePicks& t) {
             auto* dialog = t.FrameDialog<CMXSymbolInputDlg>();
             EXPECT_EQ(MXFindControl<QListWidget>(dialog, CMXSymbolInputDlg::IDC_LIST)->count(), 0);
             EXPECT_EQ(dialog->GetSelectedSymbol(), -1);
         }},
        {"move", "이동", [](StalePicks& t) { t.StartAndPick(30107, 165, 20); },
         [](StalePicks& t) {
             t.ClickIfOpen(100, 95);
             t.ClickIfOpen(110, 95);
         },
         nullptr},
        {"vertex move", "정점 이동", [](StalePicks& t) { t.StartAndPick(30509, 150, 20); },
         [](StalePicks& t) { t.ClickIfOpen(100, 95); }, nullptr},
        {"trim", "잘라내기", [](StalePicks& t) { t.StartAndPick(30502, 157, 95); },
         [](StalePicks& t) { t.ClickIfOpen(165, 20); }, nullptr},
        {"entity information", "객체 정보", [](StalePicks& t) { t.StartAndPick(30113, 165, 20); },
         [](StalePicks& t) {
             t.ClickIfOpen(100, 95);
             QTest::mouseClick(t.View(), Qt::RightButton, {}, t.Device(100, 95));
         },
         [](StalePicks& t) {
             auto* pane = dynamic_cast<CXTPEntityInfoDlg*>(t.m_pFrame->PaneWindow(MX_PANE_ENTITY_INFO));
             ASSERT_NE(pane, nullptr);
             EXPECT_EQ(pane->ShownEntity(), nullptr);
             EXPECT_EQ(pane->m_pVectorEngine, nullptr);
         }},
        {"join", "합치기", [](StalePicks& t) { t.PickJoinedLines(30503); },
         [](StalePicks& t) { t.PressIfThere(CMXJoinDlg::IDD, CMXJoinDlg::IDC_MERGE); },
         [](StalePicks& t) { EXPECT_EQ(t.FrameDialog<CMXJoinDlg>(), nullptr); }},
        {"navigator", "검수 결과 탐색",
         [](StalePicks& t) {
             // The navigator is reached by its key, Shift+N.
             t.m_pApp->ShortcutManager()->Action(33045)->trigger();
             QCoreApplication::processEvents();
             ASSERT_EQ(t.View()->m_nMode, MX_MODE_QA_NAVIGATOR);
             ASSERT_EQ(MXFindControl<QComboBox>(t.FrameDialog<CQAErrorNavigatorDlg>(), 1294)->count(), 1);
         },
         [](StalePicks& t) {
             auto* dialog = t.FrameDialog<CQAErrorNavigatorDlg>();
             for (int nButton : {1296, 1031, 1033, 1032, 1298, 1034})
                 MXFindControl<QPushButton>(dialog, nButton)->click();
         },
         [](StalePicks& t) {
             auto* dialog = t.FrameDialog<CQAErrorNavigatorDlg>();
             EXPECT_EQ(MXFindControl<QComboBox>(dialog, 1294)->count(), 0);
             EXPECT_EQ(dialog->CurrentEntity(), nullptr);
             EXPECT_EQ(dialog->CurrentLayer(), nullptr);
         }},
    };
}

void StalePicks::RunOnReference(const ReferenceHolder& holder, int nRun)
{
    StartOnReference(nRun);
    if (HasFatalFailure())
        return;
    holder.pick(*this);
    RemoveReference();
    if (HasFatalFailure())
        return;
    const int nBefore = EntityCount();
    const QString lines = PrintedCommandLines(*m_pFrame);
    m_prompts.Clear();
    holder.goOn(*this);
    View()->repaint();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing was made from what left, and the map left is as it was.
    EXPECT_EQ(EntityCount(), nBefore);
    if (holder.toolName) {
        // The tool ended already when the main map was made active, before the removal.
        EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
        const std::string main = fs::path(Document()->GetMapFileSet().GetAt(0)->m_pszFilePath).filename().string();
        const std::string ended = main + " 파일이 Active로 지정되어 " + holder.toolName + " 명령을 끝냅니다.";
        EXPECT_TRUE(lines.contains(QString::fromStdString(ended))) << lines.toStdString();
    }
    if (holder.check)
        holder.check(*this);
}

TEST_F(StalePicks, TheToolsDataSetRemovedAsAReferenceIsForgottenByEveryHolder)
{
    int nRun = 0;
    for (const ReferenceHolder& holder : ReferenceHolders()) {
        SCOPED_TRACE(holder.name);
        RunOnReference(holder, nRun++);
    }
}

std::vector<AcrossCase> StalePicks::AcrossCases()
{
    // The closed line of the square (150, 20)-(180, 50) is the one edited.
    return {
        {"vertex move", "정점 이동", [](StalePicks& t) { t.StartAndPick(30509, 150, 20); },
         [](StalePicks& t) { t.ClickIfOpen(100, 95); }},
        {"vertex add", "정점 추가", [](StalePicks& t) { t.StartAndPick(30510, 165, 20); },
         [](StalePicks& t) { t.ClickIfOpen(165, 20); }},
        {"vertex delete", "정점 삭제", [](StalePicks& t) { t.StartAndPick(30511, 165, 20); },
         [](StalePicks& t) { t.ClickIfOpen(180, 50); }},
        {"move", "이동", [](StalePicks& t) { t.StartAndPick(30107, 165, 20); },
         [](StalePicks& t) {
             t.ClickIfOpen(100, 95);
             t.ClickIfOpen(110, 95);
         }},
        {"rotate", "회전",
         [](StalePicks& t) {
             t.Choose(30110);
             QWidget* dialog = t.m_pFrame->ModelessDialog(CMXRotateDlg::IDD);
             ASSERT_NE(dialog, nullptr);
             auto* fixed = MXFindControl<QCheckBox>(dialog, CMXRotateDlg::IDC_FIXED_ANGLE);
             if (!fixed->isChecked())
                 fixed->click();
             MXFindControl<QLineEdit>(dialog, CMXRotateDlg::IDC_ANGLE)->setText("30");
             t.ClickIfOpen(165, 20);
         },
         [](StalePicks& t) {
             t.ClickIfOpen(100, 95);
             t.ClickIfOpen(100, 95);
         }},
        {"resize", "크기 변경",
         [](StalePicks& t) {
             t.Choose(30112);
             QWidget* dialog = t.m_pFrame->ModelessDialog(CMXResizeDlg::IDD);
             ASSERT_NE(dialog, nullptr);
             auto* useScale = MXFindControl<QCheckBox>(dialog, CMXResizeDlg::IDC_USE_SCALE);
             if (!useScale->isChecked())
                 useScale->click();
             MXFindControl<QLineEdit>(dialog, CMXResizeDlg::IDC_SCALE_X)->setText("2");
             MXFindControl<QLineEdit>(dialog, CMXResizeDlg::IDC_SCALE_Y)->setText("2");
             t.ClickIfOpen(165, 20);
         },
         [](StalePicks& t) {
             t.ClickIfOpen(100, 95);
             t.ClickIfOpen(110, 95);
         }},
    };
}

void StalePicks::RunAcross(const AcrossCase& tool, bool bFromReference, int nRun)
{
    StartWithReference(nRun);
    if (HasFatalFailure())
        return;
    const std::string first = bFromReference ? m_strReference : m_strMain;
    const std::string second = bFromReference ? m_strMain : m_strReference;
    const MapRows before = Rows();
    if (bFromReference)
        SetActive(m_strReference);

    // An edit of the first map, made in full.
    tool.pick(*this);
    if (HasFatalFailure())
        return;
    tool.finish(*this);
    const MapRows edited = Rows();
    ASSERT_NE(edited.at(first), before.at(first)) << "the edit itself did nothing";
    ASSERT_EQ(edited.at(second), before.at(second));

    // Picked in the first map, finished after the second was made active: the tool ends
    // at Set Active, and the clicks after it edit nothing.
    tool.pick(*this);
    if (HasFatalFailure())
        return;
    SetActive(second);
    EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
    const std::string ended = second + " 파일이 Active로 지정되어 " + tool.toolName + " 명령을 끝냅니다.";
    const QString lines = PrintedCommandLines(*m_pFrame);
    EXPECT_TRUE(lines.contains(QString::fromStdString(ended))) << lines.toStdString();
    tool.finish(*this);
    EXPECT_EQ(Rows(), edited);

    // Undo and Redo step the first map's edit there, the second map active.
    Choose(kUndo);
    EXPECT_EQ(Rows(), before);
    Choose(kRedo);
    EXPECT_EQ(Rows(), edited);

    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(Rows(), edited);
    for (int i = 0; i < 4; ++i)
        m_prompts.Push(MXPromptAnswer::No);
    ASSERT_TRUE(m_pFrame->ActiveChildFrame()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(View(), nullptr);
    m_prompts.Clear();

    // The saved map holds exactly its own entities; the other one was either not saved or
    // saved with its own edit.
    EXPECT_EQ(RowsOnDisk(second), edited.at(second));
    const std::vector<std::string> firstOnDisk = RowsOnDisk(first);
    EXPECT_TRUE(firstOnDisk == before.at(first) || firstOnDisk == edited.at(first));
}

TEST_F(StalePicks, AToolPickedInOneMapEndsWhenAnotherIsMadeActiveAndUndoStepsEachEditInItsOwnMap)
{
    int nRun = 0;
    for (const AcrossCase& tool : AcrossCases())
        for (const bool bFromReference : {true, false}) {
            SCOPED_TRACE(std::string(tool.name) + (bFromReference
                                                       ? " / picked in the reference, main made active"
                                                       : " / picked in the main map, reference made active"));
            RunAcross(tool, bFromReference, nRun++);
        }
}

// The view's table-driven generalisation commands (classification, filtering) and the
// refinements: the refinement tools get the active data set's attribute engine, which
// deletes the records of the entities they remove.
#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "general/MXGenerClassification.h"
#include "general/MXGenerFiltering.h"
#include "general/MXGenerRefinArea.h"
#include "general/MXGenerRefinContour.h"
#include "general/MXGenerRefinLength.h"
#include "general/MXGenerRefinSymbol.h"
#include "general/MXGenerTableDialogs.h"
#include "general/ui/MXClassifyResultDlg.h"
#include "general/ui/MXGenerRefineDlgs.h"
#include "general/ui/MXRefineRoadRiverDlg.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int MX_ID_GENER_CLASSIFICATION = 33072;
constexpr int MX_ID_GENER_FILTERING = 33073;
constexpr int MX_ID_REFINE_TEXT = 33067;
constexpr int MX_ID_REFINE_ROAD_RIVER = 33124;

struct RefinementCommand
{
    int id;
    short nMode;
    int nShape;
    std::function<std::unique_ptr<CMXGenerRefineCommand>()> make;
    // Whether the tool gets the attribute engine (and warns when there is none).
    bool bEngine;
};

const RefinementCommand kRefinements[] = {
    {33062, MX_MODE_SINGLE_LENGTH, 2, [] { return std::make_unique<CMXGenerRefinLengthSingle>(); }, false},
    {33063, MX_MODE_MULTI_LENGTH, 2, [] { return std::make_unique<CMXGenerRefinLengthMulti>(); }, true},
    {33064, MX_MODE_AREA_REFINE, 2, [] { return std::make_unique<CMXGenerRefinArea>(); }, true},
    {33065, MX_MODE_CONTOUR_MERGE, 2, [] { return std::make_unique<CMXGenerRefinContour>(); }, true},
    {33066, MX_MODE_SYMBOL_MERGE, 4, [] { return std::make_unique<CMXGenerRefinSymbol>(); }, true},
};

constexpr char kConnectFirst[] = "First, Connect Database...";

} // namespace

bool CKartoviaView::OnRefinementCommand(int id)
{
    const RefinementCommand* refinement = nullptr;
    for (const RefinementCommand& each : kRefinements)
        if (each.id == id)
            refinement = &each;
    if (!refinement && id != MX_ID_GENER_CLASSIFICATION && id != MX_ID_GENER_FILTERING && id != MX_ID_REFINE_TEXT &&
        id != MX_ID_REFINE_ROAD_RIVER)
        return false;
    if (id == MX_ID_REFINE_TEXT) {
        RunTextMerge();
        return true;
    }
    if (id == MX_ID_REFINE_ROAD_RIVER) {
        RunRefineRoadRiver();
        return true;
    }
    EndCurrentTool();
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!dataSet)
        return true;
    if (id == MX_ID_GENER_CLASSIFICATION) {
        StartClassification();
        return true;
    }
    if (id == MX_ID_GENER_FILTERING) {
        RunFiltering();
        return true;
    }
    std::unique_ptr<CMXGenerRefineCommand> tool = refinement->make();
    tool->Init(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager());
    if (refinement->bEngine) {
        if (CMXDBEngine* engine = m_pDoc->GetDBEngines().FindByDataSetId(dataSet->m_nDataSetId)) {
            tool->m_pDBEngine = engine;
            tool->m_strDBPath = engine->m_strPath;
        } else {
            MXMessageBox(kConnectFirst, "Warning!!", MXPromptIcon::Information);
        }
    }
    StartGeneralisationTool(refinement->nMode, refinement->nShape, std::move(tool));
    return true;
}

// Classification asks first whether the operator picks entities or a table drives it;
// after a table run the tool stays active with nothing to do.
void CKartoviaView::StartClassification()
{
    auto tool = std::make_unique<CMXGenerClassification>();
    tool->Init(&m_pDoc->GetMapFileSet(), &m_pDoc->GetDBEngines());
    CMXGenerClassification* classification = tool.get();
    // A run that wrote its file says so and shows what went into it.
    classification->m_fnFinished = [this](const CMXGenerClassification& run) {
        std::string text = CMXClassifyResultDlg::ResultText(run);
        std::replace(text.begin(), text.end(), '\n', ' ');
        MXFrameServices().AddCommandMessage("분류 - " + text, MX_COMMAND_INFO);
        if (auto* result = dynamic_cast<CMXClassifyResultDlg*>(Host().ModelessDialog(CMXClassifyResultDlg::IDD)))
            result->ShowResult(run);
    };
    SetTool(SlotOfMode(MX_MODE_CLASSIFICATION), std::move(tool));
    m_nMode = MX_MODE_CLASSIFICATION;
    const short nType = MXGenerTableDialogs().AskClassifySelectType();
    if (nType == MX_CLASSIFY_CANCEL) {
        EndCurrentTool();
    } else if (nType == MX_CLASSIFY_BY_ENTITY) {
        CMXSelect& select = m_pDoc->GetSelect();
        select.SetAllFiles(false);
        select.Restart();
        TakeSelectShape(2);
    } else {
        m_pDoc->GetSelect().Reset();
        classification->RunByTable();
    }
    Invalidate();
    UpdateCursor();
}

// Filtering takes whole layers out: the selection must not keep their entities.
void CKartoviaView::RunFiltering()
{
    CMXGenerFiltering filtering;
    CMXVectorEngine* dataSet = m_pDoc->GetActiveVectorEngine();
    filtering.SetVectorEngine(dataSet);
    filtering.m_pUndoManager = &m_pDoc->GetUndoManager();
    if (filtering.Run() == 0)
        return;
    m_pDoc->GetSelect().Reset();
    if (filtering.RefreshLayerControls())
        Host().UpdateLayerControls(dataSet);
    MarkStale();
    Invalidate();
}

// The text merge runs at once and leaves the current tool as it is.
void CKartoviaView::RunTextMerge()
{
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!dataSet)
        return;
    if (!m_pDoc->GetDBEngines().FindByDataSetId(dataSet->m_nDataSetId))
        MXMessageBox(kConnectFirst, "Warning!!", MXPromptIcon::Information);
    CMXMergeTextDlg dialog;
    dialog.m_pTargetStyles = &dataSet->m_mxTextStyleList;
    dialog.m_fnModified = [dataSet] { dataSet->SetModified(); };
    dialog.m_fnRedraw = [this] {
        MarkStale();
        Invalidate();
    };
    dialog.DoModal();
    MarkStale();
    Invalidate();
}

// The road and river clean-up runs in its dialog, which stays open for further runs; the
// entities it took out may still be selected, so the selection starts afresh.
void CKartoviaView::RunRefineRoadRiver()
{
    EndCurrentTool();
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!dataSet)
        return;
    CMXRefineRoadRiverDlg dialog;
    dialog.m_pVectorEngine = dataSet;
    dialog.m_pUndoManager = &m_pDoc->GetUndoManager();
    dialog.DoModal();
    m_pDoc->GetSelect().Reset();
    MarkStale();
    Invalidate();
}

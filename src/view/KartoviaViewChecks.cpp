// The map view's check tools: the intersection check (its dialog takes the map's picks),
// the over- and undershoot and closure checks and line closing.
#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "Utility/MXLineCloseTool.h"
#include "Utility/ui/MXUnderOverCheckDlg.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXCloseCheckDlg.h"
#include "view/MXViewHost.h"

namespace {

// Runs the check commands in two ways. The modal checks go through RunLayerCheck, which returns
// when the dialog closes and leaves no tool behind. The intersection check and line closing
// instead set m_nMode, switch the document's selection to picking and return, and the line closing
// itself happens later in OnRunLineClosing, on the tool kept in its slot. Each command first ends
// the running tool and goes no further without an active data set.
constexpr int MX_ID_INTERSECTION_CHECK = 30804;
constexpr int MX_ID_UNDER_OVER_CHECK = 30805;
constexpr int MX_ID_LINE_CLOSING = 33074;
constexpr int MX_ID_CLOSE_CHECK = 33206;

// The modal checks of chosen layers: the dialog gets the document's selection and the
// active data set, and the map is drawn again afterwards for the circles it added.
template <class Dialog> void RunLayerCheck(CKartoviaView& view, CKartoviaDoc* pDoc)
{
    view.EndCurrentTool();
    CMXVectorEngine* active = pDoc ? pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    Dialog dialog(&view);
    dialog.m_pSelect = &pDoc->GetSelect();
    dialog.m_pVectorEngine = active;
    // The set-up runs here because it comes after both pointers are filled in and before exec()
    // opens the dialog.
    dialog.OnInitDialog();
    dialog.exec();
    view.MarkStale();
    view.Invalidate();
}

} // namespace

bool CKartoviaView::OnCheckToolCommand(int id)
{
    switch (id) {
    case MX_ID_INTERSECTION_CHECK:
        OnIntersectionCheck();
        return true;
    case MX_ID_UNDER_OVER_CHECK:
        RunLayerCheck<CMXUnderOverCheckDlg>(*this, m_pDoc);
        return true;
    case MX_ID_CLOSE_CHECK:
        RunLayerCheck<CMXCloseCheckDlg>(*this, m_pDoc);
        return true;
    case MX_ID_LINE_CLOSING:
        OnLineClosing();
        return true;
    default:
        return false;
    }
}

bool CKartoviaView::OnUpdateCheckToolCommand(int id, bool& bEnabled, bool& bChecked)
{
    const bool bMap = m_pDoc && m_pDoc->GetActiveVectorEngine();
    switch (id) {
    case MX_ID_INTERSECTION_CHECK:
        bEnabled = bMap;
        bChecked = m_nMode == MX_MODE_INTERSECTION_CHECK;
        return true;
    case MX_ID_UNDER_OVER_CHECK:
        // Enabled even with no map open: RunLayerCheck then returns before it builds the dialog.
        bEnabled = true;
        bChecked = false;
        return true;
    case MX_ID_LINE_CLOSING:
        bEnabled = bMap;
        bChecked = m_nMode == MX_MODE_LINE_CLOSING;
        return true;
    default:
        return false;
    }
}

void CKartoviaView::OnIntersectionCheck()
{
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    CMXDBEngine* engine = m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    // The mode changes only after the dialog is shown; on a false answer the view stays with no
    // new tool and the selection is not set to picking.
    if (!Host().ShowIntersectionCheck(active, &m_pDoc->GetUndoManager(), engine))
        return;
    m_nMode = MX_MODE_INTERSECTION_CHECK;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.m_nSelectState = MX_SELECT_PICKING;
    UpdateCursor();
}

void CKartoviaView::OnLineClosing()
{
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active || Tool(MXToolSlot::LineClosing))
        return;
    auto tool = std::make_unique<CMXLineCloseTool>();
    tool->Init(active, &m_draw, &m_pDoc->GetUndoManager());
    tool->m_pDialog = Host().ShowLineClosing(active);
    SetTool(MXToolSlot::LineClosing, std::move(tool));
    m_nMode = MX_MODE_LINE_CLOSING;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.m_nSelectState = MX_SELECT_PICKING;
    UpdateCursor();
}

std::intptr_t CKartoviaView::OnRunLineClosing()
{
    auto* tool = dynamic_cast<CMXLineCloseTool*>(Tool(MXToolSlot::LineClosing));
    // A run request that arrives after another command took over the mode, or after the tool is
    // gone, is answered without touching the map.
    if (!tool || m_nMode != MX_MODE_LINE_CLOSING || !m_pDoc)
        return 1;
    // Run gets 1 only when there is a dialog and it is in selection mode; a missing dialog counts
    // as 0.
    tool->Run(tool->m_pDialog && tool->m_pDialog->IsSelectionMode() ? 1 : 0);
    // The tool and the mode stay, so a further run can follow with new picks.
    m_pDoc->GetSelect().Restart();
    MarkStale();
    Invalidate();
    return 1;
}

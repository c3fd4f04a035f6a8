// The view's cut/fill and contour interpolation commands: the cut/fill tool in its hatch
// strip mode or in the fill or cut slope mode that its dialog chooses, and the contour
// interpolation tool, which runs on the picked contours with its dialog's count and
// interval.
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "general/MXCutFillTool.h"
#include "general/MXInterpolateContourTool.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <memory>

namespace {
constexpr int MX_ID_CUT_FILL_STRIP = 33130;
constexpr int MX_ID_CUT_FILL_SLOPE = 33131;
constexpr int MX_ID_INTERPOLATE_CONTOUR = 33167;

// The slope mode of the dialog's kind (0 fill, 1 cut).
short SlopeModeOfKind(std::intptr_t nKind)
{
    return nKind == 1 ? MX_MODE_CUTFILL_CUT : MX_MODE_CUTFILL_FILL;
}
} // namespace

bool CKartoviaView::OnCutFillContourCommand(int id)
{
    if (id != MX_ID_CUT_FILL_STRIP && id != MX_ID_CUT_FILL_SLOPE && id != MX_ID_INTERPOLATE_CONTOUR)
        return false;
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return true;
    CMXSelect& select = m_pDoc->GetSelect();
    if (id == MX_ID_INTERPOLATE_CONTOUR) {
        auto tool = std::make_unique<CMXInterpolateContourTool>();
        tool->Init(active, &m_draw, &m_pDoc->GetUndoManager());
        tool->m_pAutoDlg = Host().ShowContourAuto();
        SetTool(MXToolSlot::ContourInterpolation, std::move(tool));
        m_nMode = MX_MODE_CONTOUR_INTERPOLATION;
        // Contours are picked in the active data set with the shape in use.
        select.SetAllFiles(false);
        select.Restart();
    } else {
        short nMode = MX_MODE_CUTFILL_LINE;
        if (id == MX_ID_CUT_FILL_SLOPE) {
            IMXCutFillOptions* dialog = Host().ShowCutFill();
            nMode = SlopeModeOfKind(dialog ? dialog->GetKind() : 0);
        }
        auto tool = std::make_unique<CMXCutFillTool>();
        tool->Attach(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager(), nMode);
        SetTool(MXToolSlot::CutFill, std::move(tool));
        m_nMode = nMode;
        select.m_nSelectState = MX_SELECT_IDLE;
    }
    Invalidate();
    UpdateCursor();
    return true;
}

bool CKartoviaView::OnUpdateCutFillContourCommand(int id, bool& bEnabled, bool& bChecked)
{
    switch (id) {
    case MX_ID_CUT_FILL_STRIP:
        bChecked = m_nMode == MX_MODE_CUTFILL_LINE;
        break;
    case MX_ID_CUT_FILL_SLOPE:
        bChecked = m_nMode == MX_MODE_CUTFILL_FILL || m_nMode == MX_MODE_CUTFILL_CUT;
        break;
    case MX_ID_INTERPOLATE_CONTOUR:
        bChecked = m_nMode == MX_MODE_CONTOUR_INTERPOLATION;
        break;
    default:
        return false;
    }
    bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
    return true;
}

std::intptr_t CKartoviaView::OnStartCutFill(std::intptr_t nKind)
{
    auto* tool = dynamic_cast<CMXCutFillTool*>(Tool(MXToolSlot::CutFill));
    if (!tool || !m_pDoc || (nKind != 0 && nKind != 1))
        return 1;
    // Bound again, not made anew: the first line of a slope stays for the other kind.
    const short nMode = SlopeModeOfKind(nKind);
    tool->Attach(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager(), nMode);
    m_nMode = nMode;
    m_pDoc->GetSelect().m_nSelectState = MX_SELECT_IDLE;
    Invalidate();
    return 1;
}

// The map view's side of the Q/A result navigator: the command that shows it on the active
// data set, and the view's answers to its requests (follow an error, delete an entity).
#include "Platform/UserMessages.h"
#include "QA/ui/QAErrorNavigatorDlg.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

namespace {

constexpr int MX_ID_QA_NAVIGATOR = 33045;
// The undo operation of a deletion from the navigator.
constexpr short kDeleteOperation = 54;
// The margin around an entity the view moves to, in map units.
constexpr double kZoomMargin = 20.0;

} // namespace

bool CKartoviaView::OnQACommand(int id)
{
    if (id != MX_ID_QA_NAVIGATOR)
        return false;
    EndCurrentTool();
    m_nMode = MX_MODE_QA_NAVIGATOR;
    auto* navigator = dynamic_cast<CQAErrorNavigatorDlg*>(Host().ModelessDialog(CQAErrorNavigatorDlg::IDD));
    if (navigator) {
        CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
        // Linking the error file's marks to the map is no edit of the operator's: the
        // map's unsaved state stays as it was.
        const auto bWasModified = active ? active->m_bModified : 0;
        navigator->Refresh(active);
        if (active)
            active->m_bModified = bWasModified;
        // The errors it zooms to come to the view's centre: the navigator keeps clear of it.
        ShowBesideTarget(navigator);
    }
    Invalidate();
    return true;
}

std::intptr_t CKartoviaView::OnQAMessage(int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto* entity = reinterpret_cast<CMXEntity*>(lParam);
    if (id == UWM_MX_ZOOM_TO_ENTITY) {
        if (wParam == 0 && entity) {
            const CMXMBR& box = entity->m_mxMBR;
            ZoomToWindow(CMXMBR(box.m_vtMin.x - kZoomMargin, box.m_vtMin.y - kZoomMargin, box.m_vtMax.x + kZoomMargin,
                                box.m_vtMax.y + kZoomMargin));
        } else if (wParam == 1) {
            Invalidate();
        }
        return 1;
    }
    if (id == UWM_MX_DELETE_ENTITY) {
        CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
        // Only an entity the active data set still holds is taken out.
        if (!entity || !active || active->FindEntityById(entity->m_nId) != entity)
            return 1;
        CMXCursorList deleted;
        deleted.AddTail(entity);
        m_pDoc->GetUndoManager().AddRecord(MX_UNDO_DELETED, &deleted, kDeleteOperation);
        active->RemoveEntity(entity);
        m_pDoc->GetSelect().Reset();
        if (auto* navigator = dynamic_cast<CQAErrorNavigatorDlg*>(Host().ModelessDialog(CQAErrorNavigatorDlg::IDD)))
            navigator->ClearCurrentEntity();
        m_dibBack.SetDirty(1);
        Invalidate();
        Host().UpdateModifiedMark();
        return 1;
    }
    return 0;
}

// The view's restyling commands: Auto Refine (a table restyles layers) and Enhancement
// (a seed file lends its symbol drawings). Each runs one modal dialog at once.
#include "Control/MXDialogUtil.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "general/ui/MXAutoRefineDlg.h"
#include "general/ui/MXEnhancementDlg.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

namespace {

constexpr int MX_ID_GENER_ENHANCEMENT = 33069;
constexpr int MX_ID_AUTO_REFINE = 33132;

} // namespace

bool CKartoviaView::OnRestyleCommand(int id)
{
    if (id != MX_ID_GENER_ENHANCEMENT && id != MX_ID_AUTO_REFINE)
        return false;
    EndCurrentTool();
    CMXVectorEngine* dataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!dataSet)
        return true;
    if (id == MX_ID_AUTO_REFINE) {
        CMXAutoRefineDlg dialog;
        dialog.m_pVectorEngine = dataSet;
        dialog.m_pUndoManager = &m_pDoc->GetUndoManager();
        if (dialog.DoModal() == MX_IDOK)
            Host().UpdateLayerControls(dataSet);
    } else {
        CMXEnhancementDlg dialog;
        dialog.m_pTarget = dataSet;
        dialog.m_fnRedraw = [this] {
            MarkStale();
            Invalidate();
        };
        dialog.DoModal();
        m_nMode = MX_MODE_ENHANCEMENT;
    }
    MarkStale();
    Invalidate();
    return true;
}

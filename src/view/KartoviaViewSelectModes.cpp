// The Tools menu's choices of how picking works: the selection shape (point, rectangle,
// line string, polygon), the fence predicate that decides which entities a rectangle or
// polygon takes, and the snap mode of the two-button snap gesture.
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXSnap.h"
#include "view/KartoviaView.h"

namespace {

// The snap mode of each snap command, in menu order.
constexpr int kSnapCommands[] = {MX_ID_SNAP_END, MX_ID_SNAP_CENTER, MX_ID_SNAP_NEAR, MX_ID_SNAP_INTERSECT};

int SnapModeOf(int id)
{
    for (int n = 0; n < 4; ++n)
        if (kSnapCommands[n] == id)
            return n + 1;
    return 0;
}

bool IsShapeCommand(int id)
{
    return id >= MX_ID_SELECT_POINT && id <= MX_ID_SELECT_POLYGON;
}

bool IsFenceCommand(int id)
{
    return id >= MX_ID_FENCE_OVERLAP_INSIDE && id <= MX_ID_FENCE_CLIP_OUTSIDE;
}

// A point and a line string take what they touch: the fence predicates do not apply.
bool ShapeTakesFence(int nShape)
{
    return nShape == 2 || nShape == 4;
}

} // namespace

bool CKartoviaView::OnSelectModeCommand(int id)
{
    if (!IsShapeCommand(id) && !IsFenceCommand(id) && SnapModeOf(id) == 0)
        return false;
    if (!m_pDoc)
        return true;
    CMXSelect& select = m_pDoc->GetSelect();
    if (IsShapeCommand(id)) {
        // A pick under way in the old shape is dropped, in whichever window it was drawn.
        SelectDrawnHere();
        if (select.m_nSelectState != MX_SELECT_IDLE) {
            Invalidate();
            select.Restart();
        }
        const int nShape = id - MX_ID_SELECT_POINT + 1;
        select.SetShape(&m_draw, nShape);
        // The operator's own choice stays when the command that took a shape ends.
        m_nShapeToGiveBack.reset();
        if (!ShapeTakesFence(nShape))
            select.m_nFenceMode = 1;
    } else if (IsFenceCommand(id)) {
        select.m_nFenceMode = id - MX_ID_FENCE_OVERLAP_INSIDE + 1;
    } else {
        m_pDoc->GetSnap().m_nSnapType = SnapModeOf(id);
    }
    return true;
}

bool CKartoviaView::OnUpdateSelectModeCommand(int id, bool& bEnabled, bool& bChecked)
{
    if (!IsShapeCommand(id) && !IsFenceCommand(id) && SnapModeOf(id) == 0)
        return false;
    bEnabled = m_pDoc != nullptr;
    bChecked = false;
    if (!m_pDoc)
        return true;
    const CMXSelect& select = m_pDoc->GetSelect();
    if (IsShapeCommand(id)) {
        bChecked = select.m_nShape == id - MX_ID_SELECT_POINT + 1;
    } else if (IsFenceCommand(id)) {
        bEnabled = ShapeTakesFence(select.m_nShape);
        bChecked = select.m_nFenceMode == id - MX_ID_FENCE_OVERLAP_INSIDE + 1;
    } else {
        bChecked = m_pDoc->GetSnap().m_nSnapType == SnapModeOf(id);
    }
    return true;
}

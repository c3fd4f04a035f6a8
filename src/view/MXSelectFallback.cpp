// Stand-ins for the selection manager's picking operations while they are being built:
// weak definitions that the real ones replace at link time. Picking then finds nothing.
#include "Vector/MXSelect.h"
#include "Vector/MXViewCodes.h"

__attribute__((weak)) bool CMXSelect::SelectAtPoint(CMXMBR)
{
    return false;
}

__attribute__((weak)) short CMXSelect::AddPickPoint(double x, double y)
{
    m_listPick.AddXYZ(x, y, 0.0);
    // The second corner completes a rectangle pick.
    if (m_nShape == 2 && m_listPick.m_nCount >= 2) {
        m_listPick.RemoveAll();
        m_nSelectState = MX_SELECT_DONE;
    }
    return MX_TOOL_CHANGED;
}

__attribute__((weak)) short CMXSelect::DrawRubberBand(const CMXVertex&)
{
    return MX_TOOL_CHANGED;
}

__attribute__((weak)) void CMXSelect::DrawPickShape() {}

__attribute__((weak)) void CMXSelect::FinishShapeSelection() {}

__attribute__((weak)) int CMXSelect::NextCandidate()
{
    return 1;
}

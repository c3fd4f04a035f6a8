/*
 * Puts the selection lists and state back to a starting point. Restart and Reset clear the same
 * things but leave different states: picking and idle.
 */
#include "Vector/MXSelect.h"

#include "Vector/MXDraw.h"

CMXSelect::CMXSelect() = default;

CMXSelect::~CMXSelect()
{
    EmptyLists();
}

void CMXSelect::EmptyLists()
{
    m_listPick.RemoveAll();
    m_listSelected.RemoveAll();
    m_listCandidate.RemoveAll();
    m_itCandidate = 0;
    // The clip records are owned here, so they are deleted before their pointers are dropped.
    // GetNext ends the loop by returning null.
    m_listClip.MoveFirst();
    while (CMXSelectionRecord* pRecord = m_listClip.GetNext())
        delete pRecord;
    m_listClip.RemoveAll();
}

void CMXSelect::SetShape(CMXDraw* pDraw, int nShape)
{
    m_pDraw = pDraw;
    m_nShape = nShape;
    m_nBandState = 1;
    // The anchor is reset only if picked points were dropped.
    if (m_listPick.m_nCount > 0) {
        m_listPick.RemoveAll();
        m_vtAnchor = CMXVertex(0.0, 0.0, 0.0);
    }
}

void CMXSelect::Restart()
{
    EmptyLists();
    m_bMultiPick = 0;
    m_nSelectState = MX_SELECT_PICKING;
}

void CMXSelect::Reset()
{
    EmptyLists();
    m_bMultiPick = 0;
    m_nSelectState = MX_SELECT_IDLE;
}

/*
 * Clears the last snap's result and candidates before taking over a new pick rectangle.
 */
#include "Vector/MXSnap.h"

void CMXSnap::Clear()
{
    m_bFound = 0;
    m_listPick.RemoveAll();
    m_listCurrent.RemoveAll();
    m_listCandidate.RemoveAll();
    m_itCandidate = 0;
}

void CMXSnap::Snap(CMXMBR mbrPick)
{
    Clear();
    m_mbrPick = mbrPick;
}

void CMXSnap::SnapToNextCandidate() {}

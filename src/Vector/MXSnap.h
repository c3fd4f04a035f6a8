#pragma once
// The document's snap manager: on a chord of both mouse buttons the view asks it for an
// exact point on the entity under the cursor (end, centre, nearest or intersection
// point); the next left click then uses that point instead of the raw cursor position.

#include "Vector/MXCursorList.h"
#include "Vector/MXMBR.h"
#include "Vector/MXVertex.h"
#include "Vector/MXVertexList.h"

class CMXMapFileSet;
class CMXVectorEngine;

// Snap types.
enum : int
{
    MX_SNAP_END = 1,
    MX_SNAP_CENTER = 2,
    MX_SNAP_NEAR = 3,
    MX_SNAP_INTERSECT = 4,
};

class CMXSnap
{
public:
    CMXSnap() = default;
    CMXSnap(const CMXSnap&) = delete;
    CMXSnap& operator=(const CMXSnap&) = delete;

    // Searches every data set under the pick rectangle; sets m_vtSnap and m_bFound.
    void Snap(CMXMBR mbrPick);
    // Steps to the next candidate of the last snap.
    void SnapToNextCandidate();
    // Nothing snapped; lists emptied.
    void Clear();

    CMXCursorList m_listCurrent;
    CMXCursorList m_listCandidate;
    // Position in m_listCandidate of the next candidate for stepping.
    int m_itCandidate = 0;
    CMXVertexList m_listPick;
    CMXVertex m_vtSnap;
    int m_bFound = 0;
    int m_nSnapType = MX_SNAP_END;
    CMXMBR m_mbrPick;
    CMXMapFileSet* m_pMapFileSet = nullptr;
};

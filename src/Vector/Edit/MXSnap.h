#pragma once
// The document's snap manager: on a chord of both mouse buttons the view asks it for an
// exact point on the entity under the cursor (end, centre, nearest or intersection
// point); the next left click then uses that point instead of the raw cursor position.

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexList.h"

#include <functional>
#include <vector>

class CMXEntity;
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

    // Appends the hits of one data set to m_listCandidate, sorted by the distance of their
    // snap points from the pick centre (in arrival order for the intersection type); 1.
    int GatherCandidates(const CMXMBR& mbrPick, CMXVectorEngine* pDataSet);
    // The snap point of the entity for the current type (end, centre or near point).
    CMXVertex SnapPointOf(const CMXEntity& entity, const CMXVertex& vtCentre) const;
    CMXVertex SnapEndPoint(const CMXVertex& vtCentre, const CMXEntity& entity) const;
    CMXVertex SnapCenterPoint(const CMXVertex& vtCentre, const CMXEntity& entity) const;
    CMXVertex SnapNearPoint(const CMXVertex& vtCentre, const CMXEntity& entity) const;
    // The crossing of the candidates' outlines nearest to the centre: 1 with it in
    // vtOut, or 0 when no two candidates cross.
    int SnapIntersection(const CMXVertex& vtCentre, CMXVertex& vtOut);
    // Appends the crossings of the outline with the outlines of the candidates from
    // position nFrom on.
    void CollectIntersections(CMXVertexList& listOut, const CMXVertexList& outline, int nFrom) const;
    // Drops the current candidate and makes the next one current; after the last one the
    // candidates are emptied and nothing is snapped. Returns 1.
    int AdvanceCandidate();
    static bool OutlinesCross(const CMXVertexList& first, const CMXVertexList& second);

    // The first vertex of the input in progress of the active view's creation tool, or
    // null when there is no such tool or it holds no vertex yet. Set by the view; the
    // end-point snap prefers that vertex so that a line string or polygon can be closed
    // exactly on its start.
    std::function<const CMXVertex*()> m_fnGetFirstVertex;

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

private:
    // pickOutline is the closed outline of mbrPick.
    bool IsHit(const CMXEntity& entity, const CMXMBR& mbrPick, const CMXVertexList& pickOutline) const;
    // The current candidate (the one item of m_listCurrent), or null.
    const CMXEntity* GetCurrent() const;
    // The distances of m_listCandidate's entities from the pick centre, kept beside the
    // list while a search sorts into it.
    std::vector<double> m_arrCandidateDistance;
};

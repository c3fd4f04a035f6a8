#pragma once
// The document's selection manager: collects the entities that the editing tools work
// on, picked in the map view with a point, a rectangle, a line string or a polygon.
// It owns its lists and pick vertices but none of the entities they point at.

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexList.h"

#include <functional>
#include <vector>

class CMXDraw;
class CMXMapFileSet;
class CMXPolygon;
class CMXVectorEngine;

// Selection states.
enum : int
{
    MX_SELECT_IDLE = 1,    // no picking; clicks go to the tool only
    MX_SELECT_PICKING = 2, // clicks build a pick; nothing selected
    MX_SELECT_DONE = 3,    // a selection is complete
    MX_SELECT_PICKED = 4,  // one entity picked by a point; more candidates wait for right clicks
};

// A clipped entity of the Clip Inside / Clip Outside fences: the pieces on the selected
// side and the rest.
class CMXSelectionRecord
{
public:
    virtual ~CMXSelectionRecord() = default;
};

// The pieces are new entities that the record owns and frees with itself; a tool that
// adds a piece to a data set takes it out of the record's list first.
class CMXClipRecord : public CMXSelectionRecord
{
public:
    CMXClipRecord() = default;
    CMXClipRecord(const CMXClipRecord&) = delete;
    CMXClipRecord& operator=(const CMXClipRecord&) = delete;
    ~CMXClipRecord() override;

    // The entity the fence cuts (not owned).
    CMXEntity* m_pEntity = nullptr;
    CMXCursorList m_listSelectedPart;
    CMXCursorList m_listRemainder;
};

class CMXSelect
{
public:
    CMXSelect();
    ~CMXSelect();
    CMXSelect(const CMXSelect&) = delete;
    CMXSelect& operator=(const CMXSelect&) = delete;

    void SetShape(CMXDraw* pDraw, int nShape);
    // The renderer of the window the pick is drawn in next. The pick under way carries on
    // there (its vertices are map points); no band of it is on that window yet. Null when
    // the window goes: nothing is drawn until a window takes the pick up.
    void SetDraw(CMXDraw* pDraw);
    void SetAllFiles(bool bAllFiles) { m_bAllFiles = bAllFiles ? 1 : 0; }
    void SetMultiPick(bool bMulti) { m_bMultiPick = bMulti ? 1 : 0; }

    // Point pick with the pick rectangle; true when something was hit.
    bool SelectAtPoint(CMXMBR mbrPick);
    // 1 when something was hit in the data set, else 5.
    int PickInDataSet(const CMXMBR& mbrPick, CMXVectorEngine* pDataSet);
    // A left click while picking with shape 2, 3 or 4; returns 0xF02.
    short AddPickPoint(double x, double y);
    // Mouse move while picking with shape 2, 3 or 4; returns 0xF02.
    short DrawRubberBand(const CMXVertex& vtCursor);
    // Paint of the pick polyline. A repaint has wiped any band, so the band state
    // becomes 1 here as well.
    void DrawPickShape();
    void FinishRectangle();
    void FinishShapeSelection();
    // Right-button stepping through the entities under the last pick point; returns 1.
    int NextCandidate();
    // State 2 (picking), lists emptied.
    void Restart();
    // State 1 (idle), lists emptied.
    void Reset();

    // Fence searches of one data set; each returns 1. Hits are appended to
    // m_listSelected, clip records to m_listClip.
    int SelectByRectangle(CMXMBR mbrFence, CMXVectorEngine* pDataSet);
    // Uses the pick vertices as an open polyline.
    int SelectByLineString(CMXVectorEngine* pDataSet);
    // Uses the pick vertices as a closed ring.
    int SelectByPolygon(CMXVectorEngine* pDataSet);
    // Cuts a line, or each ring of a polygon, where it crosses the ring, walking its
    // vertices; appends one clip record (pieces on the wanted side selected) and returns
    // 1, or 5 for any other entity type.
    int ClipByRing(bool bInside, CMXEntity* pEntity, const CMXVertexList& ring);

    // True as soon as a segment of one list meets a segment of the other (crossing,
    // touching or sharing an end); false when either has fewer than two vertices.
    static bool OutlinesCross(const CMXVertexList& first, const CMXVertexList& second);

    CMXCursorList m_listCandidate;
    CMXSelectionList m_listClip;
    CMXCursorList m_listSelected;
    // Position in m_listCandidate of the next candidate for right-button stepping.
    int m_itCandidate = 0;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    int m_nShape = 1;
    int m_nSelectState = MX_SELECT_IDLE;
    int m_nFenceMode = 1;
    unsigned char m_bAllFiles = 0;
    unsigned char m_bMultiPick = 0;
    CMXVertexList m_listPick;
    unsigned char m_bEdgePickOnly = 0;
    CMXDraw* m_pDraw = nullptr;
    CMXVertex m_vtMoving;
    CMXVertex m_vtAnchor;
    int m_nBandState = 1;

private:
    void EmptyLists();
    // The data sets a search covers: every displayed one, or the active one.
    std::vector<CMXVectorEngine*> SearchedDataSets() const;
    // Appends the entity to m_listSelected unless it is there already; true when added.
    bool AddSelected(CMXEntity* pEntity);
    bool HitsAtPoint(CMXEntity& entity, const CMXMBR& mbrPick) const;
    bool HitsRectangle(CMXEntity& entity, const CMXMBR& mbrFence, const CMXVertexList& outline, int nFenceMode) const;
    bool HitsPolygon(CMXEntity& entity, const CMXVertexList& ring, int nFenceMode) const;
    // The rectangle and polygon searches: every entity of the data set's searched layers
    // is clipped at the ring (clip fence modes) or selected when hits says so.
    void SearchWithFence(CMXVectorEngine& dataSet, const CMXVertexList& ring,
                         const std::function<bool(CMXEntity&)>& hits);
    // The clip of one entity at the fence polygon; a record is appended when the overlay
    // leaves a selected piece.
    void ClipByFence(CMXEntity& entity, const CMXPolygon& fence, bool bInside);
    // Draws the rubber band as it stands (XOR mode already set).
    void DrawBand();
    // Whether the pick's window can be drawn on now: a renderer whose window is not
    // handling an event has no device context.
    bool CanDraw() const;

    // The entity the last point pick or candidate step appended to m_listSelected (the
    // one the next step replaces); null when that pick found its entity already selected.
    CMXEntity* m_pSteppedEntity = nullptr;
};

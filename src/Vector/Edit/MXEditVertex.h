#pragma once
// The vertex tool: inserts, deletes and moves a vertex of one line or polygon (its outer
// ring) and reverses the direction of lines, user-style lines and polygon outer rings.
// The click that completes the pick chooses the entity (and, for insert and move, the
// segment or the vertex); the next click acts. Insert and move draw a rubber band in XOR
// from the chosen place to the cursor.
//
// Every change replaces the entity by an edited copy under the same id (MXEditedCopy.h)
// and records one undo step (85 insert, 86 delete, 87 move and reverse). A polygon ring
// that was closed stays closed: its first and last vertex move and go together. A line is
// never left with fewer than two vertices, a ring never with fewer than four.
//
// The selected list and the entities are borrowed from the document's selection.
#include "Vector/Data/MXVertex.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXTool.h"

#include <functional>
#include <memory>
#include <vector>

class CMXCursorList;
class CMXVectorEngine;
class CMXVertexList;

// Where an inserted vertex goes.
enum MXInsertKind : short
{
    MX_INSERT_NONE = 0,
    MX_INSERT_BEFORE_FIRST = 1,
    MX_INSERT_AFTER_LAST = 2,
    MX_INSERT_AFTER_VERTEX = 3,
};

class CMXEditVertex : public CMXTool, public IMXHeldEntities
{
public:
    // Binds the tool in one of the modes 85, 86, 87, 92; any half-done edit is dropped.
    // Returns 1.
    int Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode);

    // byHasZ: 1 when the point was typed and its height is to be used.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byHasZ) override;
    short OnLButtonDown(CMXVertex vtPoint, std::uint8_t byHasZ, CMXCursorList* pSelected);
    // Called after the view's own right-button selection handling (which may have stepped
    // to the next candidate); always 0xF00.
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    void OnMouseMove(const CMXVertex& vtPoint) override;
    int GetStep() const override { return m_nStep; }
    // The entity being edited left the map: the pick starts over.
    bool DropUnlinked(const CMXLinkedEntities& linked) override;

    // A line's vertex list or a polygon's outer ring; null for every other type.
    static CMXVertexList* GetVertexList(CMXEntity* pEntity);
    // The vertex nearest in 2D (the first of equal distances); 0 for an empty list.
    static int FindNearestVertex(const CMXVertexList& list, double x, double y);
    // Within 4 device pixels of the first vertex: before it (m_nVertex 0); else of the
    // last: after it (m_nVertex n-1); else after the first vertex of the segment nearest
    // to the click.
    short FindInsertPosition(const CMXVertexList& list, double x, double y);
    // Reverses a line's or user-style line's vertices or a polygon's outer ring (holes
    // keep their order); false for every other type.
    static bool ReverseVertices(CMXEntity& entity);

    short m_nStep = 0;
    int m_nVertex = 0;
    CMXVertex m_vtCursor;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXEntity* m_pEntity = nullptr;
    CMXCursorList* m_pSelected = nullptr;
    short m_nInsertKind = MX_INSERT_NONE;
    // Shows a numbered command-window prompt; set by the view.
    std::function<void(int)> m_fnShowPrompt;
    // Makes the point the command window's last point (move: the chosen vertex).
    std::function<void(const CMXVertex&)> m_fnSetLastPoint;

private:
    short InsertClick(const CMXVertex& p, bool bHasZ, CMXCursorList* pSelected);
    short DeleteClick(const CMXVertex& p, CMXCursorList* pSelected);
    short MoveClick(const CMXVertex& p, bool bHasZ, CMXCursorList* pSelected);
    short ReverseClick(CMXCursorList* pSelected);
    // Chooses the insert place or the moved vertex of m_pEntity at the point.
    void ChooseInsertPlace(double x, double y);
    // Replaces m_pEntity by the copy and records the step.
    void Commit(std::unique_ptr<CMXEntity> copy, short nOperation);
    void Reset();
    // The fixed ends of the rubber band; empty when no band is drawn.
    std::vector<CMXVertex> BandEnds() const;
    void DrawBand(const std::vector<CMXVertex>& ends);
    void EraseBand();
    void Prompt(int nPrompt) const;
};

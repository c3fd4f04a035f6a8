/*
 * Turns two clicks into one change to a vertex or to the direction of an entity. The first click
 * of a mode handler stores the borrowed selection and, for insert and move, the entity and vertex
 * index; the second clones the entity, edits the clone and hands it to Commit, which swaps it in
 * and records the undo step. Reversing runs the same two steps but handles a whole selection in
 * its own loop. Between the clicks BandEnds derives the rubber band from m_pEntity, m_nVertex and
 * m_nInsertKind, so a visible band has to be erased before any of these change. m_nState is 1
 * while no band is on screen and 0 once one has been drawn.
 */
#include "Vector/Edit/MXEditVertex.h"

#include "Vector/Engine/MXLinkedEntities.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Edit/MXEditEntity.h"
#include "Vector/Edit/MXEditedCopy.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Device pixels within which a pick near an end of the line inserts before or after it.
constexpr double kEndReach = 4.0;

bool IsLineOrPolygon(const CMXEntity* entity)
{
    return entity && (entity->GetType() == MX_ENTITY_LINE || entity->GetType() == MX_ENTITY_POLYGON);
}

// The comparison is exact and looks at x and y only, so ends that differ just in height still
// count as closed.
bool IsClosed(const CMXVertexList& list)
{
    const int n = list.GetCount();
    return n >= 2 && list.m_arrVertex[0].x == list.m_arrVertex[n - 1].x &&
           list.m_arrVertex[0].y == list.m_arrVertex[n - 1].y;
}

// A list the tool can edit without reading vertices that are not there: a line of two
// vertices or more, a ring of three or more.
const CMXVertexList* EditableList(CMXEntity* entity)
{
    // Insert and move go through this check on both clicks, so an entity that is too short is
    // turned away before any index into it is used. DeleteClick applies its own, stricter minimum
    // instead.
    const CMXVertexList* list = CMXEditVertex::GetVertexList(entity);
    if (!list)
        return nullptr;
    const int nMinimum = entity->GetType() == MX_ENTITY_POLYGON ? 3 : 2;
    return list->GetCount() >= nMinimum ? list : nullptr;
}

// Insert, delete and move act on the first selected entity only; an empty or null list gives null.
CMXEntity* FirstOf(const CMXCursorList* list)
{
    return list && list->GetCount() > 0 ? *list->begin() : nullptr;
}

} // namespace

int CMXEditVertex::Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode)
{
    m_pVectorEngine = pVectorEngine;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    m_nMode = nMode;
    m_nStep = 0;
    m_pSelected = nullptr;
    m_pEntity = nullptr;
    m_nInsertKind = MX_INSERT_NONE;
    // No band is on screen yet, so the first mouse move must not try to erase one. The two
    // callbacks are left alone and survive a new Init.
    m_nState = 1;
    return 1;
}

// The result points into the entity itself, so writing through it changes that entity; the click
// handlers therefore write only to the list of a clone. User-style lines give null here, which
// keeps them out of insert, delete and move although they can be reversed.
CMXVertexList* CMXEditVertex::GetVertexList(CMXEntity* pEntity)
{
    if (!pEntity)
        return nullptr;
    if (pEntity->GetType() == MX_ENTITY_LINE)
        return &static_cast<CMXLine*>(pEntity)->m_mxVertices;
    if (pEntity->GetType() == MX_ENTITY_POLYGON)
        return static_cast<CMXPolygon*>(pEntity)->GetRing(0);
    return nullptr;
}

int CMXEditVertex::FindNearestVertex(const CMXVertexList& list, double x, double y)
{
    int nNearest = 0;
    double dNearest = 0.0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const double d = MXDistance2D(list.m_arrVertex[i].x, list.m_arrVertex[i].y, x, y);
        // The strict comparison matters for a closed ring: its first and last vertex are equally
        // far from the click, so index 0 wins over n - 1.
        if (i == 0 || d < dNearest) {
            nNearest = i;
            dNearest = d;
        }
    }
    return nNearest;
}

short CMXEditVertex::FindInsertPosition(const CMXVertexList& list, double x, double y)
{
    const int n = list.GetCount();
    if (n > 0 && m_pDraw) {
        // Reach is measured on the device, so it stays the same at every zoom. An offset of (3, 2)
        // pixels is about 3.6 and reaches; (4, 0) is exactly 4 and does not. The first vertex is
        // tested first and wins when both ends are in reach.
        const QPoint click = m_pDraw->WorldToDevice(CMXVertex(x, y, 0.0));
        auto reaches = [&](const CMXVertex& v) {
            const QPoint d = m_pDraw->WorldToDevice(v) - click;
            return std::hypot(double(d.x()), double(d.y())) < kEndReach;
        };
        if (reaches(list.m_arrVertex[0])) {
            m_nVertex = 0;
            return MX_INSERT_BEFORE_FIRST;
        }
        if (reaches(list.m_arrVertex[n - 1])) {
            m_nVertex = n - 1;
            return MX_INSERT_AFTER_LAST;
        }
    }
    // The segment truly nearest the click: the bounding-box rule of MXNearestSegmentIndex
    // measures a click beside a vertical or horizontal segment to its ends only.
    CMXVertex closest;
    // The clamp keeps m_nVertex at n - 2 or below, so in a list of two or more vertices m_nVertex
    // + 1 is a valid index too.
    m_nVertex = std::clamp(MXClosestPointOnVertexList(&closest, &list, x, y), 0, std::max(0, n - 2));
    return MX_INSERT_AFTER_VERTEX;
}

bool CMXEditVertex::ReverseVertices(CMXEntity& entity)
{
    CMXVertexList* list = nullptr;
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
        list = &static_cast<CMXLine&>(entity).m_mxVertices;
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        list = &static_cast<CMXUserStyleLine&>(entity).m_mxVertices;
        break;
    case MX_ENTITY_POLYGON:
        list = static_cast<CMXPolygon&>(entity).GetRing(0);
        break;
    default:
        return false;
    }
    // The vertices are swapped in place. A closed ring A B C A becomes A C B A and stays closed.
    // An empty or single-vertex list is left as it is and still counts as a supported type.
    if (list && list->GetCount() > 1)
        std::reverse(list->m_arrVertex, list->m_arrVertex + list->GetCount());
    return true;
}

short CMXEditVertex::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byHasZ)
{
    // The tool keeps this pointer in m_pSelected after the call returns, so the selection's list
    // has to live until the second click.
    return OnLButtonDown(vtPoint, byHasZ, &select.m_listSelected);
}

short CMXEditVertex::OnLButtonDown(CMXVertex vtPoint, std::uint8_t byHasZ, CMXCursorList* pSelected)
{
    switch (m_nMode) {
    case MX_MODE_VERTEX_INSERT:
        return InsertClick(vtPoint, byHasZ != 0, pSelected);
    case MX_MODE_VERTEX_DELETE:
        return DeleteClick(vtPoint, pSelected);
    case MX_MODE_VERTEX_MOVE:
        return MoveClick(vtPoint, byHasZ != 0, pSelected);
    case MX_MODE_REVERSE_DIRECTION:
        return ReverseClick(pSelected);
    default:
        return MX_TOOL_DONE;
    }
}

// Leaves m_nVertex untouched when the entity cannot be edited; the second click checks the entity
// again before it uses the index.
void CMXEditVertex::ChooseInsertPlace(double x, double y)
{
    const CMXVertexList* list = EditableList(m_pEntity);
    if (!list)
        return;
    if (m_nMode == MX_MODE_VERTEX_MOVE) {
        m_nVertex = FindNearestVertex(*list, x, y);
        return;
    }
    m_nInsertKind = FindInsertPosition(*list, x, y);
    if (m_pEntity->GetType() == MX_ENTITY_POLYGON) {
        // Inside the ring, between two of its vertices: the closing vertex stays last.
        m_nInsertKind = MX_INSERT_AFTER_VERTEX;
        // In an open ring of 5, a click near the last vertex gives index 4, which becomes 3, so
        // the new vertex goes in at 4, ahead of the last one. In a closed ring the same click
        // reaches vertex 0 first and inserts at index 1.
        m_nVertex = std::min(m_nVertex, list->GetCount() - 2);
    }
}

short CMXEditVertex::InsertClick(const CMXVertex& p, bool bHasZ, CMXCursorList* pSelected)
{
    if (m_nStep == 0) {
        m_pSelected = pSelected;
        m_pEntity = FirstOf(pSelected);
        ChooseInsertPlace(p.x, p.y);
        m_vtCursor = CMXVertex(p.x, p.y, 0.0);
        // The step advances even when nothing editable was picked; the second click then shows the
        // prompt.
        m_nStep = 1;
        m_nState = 1;
        return MX_TOOL_DONE;
    }
    m_nStep = 0;
    m_nState = 1;
    const CMXVertexList* list = EditableList(m_pEntity);
    if (!IsLineOrPolygon(m_pEntity) || !list) {
        Prompt(MX_PROMPT_WRONG_ENTITY);
        return MX_TOOL_REDRAW;
    }
    std::unique_ptr<CMXEntity> copy = m_pEntity->Clone();
    CMXVertexList* target = GetVertexList(copy.get());
    const int n = list->GetCount();
    // With m_nVertex 2 in a list of 5, the new vertex goes in at index 3, between old vertices 2
    // and 3, and may borrow its height from old vertex 3. After the last vertex the two differ:
    // the insert index is 5 but the height comes from vertex 4.
    int nAt = m_nVertex + 1;
    int nNeighbour = m_nVertex + 1;
    if (m_nInsertKind == MX_INSERT_BEFORE_FIRST)
        nAt = nNeighbour = 0;
    else if (m_nInsertKind == MX_INSERT_AFTER_LAST)
        nAt = n, nNeighbour = n - 1;
    // An insert index may equal n, which appends, while the neighbour is read from the list and
    // must stay at n - 1 or below.
    nAt = std::clamp(nAt, 0, n);
    nNeighbour = std::clamp(nNeighbour, 0, n - 1);
    // A clicked point takes the height of the vertex it goes before (or of the end it extends).
    const double z = bHasZ ? p.z : list->m_arrVertex[nNeighbour].z;
    target->InsertAt(nAt, CMXVertex(p.x, p.y, z));
    Commit(std::move(copy), MX_MODE_VERTEX_INSERT);
    return MX_TOOL_REDRAW;
}

short CMXEditVertex::DeleteClick(const CMXVertex& p, CMXCursorList* pSelected)
{
    if (m_nStep == 0) {
        m_pSelected = pSelected;
        m_nStep = 1;
        return MX_TOOL_DONE;
    }
    // Delete takes its entity from the stored list only now, at the second click, so it sees
    // whatever is first in the list at that moment.
    m_pEntity = FirstOf(m_pSelected);
    const CMXVertexList* list = GetVertexList(m_pEntity);
    if (!list) {
        Reset();
        return MX_TOOL_REDRAW;
    }
    const int n = list->GetCount();
    const bool bPolygon = m_pEntity->GetType() == MX_ENTITY_POLYGON;
    // A line keeps two vertices, a ring three distinct ones and its closing vertex.
    if ((!bPolygon && n <= 2) || (bPolygon && n <= 4)) {
        Reset();
        return MX_TOOL_REDRAW;
    }
    m_nVertex = FindNearestVertex(*list, p.x, p.y);
    std::unique_ptr<CMXEntity> copy = m_pEntity->Clone();
    CMXVertexList* target = GetVertexList(copy.get());
    // Ring A B C D A loses A as follows: removing index 0 leaves B C D A, removing the new last
    // vertex leaves B C D, and adding the first again gives B C D B. An open ring has no closing
    // copy and simply loses the one vertex.
    if (bPolygon && IsClosed(*list) && (m_nVertex == 0 || m_nVertex == n - 1)) {
        // The start vertex goes with its closing copy; the ring closes on the second vertex.
        target->RemoveAt(0);
        target->RemoveAt(target->GetCount() - 1);
        target->AddVertex(target->m_arrVertex[0]);
    } else {
        target->RemoveAt(m_nVertex);
    }
    // Commit reads m_pEntity, so it has to run before Reset clears it.
    Commit(std::move(copy), MX_MODE_VERTEX_DELETE);
    Reset();
    return MX_TOOL_REDRAW;
}

short CMXEditVertex::MoveClick(const CMXVertex& p, bool bHasZ, CMXCursorList* pSelected)
{
    if (m_nStep == 0) {
        m_pSelected = pSelected;
        m_pEntity = FirstOf(pSelected);
        if (const CMXVertexList* list = EditableList(m_pEntity)) {
            m_nVertex = FindNearestVertex(*list, p.x, p.y);
            m_vtCursor = list->m_arrVertex[m_nVertex];
            // Relative input typed next starts from the chosen vertex.
            if (m_fnSetLastPoint)
                m_fnSetLastPoint(m_vtCursor);
        }
        m_nState = 1;
        m_nStep = 1;
        return MX_TOOL_DONE;
    }
    const CMXVertexList* list = EditableList(m_pEntity);
    // The list is fetched again because the entity may have changed since the first click; an
    // index past its end drops the edit.
    if (!IsLineOrPolygon(m_pEntity) || !list || m_nVertex >= list->GetCount()) {
        Reset();
        return MX_TOOL_REDRAW;
    }
    const int n = list->GetCount();
    std::unique_ptr<CMXEntity> copy = m_pEntity->Clone();
    CMXVertexList* target = GetVertexList(copy.get());
    auto moveTo = [&](int nIndex) {
        CMXVertex& v = target->m_arrVertex[nIndex];
        // A clicked point carries no height of its own, so the vertex keeps its z; at the joint of
        // a closed ring each of the two copies keeps its own.
        v = CMXVertex(p.x, p.y, bHasZ ? p.z : v.z);
    };
    if (m_pEntity->GetType() == MX_ENTITY_POLYGON && IsClosed(*list) && (m_nVertex == 0 || m_nVertex == n - 1)) {
        moveTo(0);
        moveTo(n - 1);
    } else {
        moveTo(m_nVertex);
    }
    Commit(std::move(copy), MX_MODE_VERTEX_MOVE);
    Reset();
    return MX_TOOL_REDRAW;
}

short CMXEditVertex::ReverseClick(CMXCursorList* pSelected)
{
    if (m_nStep == 0) {
        m_pSelected = pSelected;
        m_nStep = 1;
        return MX_TOOL_DONE;
    }
    m_nStep = 0;
    CMXCursorList before;
    CMXCursorList after;
    if (m_pSelected && m_pVectorEngine) {
        // The loop walks a snapshot, so it does not depend on the selection list staying unchanged
        // while entities are replaced.
        const std::vector<CMXEntity*> entities(m_pSelected->begin(), m_pSelected->end());
        CMXEditedCopies copies(*m_pVectorEngine);
        for (CMXEntity* entity : entities) {
            if (!entity || (!IsLineOrPolygon(entity) && entity->GetType() != MX_ENTITY_USER_STYLE_LINE))
                continue;
            std::unique_ptr<CMXEntity> copy = entity->Clone();
            ReverseVertices(*copy);
            // An entity goes into both lists or neither, so entries at the same position in before
            // and after belong together even when a copy is refused.
            if (CMXEntity* added = copies.Put(*entity, std::move(copy))) {
                before.AddTail(entity);
                after.AddTail(added);
            }
        }
        copies.Finish();
    }
    // Reversing is recorded under the move code; a selection with nothing to reverse
    // leaves no step that undo would spend on nothing.
    if (after.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, MX_MODE_VERTEX_MOVE);
    return MX_TOOL_REDRAW;
}

void CMXEditVertex::Commit(std::unique_ptr<CMXEntity> copy, short nOperation)
{
    if (!m_pVectorEngine || !m_pEntity)
        return;
    CMXEntity* old = m_pEntity;
    // Ownership of the copy passes on here. A null result means that no new version was added, so
    // no undo step is recorded; without an undo manager the change stands but cannot be undone
    // through it.
    CMXEntity* added = MXPutEditedCopy(*m_pVectorEngine, *old, std::move(copy));
    if (!added || !m_pUndoManager)
        return;
    CMXCursorList before;
    CMXCursorList after;
    before.AddTail(old);
    after.AddTail(added);
    m_pUndoManager->AddModifyRecord(&before, &after, nOperation);
}

void CMXEditVertex::Reset()
{
    m_nStep = 0;
    m_pEntity = nullptr;
    m_nVertex = 0;
}

short CMXEditVertex::OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    const bool bBand = m_nMode == MX_MODE_VERTEX_INSERT || m_nMode == MX_MODE_VERTEX_MOVE;
    // The band must go before the entity or index changes below, since XOR erases only when
    // exactly the same segments are drawn again.
    if (bBand && m_nState == 0)
        EraseBand();
    if (select.m_nSelectState == MX_SELECT_PICKED) {
        // The view stepped to the next candidate under the pick point: edit that one.
        m_pEntity = FirstOf(m_pSelected ? m_pSelected : &select.m_listSelected);
        if (bBand)
            ChooseInsertPlace(vtPoint.x, vtPoint.y);
        if (m_nMode == MX_MODE_VERTEX_INSERT)
            m_vtCursor = CMXVertex(vtPoint.x, vtPoint.y, 0.0);
        m_nState = 1;
    } else {
        m_nStep = 0;
        m_pEntity = nullptr;
        m_vtCursor = CMXVertex(0.0, 0.0, 0.0);
    }
    return MX_TOOL_DONE;
}

std::vector<CMXVertex> CMXEditVertex::BandEnds() const
{
    std::vector<CMXVertex> ends;
    if (m_nStep != 1 || (m_nMode != MX_MODE_VERTEX_INSERT && m_nMode != MX_MODE_VERTEX_MOVE))
        return ends;
    const CMXVertexList* list = EditableList(m_pEntity);
    if (!list)
        return ends;
    const int n = list->GetCount();
    const int k = m_nVertex;
    const bool bPolygon = m_pEntity->GetType() == MX_ENTITY_POLYGON;
    std::vector<int> indices;
    if (m_nMode == MX_MODE_VERTEX_INSERT) {
        if (m_nInsertKind == MX_INSERT_BEFORE_FIRST)
            indices = {0};
        else if (m_nInsertKind == MX_INSERT_AFTER_LAST)
            indices = {n - 1};
        else
            indices = {k, k + 1};
    } else if (k == 0) {
        // In a closed ring of 5, vertex 4 repeats vertex 0, so the neighbours of vertex 0 are 1
        // and 3, not 4. The end of a line has one neighbour and so gets a single segment.
        indices = bPolygon ? std::vector<int>{1, n - 2} : std::vector<int>{1};
    } else if (k == n - 1) {
        indices = bPolygon ? std::vector<int>{n - 2, 1} : std::vector<int>{n - 2};
    } else {
        indices = {k - 1, k + 1};
    }
    // Drops indices outside the list, such as those left over when the list has become shorter
    // since the pick.
    for (int i : indices)
        if (i >= 0 && i < n)
            ends.push_back(list->m_arrVertex[i]);
    return ends;
}

// Callers make sure that m_pDraw is set and switch XOR mode on around the call. Drawing twice with
// the same cursor and ends restores the screen.
void CMXEditVertex::DrawBand(const std::vector<CMXVertex>& ends)
{
    for (const CMXVertex& end : ends)
        m_pDraw->DrawSegment(m_vtCursor, end);
}

void CMXEditVertex::EraseBand()
{
    const std::vector<CMXVertex> ends = BandEnds();
    if (ends.empty() || !m_pDraw || !m_pDraw->m_pDC)
        return;
    m_pDraw->SetXorMode(true);
    DrawBand(ends);
    m_pDraw->SetXorMode(false);
    m_nState = 1;
}

void CMXEditVertex::OnMouseMove(const CMXVertex& vtPoint)
{
    const std::vector<CMXVertex> ends = BandEnds();
    if (ends.empty() || !m_pDraw || !m_pDraw->m_pDC)
        return;
    m_pDraw->SetXorMode(true);
    // The first move after a pick only draws. Each later one first redraws the band at the old
    // m_vtCursor to erase it, which is why the cursor is updated between the two draws.
    if (m_nState == 1)
        m_nState = 0;
    else
        DrawBand(ends);
    m_vtCursor = vtPoint;
    DrawBand(ends);
    m_pDraw->SetXorMode(false);
}

void CMXEditVertex::Prompt(int nPrompt) const
{
    if (m_fnShowPrompt)
        m_fnShowPrompt(nPrompt);
}

bool CMXEditVertex::DropUnlinked(const CMXLinkedEntities& linked)
{
    // True is returned only when a held entity was really dropped. In delete mode no entity is
    // held between the clicks unless a right click chose one.
    if (!m_pEntity || linked.Has(m_pEntity))
        return false;
    Reset();
    m_nState = 1;
    return true;
}

/*
 * Collects map entities for the editing tools, either from one pick box or from a fence built
 * click by click. AddPickPoint stores the clicks in m_listPick and hands a finished rectangle or
 * polygon to the searches; a line string is ended by a call to FinishShapeSelection instead.
 * Between clicks DrawRubberBand shows the next segment, and both use m_nBandState to know whether
 * an XOR band is on the screen. The searches walk the layers of the data sets and fill
 * m_listSelected or, in fence modes 5 and 6, m_listClip, whose records own the newly cut pieces.
 */
#include "Vector/Edit/MXSelect.h"

#include "GeoProcess/MXGeometry.h"
#include "GeoProcess/MXGeosBridge.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Edit/MXPickSupport.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The tool result the view reads as "feedback changed, nothing more to do".
constexpr short kResultChanged = 0x0F02;
// A polygon fence closes when a click lands less than this many device pixels from its
// first vertex in both directions; the rubber band shows the closing segment under the
// same rule, so what the band shows is what the click does.
constexpr int kCloseDistance = 10;

// MXPointInRing gives -1 for a point outside, so a point on the edge counts as inside, and
// AnyOutside does not count it as outside.
bool InsideOrOn(const CMXVertexList& ring, const CMXVertex& v)
{
    return MXPointInRing(&ring, v.x, v.y) != -1;
}

// Looks at vertices only. A segment can pass through the ring with both ends outside it, so
// callers that care add an OutlinesCross test.
bool AnyInsideOrOn(const CMXVertexList& ring, const CMXVertexList& list)
{
    for (int i = 0; i < list.m_nCount; ++i)
        if (InsideOrOn(ring, list.m_arrVertex[i]))
            return true;
    return false;
}

// An empty list gives false, so "not outside" holds for it; HitsPolygon turns away entities whose
// first outline is empty before it relies on that.
bool AnyOutside(const CMXVertexList& ring, const CMXVertexList& list)
{
    for (int i = 0; i < list.m_nCount; ++i)
        if (!InsideOrOn(ring, list.m_arrVertex[i]))
            return true;
    return false;
}

bool IsLineType(int nType)
{
    return nType == MX_ENTITY_LINE || nType == MX_ENTITY_USER_STYLE_LINE;
}

bool IsCurveType(int nType)
{
    return nType == MX_ENTITY_CIRCLE || nType == MX_ENTITY_ELLIPSE || nType == MX_ENTITY_ARC;
}

bool IsPlacedType(int nType)
{
    return nType == MX_ENTITY_POINT || nType == MX_ENTITY_SYMBOL || nType == MX_ENTITY_TEXT;
}

// The fence as a polygon entity of one ring, for the geometry engine.
std::unique_ptr<CMXPolygon> MakeFencePolygon(const CMXVertexList& ring)
{
    // The ring is copied, so the fence owns its vertices and the caller's list stays as it is.
    auto fence = std::make_unique<CMXPolygon>();
    fence->m_ringList.push_back(std::make_unique<CMXVertexList>(ring));
    fence->UpdateMBR();
    return fence;
}

// Frees the entities of an overlay result that no record took over.
struct PieceListDeleter
{
    void operator()(CMXCursorList* list) const
    {
        // The entities are freed before the list that leads to them. Code that has moved them to
        // another owner must empty this list first, or they would be freed under the new owner.
        if (list)
            list->DeleteAllEntities();
        delete list;
    }
};

// Starts a new line at the given vertex with the id, layer and style of the entity being cut. The
// caller holds it until it is put in a list of a clip record.
CMXLine* StartPiece(const CMXEntity& entity, const CMXVertex& first)
{
    auto* piece = new CMXLine;
    piece->m_nId = entity.m_nId;
    piece->SetByLayer(entity.IsByLayer());
    piece->m_crLineColor = entity.m_crLineColor;
    piece->m_nLineType = entity.m_nLineType;
    piece->m_nLineWidth = entity.m_nLineWidth;
    piece->m_nLayerId = entity.m_nLayerId;
    piece->AddVertex(first.x, first.y, first.z);
    return piece;
}

// The crossing point with z taken along the segment a-b.
CMXVertex WithInterpolatedZ(const CMXVertex& a, const CMXVertex& b, CMXVertex hit)
{
    const double length = MXDistance2D(a.x, a.y, b.x, b.y);
    // With z 10 at a, z 20 at b, a length of 10 and the hit 4 from a, t is 0.4 and z becomes 14. A
    // segment of no length keeps the z of a and avoids a division by zero.
    const double t = length > 0.0 ? MXDistance2D(a.x, a.y, hit.x, hit.y) / length : 0.0;
    hit.z = a.z + (b.z - a.z) * t;
    return hit;
}

} // namespace

CMXClipRecord::~CMXClipRecord()
{
    m_listSelectedPart.DeleteAllEntities();
    m_listRemainder.DeleteAllEntities();
}

CMXSelect::CMXSelect() = default;

CMXSelect::~CMXSelect()
{
    EmptyLists();
}

// Only the clip records are deleted. The candidate position and the stepped entity are cleared
// along with the lists, so that a later NextCandidate does not work from a pick that is gone.
void CMXSelect::EmptyLists()
{
    m_listPick.RemoveAll();
    m_listSelected.RemoveAll();
    m_listCandidate.RemoveAll();
    m_itCandidate = 0;
    m_pSteppedEntity = nullptr;
    m_listClip.MoveFirst();
    // The virtual destructor of the base record lets a CMXClipRecord free its pieces as well. This
    // has to run before RemoveAll, while the list still leads to the records.
    while (CMXSelectionRecord* pRecord = m_listClip.GetNext())
        delete pRecord;
    m_listClip.RemoveAll();
}

void CMXSelect::SetShape(CMXDraw* pDraw, int nShape)
{
    m_pDraw = pDraw;
    m_nShape = nShape;
    // State 1 means no band is on the screen, 0 means one is. DrawBand goes by m_nShape, so an
    // erase after the change would draw the new shape's form and not wipe the old one.
    m_nBandState = 1;
    if (m_listPick.m_nCount > 0) {
        m_listPick.RemoveAll();
        m_vtAnchor = CMXVertex(0.0, 0.0, 0.0);
    }
}

void CMXSelect::SetDraw(CMXDraw* pDraw)
{
    if (pDraw == m_pDraw)
        return;
    m_pDraw = pDraw;
    m_nBandState = 1;
}

void CMXSelect::Restart()
{
    EmptyLists();
    // Multi-pick is switched off as well, so a caller that wants it must set it again after a
    // restart.
    m_bMultiPick = 0;
    m_nSelectState = MX_SELECT_PICKING;
}

void CMXSelect::Reset()
{
    EmptyLists();
    m_bMultiPick = 0;
    m_nSelectState = MX_SELECT_IDLE;
}

std::vector<CMXVectorEngine*> CMXSelect::SearchedDataSets() const
{
    std::vector<CMXVectorEngine*> dataSets;
    if (!m_pMapFileSet)
        return dataSets;
    // With m_bAllFiles only visible data sets are taken; otherwise the active one is taken without
    // a look at its visibility. Without a file set the list is empty and the searches do nothing.
    if (m_bAllFiles) {
        for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets)
            if (dataSet && dataSet->m_bVisible)
                dataSets.push_back(dataSet);
    } else if (CMXVectorEngine* active = m_pMapFileSet->GetActive()) {
        dataSets.push_back(active);
    }
    return dataSets;
}

bool CMXSelect::AddSelected(CMXEntity* pEntity)
{
    const bool bPresent = std::find(m_listSelected.begin(), m_listSelected.end(), pEntity) != m_listSelected.end();
    // A re-picked entity moves to the end, so the last selected entity is always the one
    // just picked, but it is never held twice.
    if (bPresent)
        m_listSelected.Remove(pEntity);
    m_listSelected.AddTail(pEntity);
    return !bPresent;
}

// ---- Point pick --------------------------------------------------------------------

bool CMXSelect::SelectAtPoint(CMXMBR mbrPick)
{
    m_listPick.RemoveAll();
    m_listCandidate.RemoveAll();
    m_itCandidate = 0;
    // HitsAtPoint compares outlines with m_listPick, so the pick box must be stored there before
    // the first data set is searched.
    m_listPick.SetRectangle(mbrPick);

    bool bHit = false;
    // The call stands before the || so that each data set is searched even after a hit. The other
    // way round, the candidates of the later ones would be missing.
    for (CMXVectorEngine* dataSet : SearchedDataSets())
        bHit = PickInDataSet(mbrPick, dataSet) == 1 || bHit;

    // The first candidate is selected at once and m_itCandidate moves past it. If it was selected
    // before, m_pSteppedEntity stays null so that NextCandidate does not take it out. A miss
    // leaves the selection and the state as they were.
    if (m_listCandidate.GetCount() > 0) {
        CMXEntity* first = m_listCandidate.GetAt(0);
        m_itCandidate = 1;
        m_pSteppedEntity = AddSelected(first) ? first : nullptr;
        m_nSelectState = m_bMultiPick ? MX_SELECT_DONE : MX_SELECT_PICKED;
    }
    return bHit;
}

int CMXSelect::PickInDataSet(const CMXMBR& mbrPick, CMXVectorEngine* pDataSet)
{
    if (!pDataSet)
        return MX_RESULT_FAILURE;
    bool bHit = false;
    // The layer order decides the candidate order, and so which entity is selected first and which
    // follow on stepping. The boxes of the layer and then of the entity are compared first to
    // spare the outline tests.
    for (CMXSystemLayer* layer : MXLayersInPriorityOrder(*pDataSet)) {
        if (mbrPick.GetRelation(layer->m_mxMBR) == MX_MBR_DISJOINT)
            continue;
        for (CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity || mbrPick.GetRelation(entity->m_mxMBR) == MX_MBR_DISJOINT)
                continue;
            if (HitsAtPoint(*entity, mbrPick)) {
                m_listCandidate.AddTail(entity);
                bHit = true;
            }
        }
    }
    return bHit ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

bool CMXSelect::HitsAtPoint(CMXEntity& entity, const CMXMBR& mbrPick) const
{
    const int nType = entity.GetType();
    // PickInDataSet has already found the boxes to overlap, and for these types that is the whole
    // test.
    if (IsPlacedType(nType))
        return true;
    if (nType == MX_ENTITY_CIRCLE)
        return MXCirclePassesNearPickCentre(static_cast<const CMXCircle&>(entity), mbrPick);
    const CMXEntityOutlines outlines(entity);
    // A line lying wholly inside the pick box never meets the box's edge, so the crossing test
    // alone would miss it; the box relation covers that case.
    if (IsLineType(nType))
        return (outlines.GetCount() > 0 && OutlinesCross(outlines[0], m_listPick)) ||
               mbrPick.GetRelation(entity.m_mxMBR) == MX_MBR_CONTAINS;
    if (nType == MX_ENTITY_POLYGON) {
        const CMXVertex centre = mbrPick.GetCentre();
        // Unless m_bEdgePickOnly is set, a pick centre inside or on one of the rings is a hit too.
        // Each ring is judged by itself, so an inner ring takes nothing away from the outer one.
        for (const CMXVertexList* ring : outlines) {
            if (OutlinesCross(*ring, m_listPick))
                return true;
            if (!m_bEdgePickOnly && InsideOrOn(*ring, centre))
                return true;
        }
        return false;
    }
    // Ellipses and arcs: their sampled outline.
    return outlines.GetCount() > 0 && OutlinesCross(outlines[0], m_listPick);
}

int CMXSelect::NextCandidate()
{
    // The last choice is taken back first, so a step replaces one entity. With candidates A, B, C
    // and A picked, the first step removes A and selects B, the second removes B and selects C,
    // and the third finds none left.
    if (m_pSteppedEntity)
        m_listSelected.Remove(m_pSteppedEntity);
    m_pSteppedEntity = nullptr;
    // Entities already selected by earlier Ctrl-picks are not stepped onto: removing them
    // at the next step would drop a selection the user made.
    const int nCount = m_listCandidate.GetCount();
    while (m_itCandidate < nCount && std::find(m_listSelected.begin(), m_listSelected.end(),
                                               m_listCandidate.GetAt(m_itCandidate)) != m_listSelected.end())
        ++m_itCandidate;
    // When the candidates run out, Reset empties all lists, earlier multi-picks included. It
    // leaves the state idle, so the state is set back to picking for the next click.
    if (m_itCandidate >= nCount) {
        Reset();
        m_nSelectState = MX_SELECT_PICKING;
        return 1;
    }
    m_pSteppedEntity = m_listCandidate.GetAt(m_itCandidate++);
    m_listSelected.AddTail(m_pSteppedEntity);
    return 1;
}

// Compares segment pairs until the first meeting, so the cost grows with the product of both
// vertex counts. An outline lying wholly inside the other without touching it gives false, so
// containment has to be tested separately.
bool CMXSelect::OutlinesCross(const CMXVertexList& first, const CMXVertexList& second)
{
    for (int i = 0; i + 1 < first.m_nCount; ++i)
        for (int j = 0; j + 1 < second.m_nCount; ++j)
            if (MXSegmentsShareAPoint(first.m_arrVertex[i], first.m_arrVertex[i + 1], second.m_arrVertex[j],
                                      second.m_arrVertex[j + 1]))
                return true;
    return false;
}

// ---- Shape picking -------------------------------------------------------------------

bool CMXSelect::CanDraw() const
{
    return m_pDraw && m_pDraw->m_pDC;
}

// Drawing the same band twice in XOR mode wipes it, so this both draws and erases. Erasing works
// only while m_nShape, m_vtAnchor and m_vtMoving still hold the values the band was drawn with.
void CMXSelect::DrawBand()
{
    if (m_nShape == 2)
        m_pDraw->DrawRect(m_vtAnchor, m_vtMoving);
    else if (m_nShape == 3 || m_nShape == 4)
        m_pDraw->DrawSegment(m_vtAnchor, m_vtMoving);
}

short CMXSelect::AddPickPoint(double x, double y)
{
    const CMXVertex point(x, y, 0.0);
    // A band is erased only when one is on the screen: after a repaint there is none,
    // and drawing it again in XOR would leave it behind.
    auto eraseBand = [this] {
        // XOR mode stays on when this returns, even if there was no band; the caller switches it
        // off.
        m_pDraw->SetXorMode(true);
        if (m_nBandState == 0)
            DrawBand();
    };
    // The vertex is stored even when nothing can be drawn, so the pick itself does not depend on
    // the window. A first vertex has no segment to draw and only sets the anchor.
    auto addVertex = [&] {
        if (m_listPick.m_nCount > 0 && CanDraw()) {
            eraseBand();
            m_pDraw->DrawSegment(m_listPick.m_arrVertex[m_listPick.m_nCount - 1], point);
            m_pDraw->SetXorMode(false);
        }
        m_listPick.AddVertex(point);
        m_vtAnchor = m_vtMoving = point;
    };

    if (m_nShape == 2) {
        if (m_listPick.m_nCount == 0) {
            m_listPick.AddVertex(point);
            m_vtAnchor = m_vtMoving = point;
        } else {
            if (CanDraw()) {
                eraseBand();
                m_pDraw->SetXorMode(false);
            }
            // The second click gives the opposite corner. Clicks at (10,20) and (30,50) become
            // (10,20), (30,20), (30,50), (10,50), (10,20), so index 2 is the corner that
            // FinishRectangle reads.
            const CMXVertex first = m_listPick.m_arrVertex[0];
            m_listPick.m_nCount = 1;
            m_listPick.AddXYZ(x, first.y, 0.0);
            m_listPick.AddXYZ(x, y, 0.0);
            m_listPick.AddXYZ(first.x, y, 0.0);
            m_listPick.AddXYZ(first.x, first.y, 0.0);
            // The outline is drawn before the search, because FinishRectangle empties m_listPick
            // when nothing is found.
            if (CanDraw())
                m_pDraw->DrawPolyline(m_listPick, false);
            FinishRectangle();
            m_listPick.RemoveAll();
            m_vtAnchor = m_vtMoving = CMXVertex(0.0, 0.0, 0.0);
        }
    } else if (m_nShape == 3) {
        addVertex();
    } else if (m_nShape == 4) {
        // Closing needs three stored vertices. The distance is taken in device pixels, so it feels
        // the same at every zoom: with the first vertex at (100,100) a click at (109,95) closes
        // the fence, and one at (110,100) adds a vertex.
        bool bClose = false;
        if (m_listPick.m_nCount > 2 && m_pDraw) {
            const QPoint start = m_pDraw->WorldToDevice(m_listPick.m_arrVertex[0]);
            const QPoint click = m_pDraw->WorldToDevice(point);
            bClose =
                std::abs(click.x() - start.x()) < kCloseDistance && std::abs(click.y() - start.y()) < kCloseDistance;
        }
        if (bClose) {
            // The first vertex is repeated in place of the click, so the ring closes exactly and
            // SelectByPolygon need not close it again.
            m_listPick.AddVertex(m_listPick.m_arrVertex[0]);
            FinishRectangle();
            if (CanDraw()) {
                eraseBand();
                m_pDraw->SetXorMode(false);
                m_pDraw->DrawPolyline(m_listPick, false);
            }
            m_listPick.RemoveAll();
        } else {
            addVertex();
        }
    }
    // From here on no band counts as being on the screen, so the next mouse move draws one without
    // erasing first.
    m_nBandState = 1;
    return kResultChanged;
}

short CMXSelect::DrawRubberBand(const CMXVertex& vtCursor)
{
    if (m_listPick.m_nCount == 0 || !CanDraw())
        return kResultChanged;
    m_pDraw->SetXorMode(true);
    // The first move after a click or a repaint has nothing to erase and only notes that a band
    // will now be there. Later moves wipe the old band by drawing it again.
    if (m_nBandState == 1)
        m_nBandState = 0;
    else
        DrawBand();
    // The moving end may change only after the erase above, which needs the old position.
    m_vtMoving = vtCursor;
    if (m_nShape == 4 && m_listPick.m_nCount > 2) {
        const CMXVertex& first = m_listPick.m_arrVertex[0];
        const QPoint start = m_pDraw->WorldToDevice(first);
        const QPoint cursor = m_pDraw->WorldToDevice(vtCursor);
        if (std::abs(cursor.x() - start.x()) < kCloseDistance && std::abs(cursor.y() - start.y()) < kCloseDistance)
            m_vtMoving = first;
    }
    DrawBand();
    m_pDraw->SetXorMode(false);
    return kResultChanged;
}

void CMXSelect::DrawPickShape()
{
    // A line string keeps its vertices after its search, so the state is what stops a finished one
    // from being painted again.
    const bool bDraw = (m_nShape == 3 && m_nSelectState != MX_SELECT_DONE) || m_nShape == 4;
    if (bDraw && CanDraw())
        for (int i = 0; i + 1 < m_listPick.m_nCount; ++i)
            m_pDraw->DrawSegment(m_listPick.m_arrVertex[i], m_listPick.m_arrVertex[i + 1]);
    m_nBandState = 1;
}

void CMXSelect::FinishRectangle()
{
    // Despite the name, a polygon fence ends here too and is passed on to FinishShapeSelection.
    if (m_nShape == 2) {
        if (m_listPick.m_nCount < 3)
            return;
        // Vertices 0 and 2 are opposite corners in the order AddPickPoint lays them down; a change
        // to that order has to be made here too.
        const CMXVertex& a = m_listPick.m_arrVertex[0];
        const CMXVertex& b = m_listPick.m_arrVertex[2];
        const CMXMBR rect(a.x, a.y, b.x, b.y);
        for (CMXVectorEngine* dataSet : SearchedDataSets())
            SelectByRectangle(rect, dataSet);
        // A search without result drops the pick but leaves the state alone, so the next click can
        // begin a new rectangle.
        if (m_listSelected.GetCount() > 0 || m_listClip.GetCount() > 0)
            m_nSelectState = MX_SELECT_DONE;
        else
            m_listPick.RemoveAll();
    } else if (m_nShape == 4 && m_listPick.m_nCount > 2) {
        FinishShapeSelection();
    }
}

void CMXSelect::FinishShapeSelection()
{
    if (m_nShape == 3) {
        // A pick with too few vertices is thrown away together with the selection so far, since
        // Restart empties all lists.
        if (m_listPick.m_nCount < 2) {
            Restart();
            return;
        }
        for (CMXVectorEngine* dataSet : SearchedDataSets())
            SelectByLineString(dataSet);
        // The line string search makes no clip records, so m_listSelected alone tells whether it
        // found something.
        if (m_listSelected.GetCount() > 0)
            m_nSelectState = MX_SELECT_DONE;
    } else if (m_nShape == 4) {
        if (m_listPick.m_nCount < 3) {
            Restart();
            return;
        }
        for (CMXVectorEngine* dataSet : SearchedDataSets())
            SelectByPolygon(dataSet);
        if (m_listSelected.GetCount() > 0 || m_listClip.GetCount() > 0)
            m_nSelectState = MX_SELECT_DONE;
    }
}

// ---- Fence searches --------------------------------------------------------------------

bool CMXSelect::HitsRectangle(CMXEntity& entity, const CMXMBR& mbrFence, const CMXVertexList& outline,
                              int nFenceMode) const
{
    const int nRelation = mbrFence.GetRelation(entity.m_mxMBR);
    const int nType = entity.GetType();
    // Run only where the boxes leave the answer open, so the outlines are not built for entities
    // that are clearly inside or outside.
    auto crosses = [&] {
        // A polygon is tested by its outer ring, the other types by their one outline.
        const CMXEntityOutlines outlines(entity);
        return outlines.GetCount() > 0 && OutlinesCross(outlines[0], outline);
    };
    const bool bOutlined = IsLineType(nType) || nType == MX_ENTITY_POLYGON || IsCurveType(nType);
    // Mode 1 takes what lies inside or touches the fence, mode 2 what lies wholly inside, mode 3
    // what does not lie wholly inside, and mode 4 what stays clear of it. Modes 5 and 6 do not get
    // here, as SearchWithFence clips for them.
    switch (nFenceMode) {
    case 1:
        if (nRelation == MX_MBR_CONTAINS)
            return true;
        if (nRelation == MX_MBR_DISJOINT)
            return false;
        // Overlapping boxes prove nothing for an outlined entity. The box of a line from (0,0) to
        // (10,10) covers a fence from (7,1) to (9,3) that the line never touches, so the outline
        // decides.
        return IsPlacedType(nType) || (bOutlined && crosses());
    case 2:
        return nRelation == MX_MBR_CONTAINS;
    case 3:
        return nRelation != MX_MBR_CONTAINS;
    case 4:
        if (nRelation == MX_MBR_DISJOINT)
            return true;
        // A line whose box overlaps the fence but which passes it by still counts as outside.
        // Points, symbols and texts need a disjoint box.
        return bOutlined && nRelation != MX_MBR_CONTAINS && !crosses();
    default:
        return false;
    }
}

bool CMXSelect::HitsPolygon(CMXEntity& entity, const CMXVertexList& ring, int nFenceMode) const
{
    const CMXEntityOutlines outlines(entity);
    if (outlines.GetCount() == 0 || outlines[0].m_nCount == 0)
        return false; // an entity without vertices is on no side of the fence
    const int nType = entity.GetType();
    const CMXVertexList& vertices = outlines[0];

    if (nType == MX_ENTITY_POLYGON) {
        switch (nFenceMode) {
        case 1:
            // Both tests are needed: a corner of the fence can cut an edge of the ring with no
            // vertex inside, and a ring lying wholly inside crosses nothing.
            for (const CMXVertexList* part : outlines)
                if (AnyInsideOrOn(ring, *part) || OutlinesCross(*part, ring))
                    return true;
            return false;
        case 2:
            for (const CMXVertexList* part : outlines) {
                if (AnyOutside(ring, *part))
                    return false;
                if (!OutlinesCross(*part, ring))
                    return true;
            }
            return false;
        case 3:
            // Modes 3 and 4 judge a polygon by its first ring alone.
            return AnyOutside(ring, vertices);
        case 4:
            return !AnyInsideOrOn(ring, vertices) && !OutlinesCross(vertices, ring);
        default:
            return false;
        }
    }

    switch (nFenceMode) {
    case 1:
        // Only lines are tested for crossing; curves, symbols and texts by their vertices.
        return AnyInsideOrOn(ring, vertices) || (IsLineType(nType) && OutlinesCross(vertices, ring));
    case 2:
        // With a concave fence both ends of a segment can be inside while its middle leaves
        // through a notch, which only the crossing test sees. Touching counts as crossing, so a
        // line with a vertex on the fence is not taken.
        return !AnyOutside(ring, vertices) && !OutlinesCross(vertices, ring);
    case 3:
        return AnyOutside(ring, vertices);
    case 4:
        return !AnyInsideOrOn(ring, vertices) && !OutlinesCross(vertices, ring);
    default:
        return false;
    }
}

void CMXSelect::ClipByFence(CMXEntity& entity, const CMXPolygon& fence, bool bInside)
{
    const CMXGeosBridge bridge;
    // Entities that cannot leave a piece on the wanted side are turned away before the overlays:
    // disjoint ones when clipping inside, wholly enclosed ones when clipping outside.
    if (bInside && bridge.TestRelation(MX_GEOS_DISJOINT, entity, fence))
        return;
    if (!bInside && bridge.TestRelation(MX_GEOS_WITHIN, entity, fence))
        return;

    std::unique_ptr<CMXCursorList> intersection, difference;
    const bool bDone = bridge.Overlay(MX_GEOS_INTERSECTION, entity, &fence, intersection) &&
                       bridge.Overlay(MX_GEOS_DIFFERENCE, entity, &fence, difference);
    // Both results move into pointers whose deleter also frees the pieces, so the early return
    // below leaks none, even when just one overlay succeeded.
    std::unique_ptr<CMXCursorList, PieceListDeleter> selected(bInside ? intersection.release() : difference.release());
    std::unique_ptr<CMXCursorList, PieceListDeleter> remainder(bInside ? difference.release() : intersection.release());
    if (!bDone || !selected || !remainder || selected->GetCount() == 0)
        return;

    auto record = std::make_unique<CMXClipRecord>();
    record->m_pEntity = &entity;
    for (CMXEntity* piece : *remainder) {
        piece->m_byFlags = entity.m_byFlags;
        piece->m_crLineColor = entity.m_crLineColor;
        piece->m_nLineType = entity.m_nLineType;
        piece->m_nLineWidth = entity.m_nLineWidth;
        piece->m_nLayerId = entity.m_nLayerId;
        piece->m_pSystemLayer = entity.m_pSystemLayer;
        piece->UpdateMBR();
        record->m_listRemainder.AddTail(piece);
    }
    // The record owns these pieces now. Without emptying the overlay list, its deleter would free
    // them a second time.
    remainder->RemoveAll();
    for (CMXEntity* piece : *selected) {
        piece->m_nLayerId = entity.m_nLayerId;
        piece->m_pSystemLayer = entity.m_pSystemLayer;
        piece->UpdateMBR();
        record->m_listSelectedPart.AddTail(piece);
    }
    selected->RemoveAll();
    // Ownership passes to m_listClip; EmptyLists deletes the record.
    m_listClip.Add(record.release());
}

void CMXSelect::SearchWithFence(CMXVectorEngine& dataSet, const CMXVertexList& ring,
                                const std::function<bool(CMXEntity&)>& hits)
{
    // Mode 5 clips inside and mode 6 outside, and hits is not called for either. The fence polygon
    // is built once here and serves all entities of the data set.
    const bool bClip = m_nFenceMode == 5 || m_nFenceMode == 6;
    const std::unique_ptr<CMXPolygon> fence = bClip ? MakeFencePolygon(ring) : nullptr;
    // No layer is skipped by its box as in a point pick, because modes 3 and 4 also select
    // entities far from the fence.
    for (CMXSystemLayer* layer : MXLayersInPriorityOrder(dataSet)) {
        for (CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity)
                continue;
            if (bClip)
                ClipByFence(*entity, *fence, m_nFenceMode == 5);
            else if (hits(*entity))
                AddSelected(entity);
        }
    }
}

int CMXSelect::SelectByRectangle(CMXMBR mbrFence, CMXVectorEngine* pDataSet)
{
    if (!pDataSet)
        return 1;
    CMXVertexList outline;
    outline.SetRectangle(mbrFence);
    SearchWithFence(*pDataSet, outline,
                    [&](CMXEntity& entity) { return HitsRectangle(entity, mbrFence, outline, m_nFenceMode); });
    return 1;
}

int CMXSelect::SelectByLineString(CMXVectorEngine* pDataSet)
{
    if (!pDataSet || m_listPick.m_nCount < 2)
        return 1;
    // The box around the pick vertices rules out distant entities before their outlines are built.
    // The fence mode plays no part in this search.
    CMXMBR mbrFence;
    for (int i = 0; i < m_listPick.m_nCount; ++i)
        mbrFence.Extend(m_listPick.m_arrVertex[i]);
    for (CMXSystemLayer* layer : MXLayersInPriorityOrder(*pDataSet)) {
        for (CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity || entity->GetType() == MX_ENTITY_POINT ||
                mbrFence.GetRelation(entity->m_mxMBR) == MX_MBR_DISJOINT)
                continue;
            const CMXEntityOutlines outlines(*entity);
            if (std::any_of(outlines.begin(), outlines.end(),
                            [this](const CMXVertexList* outline) { return OutlinesCross(*outline, m_listPick); }))
                AddSelected(entity);
        }
    }
    return 1;
}

int CMXSelect::SelectByPolygon(CMXVectorEngine* pDataSet)
{
    if (!pDataSet || m_listPick.m_nCount < 3)
        return 1;
    // The fence ring is closed on its first vertex; the closing click already repeats it.
    CMXVertexList ring(m_listPick);
    // The closing vertex goes into a copy, so m_listPick keeps the vertices as they were picked.
    if (!(ring.m_arrVertex[0] == ring.m_arrVertex[ring.m_nCount - 1]))
        ring.AddVertex(ring.m_arrVertex[0]);
    SearchWithFence(*pDataSet, ring, [&](CMXEntity& entity) { return HitsPolygon(entity, ring, m_nFenceMode); });
    return 1;
}

int CMXSelect::ClipByRing(bool bInside, CMXEntity* pEntity, const CMXVertexList& ring)
{
    if (!pEntity)
        return MX_RESULT_FAILURE;
    std::vector<const CMXVertexList*> walks;
    if (pEntity->GetType() == MX_ENTITY_LINE) {
        walks.push_back(&static_cast<CMXLine*>(pEntity)->m_mxVertices);
    } else if (pEntity->GetType() == MX_ENTITY_POLYGON) {
        for (const auto& part : static_cast<CMXPolygon*>(pEntity)->m_ringList)
            if (part)
                walks.push_back(part.get());
    } else {
        return MX_RESULT_FAILURE;
    }

    auto record = std::make_unique<CMXClipRecord>();
    record->m_pEntity = pEntity;
    // Each walk is cut into lines, also for a polygon. With a square ring over x 4 to 6 and
    // bInside set, a line from (0,0) to (10,0) through it gives the pieces 0 to 4 and 6 to 10 as
    // remainder and 4 to 6 as selected.
    for (const CMXVertexList* walk : walks) {
        if (walk->m_nCount == 0)
            continue;
        const CMXVertex& start = walk->m_arrVertex[0];
        const short nStartSide = MXPointInRing(&ring, start.x, start.y);
        bool bWanted = bInside ? nStartSide != -1 : nStartSide != 1;
        CMXLine* piece = StartPiece(*pEntity, start);
        // Reads bWanted at the moment of the call, so a piece must be filed before the side is
        // flipped for the next one.
        auto file = [&](CMXLine* done) {
            done->ComputeLength();
            (bWanted ? record->m_listSelectedPart : record->m_listRemainder).AddTail(done);
        };
        for (int i = 1; i < walk->m_nCount; ++i) {
            const CMXVertex& previous = walk->m_arrVertex[i - 1];
            const CMXVertex& vertex = walk->m_arrVertex[i];
            CMXVertexList crossings;
            for (int j = 0; j + 1 < ring.m_nCount; ++j) {
                CMXVertex hit(0.0, 0.0, 0.0);
                if (MXSegmentIntersectionPointV(&hit, previous, vertex, ring.m_arrVertex[j], ring.m_arrVertex[j + 1]) ==
                    1)
                    crossings.AddVertex(WithInterpolatedZ(previous, vertex, hit));
            }
            // The crossings were found in the order of the ring's edges, not along the segment.
            // Taking the one nearest to the segment's start each time puts them in walking order,
            // and each is removed, so the loop ends.
            while (crossings.m_nCount > 0) {
                const CMXVertex crossing = crossings.PopNearestVertex(previous);
                piece->AddVertex(crossing.x, crossing.y, crossing.z);
                file(piece);
                bWanted = !bWanted;
                // The crossing ends one piece and starts the next, so neighbouring pieces share
                // that vertex and leave no gap.
                piece = StartPiece(*pEntity, crossing);
            }
            piece->AddVertex(vertex.x, vertex.y, vertex.z);
        }
        // The last piece is still open when the vertices run out. A walk without crossings is
        // filed whole here.
        file(piece);
    }
    m_listClip.Add(record.release());
    return 1;
}

// The renderer knows the selection by name only: its drawing is defined here, beside it.
void CMXDraw::DrawSelection(const CMXSelect& select, double dMarkerSize)
{
    DrawHighlightList(select.m_listSelected, dMarkerSize);
    for (CMXSelectionRecord* item : select.m_listClip) {
        const auto* clip = dynamic_cast<const CMXClipRecord*>(item);
        if (!clip)
            continue;
        // A record from ClipByRing can have pieces on the remainder side only; the whole entity is
        // highlighted then.
        if (clip->m_listSelectedPart.GetCount() > 0) {
            for (CMXEntity* e : clip->m_listSelectedPart)
                DrawEntityHighlighted(e);
        } else {
            DrawEntityHighlighted(clip->m_pEntity);
        }
    }
}

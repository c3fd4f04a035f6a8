/*
 * Edits existing entities in four modes: extending lines to a base line, trimming them where a
 * base line crosses them, breaking a line between two points, and exploding entities into simpler
 * parts. Init sets the mode, and the step counter m_nStep then decides what a left or right click
 * means. The geometry methods leave their source alone and return new entities. Extend and trim
 * hold these in m_listNew until a confirming click, while break and explode place them at once.
 * Placing follows one order: insert the new entities, unlink the replaced ones, record undo, pass
 * pieces to the attribute recorder (not for extend), then redraw.
 */
#include "Vector/Edit/MXModifyEntity.h"

#include "Vector/Engine/MXLinkedEntities.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Draw/MXDC.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Edit/MXPlacingPoints.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// One recorder for the whole program; while it is null, RecordPieces does nothing and edits go on
// without attribute records.
MXPieceAttributeRecorder g_pieceRecorder = nullptr;

constexpr const char* kCreateFailed = "개체생성중에 오류가 발생하였습니다.";
constexpr const char* kWrongFence = "Point Select나 Line Select를 방법으로 개체를 선택하여 주십시요!";

// Null counts as no line. User-style lines do not pass either, so extend and trim refuse them,
// while break and explode accept them through MXLineVertices. The casts to CMXLine in extend and
// trim depend on this check.
bool IsLine(const CMXEntity* entity)
{
    return entity && entity->GetType() == MX_ENTITY_LINE;
}

// A new line drawn like the source (flags, colour, line type, width, layer) without
// vertices, id or UFID.
std::unique_ptr<CMXLine> LineStyledAs(const CMXEntity& source)
{
    auto line = std::make_unique<CMXLine>();
    line->m_byFlags = source.m_byFlags;
    line->m_crLineColor = source.m_crLineColor;
    line->m_nLineType = source.m_nLineType;
    line->m_nLineWidth = source.m_nLineWidth;
    line->m_nLayerId = source.m_nLayerId;
    return line;
}

// Call it after the last vertex change: the bounding box is not kept up to date by the vertex
// edits made here, and CollectFencePicks skips lines by their box.
void FinishLine(CMXEntity& line)
{
    line.UpdateMBR();
}

// Measured in x and y alone, so a piece whose vertices differ only in z has length 0 and is
// dropped by the callers. An empty or one-vertex list also gives 0.
double LineLength(const CMXVertexList& list)
{
    double d = 0.0;
    for (int i = 0; i + 1 < list.GetCount(); ++i)
        d += MXDistance2D(list.m_arrVertex[i].x, list.m_arrVertex[i].y, list.m_arrVertex[i + 1].x,
                          list.m_arrVertex[i + 1].y);
    return d;
}

// Where a point lies along the line: the segment index plus the fraction of the way
// along that segment, so that positions of one line compare in line order.
double PositionOnLine(const CMXVertexList& line, int nSegment, const CMXVertex& p)
{
    // The upper bound is held at 0 for short lists because std::clamp needs low <= high; the early
    // return below then keeps such a list from being indexed.
    nSegment = std::clamp(nSegment, 0, std::max(0, line.GetCount() - 2));
    if (line.GetCount() < 2)
        return 0.0;
    const CMXVertex& a = line.m_arrVertex[nSegment];
    const CMXVertex& b = line.m_arrVertex[nSegment + 1];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double d2 = dx * dx + dy * dy;
    // The point is projected onto the segment. On segment 2 running from (0,0) to (10,0), the
    // point (4,0) gives t = 40/100 and the position 2.4. A segment of zero length gives t = 0
    // instead of a division by zero.
    const double t = d2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / d2 : 0.0;
    return nSegment + std::clamp(t, 0.0, 1.0);
}

// An ellipse's or arc's rotation turned by the angle, kept in (-180, 180].
int TurnedRotation(int nRotation, int nTurn)
{
    // The remainder keeps the sign of the sum, so both ends need a correction: 170 + 30 = 200
    // becomes -160, and -170 - 10 = -180 becomes 180.
    int n = (nRotation + nTurn) % 360;
    if (n > 180)
        n -= 360;
    if (n <= -180)
        n += 360;
    return n;
}

// Places a part of an exploded symbol as the symbol is drawn: scaled by the symbol's
// scales about its insertion point, then turned about it by its rotation.
void ApplySymbolPlacement(CMXEntity& part, const CMXSymbolEntity& placed)
{
    const double sx = placed.m_dScaleX;
    const double sy = placed.m_dScaleY;
    const int nTurn = placed.m_nRotation;
    // An unscaled, unturned symbol leaves its parts where they are, so rounding cannot shift them
    // and their boxes stay as they were.
    if (sx == 1.0 && sy == 1.0 && nTurn == 0)
        return;
    const double r = nTurn * std::acos(-1.0) / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const CMXVertex& o = placed.m_vtInsertion;
    // Scaling has to come before turning, or unequal scales would act along the wrong axes. With
    // the insertion point (10,10), both scales 2 and a rotation of 90, the point (11,10) has the
    // scaled offset (2,0) and lands on (10,12).
    MXForEachPlacingPoint(part, [&](CMXVertex& v) {
        const double dx = (v.x - o.x) * sx;
        const double dy = (v.y - o.y) * sy;
        v.x = o.x + dx * c - dy * s;
        v.y = o.y + dx * s + dy * c;
    });
    // Moving the placing points does not change sizes and angles stored as plain numbers, so these
    // are adjusted here by type. Types without such values, lines for example, are finished after
    // the loop above.
    switch (part.GetType()) {
    case MX_ENTITY_CIRCLE:
        // A circle of a symbol is drawn with the y scale.
        static_cast<CMXCircle&>(part).m_dRadius *= sy;
        break;
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(part);
        ellipse.m_dRadiusX *= sx;
        ellipse.m_dRadiusY *= sy;
        ellipse.m_nRotation = TurnedRotation(ellipse.m_nRotation, nTurn);
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(part);
        arc.m_dRadiusX *= sx;
        arc.m_dRadiusY *= sy;
        arc.m_nRotation = TurnedRotation(arc.m_nRotation, nTurn);
        break;
    }
    case MX_ENTITY_TEXT:
        static_cast<CMXText&>(part).m_nAngle += nTurn;
        break;
    // A symbol nested in the symbol stays a symbol: its insertion point was moved above, and its
    // own scales and rotation take on those of the outer one, so that exploding it later places
    // its parts correctly.
    case MX_ENTITY_SYMBOL: {
        auto& inner = static_cast<CMXSymbolEntity&>(part);
        inner.m_dScaleX *= sx;
        inner.m_dScaleY *= sy;
        inner.m_nRotation += nTurn;
        break;
    }
    default:
        break;
    }
    // Must stay last, since the box depends on the points as well as on the radii, scales and
    // angles changed above.
    part.UpdateMBR();
}

} // namespace

// Passing null switches attribute recording off again.
void MXSetPieceAttributeRecorder(MXPieceAttributeRecorder recorder)
{
    g_pieceRecorder = recorder;
}

// The break points are placeholders until BreakClick writes them: the first at step 1, the second
// at step 2, each before it is read.
CMXModifyEntity::CMXModifyEntity()
{
    m_vtBreak1 = m_vtBreak2 = CMXVertex(-DBL_MAX, -DBL_MAX, 0.0);
}

// A result still waiting for its confirming click belongs to the tool and goes with it; the
// engine, the drawing object and the undo manager are only borrowed.
CMXModifyEntity::~CMXModifyEntity()
{
    FreeNew();
}

// Also serves as the full reset in DropUnlinked, so it must be able to run in the middle of an
// operation. The piece map points at the same entities that m_listNew owns, so both are emptied
// together, and the map must not be read between the two.
bool CMXModifyEntity::Init(CMXVectorEngine* pVectorEngine, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode)
{
    m_pVectorEngine = pVectorEngine;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    m_nMode = nMode;
    m_nStep = 0;
    FreeNew();
    m_listSource.RemoveAll();
    m_listBaseCand.RemoveAll();
    m_mapPieces.RemoveAll();
    m_listPick.clear();
    m_pBase = nullptr;
    m_pSelList = nullptr;
    return true;
}

// Deletes the entities as well as emptying the list. Where the entities have already passed to the
// data set, RemoveAll has to be used instead.
void CMXModifyEntity::FreeNew()
{
    // Only unconfirmed results are here: confirmed ones leave the list as they join the
    // data set.
    m_listNew.DeleteAllEntities();
}

// The callback is optional; without one the tool works silently.
void CMXModifyEntity::Prompt(int nPrompt) const
{
    if (m_fnShowPrompt)
        m_fnShowPrompt(nPrompt);
}

// Editing does not depend on this: without a drawing object or device context the draw helpers
// return early and the data changes go ahead.
bool CMXModifyEntity::CanDraw() const
{
    return m_pDraw && m_pDraw->m_pDC;
}

// Null entries are skipped because the lists passed in may be undo lists, in which a null closes
// each group.
void CMXModifyEntity::Draw(const CMXCursorList& entities)
{
    if (!CanDraw())
        return;
    m_pDraw->SetXorMode(false);
    m_pDraw->m_pCurrentEngine = m_pVectorEngine;
    for (CMXEntity* entity : entities)
        if (entity)
            m_pDraw->DrawEntity(entity, false);
}

void CMXModifyEntity::Highlight(CMXEntity* pEntity)
{
    if (!pEntity || !CanDraw())
        return;
    // Markers two pixels wide.
    const double h = (m_pDraw->DeviceToWorld(QPoint(2, 0)).x - m_pDraw->DeviceToWorld(QPoint(-2, 0)).x) / 2;
    // The distance across four device pixels, halved, is the world length of two pixels, so the
    // markers keep their screen size at any zoom. Both corners must be set before the highlighted
    // draw call.
    m_pDraw->m_vMarkLow = CMXVertex(-h, -h, 0.0);
    m_pDraw->m_vMarkHigh = CMXVertex(h, h, 0.0);
    m_pDraw->m_pCurrentEngine = m_pVectorEngine;
    m_pDraw->DrawEntityHighlighted(pEntity);
}

// The replaced entity is read here after it has been unlinked, so it must still exist at that
// point. Trim and explode pass true for bNameSource, break passes false; an empty piece list
// writes nothing.
void CMXModifyEntity::RecordPieces(const CMXEntity& replaced, const std::vector<const CMXEntity*>& pieces,
                                   bool bNameSource)
{
    if (m_pDBEngine && g_pieceRecorder && m_pVectorEngine && !pieces.empty())
        g_pieceRecorder(m_pDBEngine, *m_pVectorEngine, replaced, pieces, m_nMode, bNameSource);
}

// Stores the entity's id, not its pointer, and TrimPick later groups the picks by that id. One
// entity may be added several times, which gives it several cuts. The z value is dropped because
// trimming works in the plane.
void CMXModifyEntity::AddPickPoint(const CMXVertex& vtPoint, CMXEntity* pEntity)
{
    if (pEntity)
        m_listPick.push_back(MXTrimPick{CMXVertex(vtPoint.x, vtPoint.y, 0.0), pEntity->m_nId});
}

// Looks through the sources of the current operation only, not the data set; the first match wins
// and the pointer stays owned by the data set.
CMXEntity* CMXModifyEntity::FindSource(int nId) const
{
    for (CMXEntity* source : m_listSource)
        if (source && source->m_nId == nId)
            return source;
    return nullptr;
}

// ---------------------------------------------------------------- geometry

std::unique_ptr<CMXLine> CMXModifyEntity::ExtendLine(const CMXLine& source, const CMXLine& base)
{
    // Tries both ends of the source against each segment of the base and keeps the shortest reach.
    // The inner neighbour is passed before the end vertex, so the extension runs outward from the
    // line. A negative distance means that the end does not reach the segment. Null comes back
    // when the source has fewer than two vertices or neither end reaches the base.
    const CMXVertexList& v = source.m_mxVertices;
    const CMXVertexList& b = base.m_mxVertices;
    const int n = v.GetCount();
    if (n < 2)
        return nullptr;
    CMXVertex best(-1.0, -1.0, -1.0);
    double bestDist = 0.0;
    bool bAtStart = false;
    bool bFound = false;
    for (int j = 0; j + 1 < b.GetCount(); ++j) {
        CMXVertex p(0.0, 0.0, 0.0);
        CMXVertex q(0.0, 0.0, 0.0);
        const double d1 =
            MXExtendToSegmentDistance(b.m_arrVertex[j], b.m_arrVertex[j + 1], v.m_arrVertex[1], v.m_arrVertex[0], &p);
        const double d2 = MXExtendToSegmentDistance(b.m_arrVertex[j], b.m_arrVertex[j + 1], v.m_arrVertex[n - 2],
                                                    v.m_arrVertex[n - 1], &q);
        if (d1 < 0 && d2 < 0)
            continue;
        bFound = true;
        // The end that reaches this segment, the nearer one when both do (the end end on
        // a tie); an end that does not reach it never counts.
        const bool bStart = d2 < 0 || (d1 >= 0 && d1 < d2);
        // With d1 = 5 and d2 = 3 the end wins with 3; with d1 = 5 and d2 = -1 the start wins with
        // 5, as a negative distance must not pass for a short one.
        const double d = bStart ? d1 : d2;
        // Of equal reaches the later base segment wins.
        if (bestDist <= 0 || d <= bestDist) {
            best = bStart ? p : q;
            bestDist = d;
            bAtStart = bStart;
        }
    }
    if (!bFound)
        return nullptr;
    std::unique_ptr<CMXLine> line = LineStyledAs(source);
    line->m_mxVertices = v;
    // The end vertex is moved, not added to, so the vertex count stays the same; its z stays too,
    // since the base supplies only x and y.
    CMXVertex& end = line->m_mxVertices.m_arrVertex[bAtStart ? 0 : n - 1];
    end.x = best.x;
    end.y = best.y;
    FinishLine(*line);
    return line;
}

// Returns the candidate nearest to (x, y) that lies on the wanted side of it, seen in the
// direction from a to b; the first of equally near ones wins. When none fits, it returns false and
// leaves out unchanged.
bool CMXModifyEntity::PickCrossing(const CMXVertex& a, const CMXVertex& b, double x, double y,
                                   const std::vector<CMXVertex>& candidates, CMXVertex& out, int nMode)
{
    double best = DBL_MAX;
    bool bChosen = false;
    for (const CMXVertex& c : candidates) {
        const double d = MXDistance2D(x, y, c.x, c.y);
        if (d >= best)
            continue;
        bool bSide = true;
        // The first direction test that applies decides.
        if (nMode == MX_CROSSING_AHEAD) {
            // Ahead means that the candidate lies further on in the direction of travel. From a =
            // (0,0) to b = (10,0) with the pick at x = 4, a crossing at x = 7 is ahead and one at
            // x = 2 is not. On a vertical segment the x tests fail and the y tests decide.
            bSide =
                (a.x < b.x && x < c.x) || (a.x > b.x && x > c.x) || (a.y < b.y && y < c.y) || (a.y > b.y && y > c.y);
        } else if (nMode == MX_CROSSING_BEHIND) {
            bSide =
                (a.x < b.x && x > c.x) || (a.x > b.x && x < c.x) || (a.y < b.y && y > c.y) || (a.y > b.y && y < c.y);
        }
        if (!bSide)
            continue;
        best = d;
        out = c;
        bChosen = true;
    }
    return bChosen;
}

// Removes the stretch around the pick up to the nearest crossing on either side. With a line from
// (0,0) to (10,0), a base crossing it at x = 3 and x = 7 and a pick at x = 5, the backward part
// runs from 0 to 3 and the forward part from 7 to 10. If the base crosses only at x = 3, just the
// backward part is made and the rest of the line goes. Without a crossing the cut is empty.
MXTrimCut CMXModifyEntity::TrimLine(const CMXLine& source, const CMXLine& base, const CMXVertex& vtPick)
{
    MXTrimCut cut;
    const CMXVertexList& v = source.m_mxVertices;
    const CMXVertexList& b = base.m_mxVertices;
    const int n = v.GetCount();
    const int k = n >= 2 ? MXNearestSegmentIndex(&v, vtPick.x, vtPick.y) : -1;
    if (k < 0)
        return cut;
    auto crossings = [&](int j) {
        std::vector<CMXVertex> found;
        for (int i = 0; i + 1 < b.GetCount(); ++i) {
            CMXVertex x(0.0, 0.0, 0.0);
            if (MXSegmentIntersectionPointV(&x, v.m_arrVertex[j], v.m_arrVertex[j + 1], b.m_arrVertex[i],
                                            b.m_arrVertex[i + 1]) == 1)
                found.emplace_back(x.x, x.y, 0.0);
        }
        return found;
    };
    // Computed once because the picked segment is searched in both directions; it is the one
    // segment where a crossing's side of the pick has to be tested.
    const std::vector<CMXVertex> onPicked = crossings(k);
    const CMXVertex& a0 = v.m_arrVertex[k];
    const CMXVertex& a1 = v.m_arrVertex[k + 1];
    CMXVertex f;
    int fIdx = -1;
    if (PickCrossing(a0, a1, vtPick.x, vtPick.y, onPicked, f, MX_CROSSING_AHEAD))
        fIdx = k;
    // Skipped when the picked segment already has a crossing ahead. Later segments lie wholly
    // beyond the pick, so no side test is needed, and the search stops at the first one with a
    // crossing; within it the crossing nearest to the pick is taken.
    for (int j = k + 1; fIdx < 0 && j <= n - 2; ++j)
        if (PickCrossing(v.m_arrVertex[j], v.m_arrVertex[j + 1], vtPick.x, vtPick.y, crossings(j), f, MX_CROSSING_ANY))
            fIdx = j;
    CMXVertex bk;
    int bIdx = -1;
    if (PickCrossing(a0, a1, vtPick.x, vtPick.y, onPicked, bk, MX_CROSSING_BEHIND))
        bIdx = k;
    // The mirror of the forward search, walking from the picked segment back to the line's start.
    for (int j = k - 1; bIdx < 0 && j >= 0; --j)
        if (PickCrossing(v.m_arrVertex[j], v.m_arrVertex[j + 1], vtPick.x, vtPick.y, crossings(j), bk, MX_CROSSING_ANY))
            bIdx = j;
    if (fIdx >= 0) {
        cut.m_pForward = LineStyledAs(source);
        CMXVertexList& w = cut.m_pForward->m_mxVertices;
        // The crossing carries no height of its own, so the new start vertex takes the z of the
        // vertex that begins the cut segment.
        w.AddXYZ(f.x, f.y, v.m_arrVertex[fIdx].z);
        for (int i = fIdx + 1; i < n; ++i)
            w.AddVertex(v.m_arrVertex[i]);
        FinishLine(*cut.m_pForward);
        // TrimParent needs this index to translate places on a piece back to segments of the
        // parent line.
        cut.m_nForwardSegment = fIdx;
    }
    if (bIdx >= 0) {
        cut.m_pBackward = LineStyledAs(source);
        CMXVertexList& w = cut.m_pBackward->m_mxVertices;
        for (int i = 0; i <= bIdx; ++i)
            w.AddVertex(v.m_arrVertex[i]);
        w.AddXYZ(bk.x, bk.y, v.m_arrVertex[0].z);
        FinishLine(*cut.m_pBackward);
        cut.m_nBackwardSegment = bIdx;
    }
    return cut;
}

// Cuts out the stretch between the two points and returns what is left before and after it, so
// zero, one or two pieces. The points may come in either order but must lie on the segments given
// with them.
std::vector<std::unique_ptr<CMXEntity>> CMXModifyEntity::BreakPieces(const CMXEntity& line, int nSeg1,
                                                                     const CMXVertex& vtPoint1, int nSeg2,
                                                                     const CMXVertex& vtPoint2)
{
    std::vector<std::unique_ptr<CMXEntity>> pieces;
    const CMXVertexList* source = MXLineVertices(line);
    const int n = source ? source->GetCount() : 0;
    // Segment i joins vertices i and i + 1, so the last valid index is n - 2; anything outside
    // gives no pieces.
    if (n < 2 || nSeg1 < 0 || nSeg2 < 0 || nSeg1 > n - 2 || nSeg2 > n - 2)
        return pieces;
    const CMXVertex* v = source->m_arrVertex;
    // The point met first along the line starts the gap.
    bool bFirstIsPoint1 = true;
    if (nSeg1 != nSeg2) {
        bFirstIsPoint1 = nSeg1 < nSeg2;
    } else {
        // On one segment the order follows its direction: by x, or by y when it is vertical. From
        // (0,0) to (10,0) with point 1 at x = 6 and point 2 at x = 3, point 2 comes first, so the
        // pieces run from 0 to 3 and from 6 to 10.
        const CMXVertex& a = v[nSeg1];
        const CMXVertex& b = v[nSeg1 + 1];
        if (a.x < b.x)
            bFirstIsPoint1 = vtPoint1.x < vtPoint2.x;
        else if (a.x > b.x)
            bFirstIsPoint1 = !(vtPoint1.x < vtPoint2.x);
        else if (vtPoint1.y < vtPoint2.y)
            bFirstIsPoint1 = !(a.y > b.y);
        else
            bFirstIsPoint1 = a.y > b.y;
    }
    const CMXVertex& first = bFirstIsPoint1 ? vtPoint1 : vtPoint2;
    const CMXVertex& second = bFirstIsPoint1 ? vtPoint2 : vtPoint1;
    const int f = bFirstIsPoint1 ? nSeg1 : nSeg2;
    const int s = bFirstIsPoint1 ? nSeg2 : nSeg1;

    // Cloning keeps the entity's type, so a user-style line breaks into user-style lines, which
    // LineStyledAs could not give. The copied vertices are cleared before the piece's own are
    // filled in, and the box is renewed last.
    auto piece = [&line](auto fill) {
        std::unique_ptr<CMXEntity> made = line.Clone();
        CMXVertexList* w = MXLineVertices(*made);
        w->RemoveAll();
        fill(*w);
        made->UpdateMBR();
        return made;
    };
    // Takes the vertices up to the start of the gap's first segment, then the break point, unless
    // that equals the last vertex taken, which would double it. The piece after the gap does the
    // same at its beginning.
    std::unique_ptr<CMXEntity> before = piece([&](CMXVertexList& w) {
        for (int i = 0; i <= f; ++i)
            w.AddVertex(v[i]);
        if (!MXVertexEqual3D(first, v[f]))
            w.AddVertex(first);
    });
    std::unique_ptr<CMXEntity> after = piece([&](CMXVertexList& w) {
        if (!MXVertexEqual3D(second, v[s + 1]))
            w.AddVertex(second);
        for (int i = s + 1; i < n; ++i)
            w.AddVertex(v[i]);
    });
    // A break point on the line's very start leaves a piece of one vertex, and one on its very end
    // does the same to the other piece; such pieces are dropped here.
    for (std::unique_ptr<CMXEntity>* made : {&before, &after}) {
        const CMXVertexList& w = *MXLineVertices(**made);
        if (w.GetCount() >= 2 && LineLength(w) > 0.0)
            pieces.push_back(std::move(*made));
    }
    return pieces;
}

// Returns the parts without touching the entity or the data set; the caller does the replacing. An
// empty result means that there is nothing to explode, as for circles, arcs and texts, which fall
// to the default case.
std::vector<std::unique_ptr<CMXEntity>> CMXModifyEntity::ExplodeEntity(const CMXEntity& entity,
                                                                       const CMXVectorEngine& dataSet)
{
    std::vector<std::unique_ptr<CMXEntity>> parts;
    switch (entity.GetType()) {
    case MX_ENTITY_SYMBOL: {
        const auto& placed = static_cast<const CMXSymbolEntity&>(entity);
        const CMXSymbol* definition = dataSet.FindSymbolById(static_cast<std::uint16_t>(placed.m_nSymbolId));
        if (!definition)
            break;
        // The list holds plain pointers, so each part is handed to a unique_ptr below, which owns
        // it until the data set accepts it.
        CMXCursorList made;
        placed.Explode(*definition, made);
        for (CMXEntity* part : made) {
            ApplySymbolPlacement(*part, placed);
            parts.emplace_back(part);
        }
        break;
    }
    // Outer ring and holes are treated alike: each usable ring becomes a line of its own in the
    // polygon's style, so a polygon with one hole gives two lines.
    case MX_ENTITY_POLYGON:
        for (const auto& ring : static_cast<const CMXPolygon&>(entity).m_ringList) {
            // A ring of fewer than two vertices makes no line.
            if (!ring || ring->GetCount() < 2)
                continue;
            std::unique_ptr<CMXLine> line = LineStyledAs(entity);
            line->m_mxVertices = *ring;
            FinishLine(*line);
            parts.push_back(std::move(line));
        }
        break;
    case MX_ENTITY_ELLIPSE: {
        std::unique_ptr<CMXLine> line = LineStyledAs(entity);
        MXVertexListSetEllipse(line->m_mxVertices, static_cast<const CMXEllipse&>(entity));
        FinishLine(*line);
        parts.push_back(std::move(line));
        break;
    }
    case MX_ENTITY_LINE:
    case MX_ENTITY_USER_STYLE_LINE: {
        const CMXVertexList& v = *MXLineVertices(entity);
        // A line of two vertices is already a single segment, so replacing it would change
        // nothing; one of four vertices gives three segments.
        if (v.GetCount() <= 2)
            break;
        for (int i = 0; i + 1 < v.GetCount(); ++i) {
            std::unique_ptr<CMXEntity> segment = entity.Clone();
            CMXVertexList& w = *MXLineVertices(*segment);
            w.RemoveAll();
            w.AddVertex(v.m_arrVertex[i]);
            w.AddVertex(v.m_arrVertex[i + 1]);
            segment->UpdateMBR();
            parts.push_back(std::move(segment));
        }
        break;
    }
    default:
        break;
    }
    return parts;
}

// Supplies the pick points for a trim. Shape 1 uses the picks already collected by AddPickPoint;
// shape 3 derives them from the fence line; other shapes are refused with a message. m_listSource
// must be filled beforehand, as the fence is tested against it.
bool CMXModifyEntity::CollectFencePicks(const CMXSelect& select)
{
    if (select.m_nShape == 1)
        return true;
    if (select.m_nShape != 3) {
        MXMessageBox(kWrongFence);
        return false;
    }
    const CMXVertexList& fence = select.m_listPick;
    for (int i = 0; i + 1 < fence.GetCount(); ++i) {
        const CMXVertex& fa = fence.m_arrVertex[i];
        const CMXVertex& fb = fence.m_arrVertex[i + 1];
        // A cheap test of boxes spares the segment-by-segment search for lines that this part of
        // the fence cannot touch.
        CMXMBR fenceBox;
        fenceBox.ExtendXY(fa.x, fa.y);
        fenceBox.ExtendXY(fb.x, fb.y);
        for (CMXEntity* source : m_listSource) {
            if (!IsLine(source) || fenceBox.GetRelation(source->m_mxMBR) == MX_MBR_DISJOINT)
                continue;
            const CMXVertexList& s = static_cast<const CMXLine&>(*source).m_mxVertices;
            for (int j = 0; j + 1 < s.GetCount(); ++j) {
                const CMXVertex& sa = s.m_arrVertex[j];
                const CMXVertex& sb = s.m_arrVertex[j + 1];
                CMXVertex x(fa.x, fa.y, 0.0);
                // Each crossing becomes a pick, so a line that the fence crosses twice is trimmed
                // in two places. Both calls must report 1: the segments have to meet and their
                // meeting point has to be computed.
                if (MXSegmentsIntersectV(fa, fb, sa, sb) == 1 && MXLineIntersectionV(&x, fa, fb, sa, sb) == 1)
                    AddPickPoint(x, source);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- clicks

short CMXModifyEntity::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    switch (m_nMode) {
    case MX_MODE_EXTEND:
        return ExtendClick(select);
    case MX_MODE_TRIM:
        return TrimClick(select);
    case MX_MODE_BREAK:
        return BreakClick(vtPoint, select);
    case MX_MODE_EXPLODE:
        if (m_nStep == 0 && select.m_nSelectState == MX_SELECT_PICKED) {
            // A plain point pick waits for a confirming click.
            m_nStep = 1;
            return MX_TOOL_DONE;
        }
        // A finished selection explodes at once, and any other state at step 0 leaves things
        // alone. At step 1 neither test applies, so the next click explodes whatever is selected.
        if (m_nStep == 0 && select.m_nSelectState != MX_SELECT_DONE)
            return MX_TOOL_DONE;
        return Explode(select);
    default:
        return MX_TOOL_DONE;
    }
}

// Leaves the list's cursor just past the first line, so that NextBaseLine continues with the
// second. Returns false, with m_pBase null, when the candidates contain no line.
bool CMXModifyEntity::TakeBaseCandidates(const CMXSelect& select)
{
    m_listBaseCand.RemoveAll();
    for (CMXEntity* candidate : select.m_listCandidate)
        if (IsLine(candidate))
            m_listBaseCand.AddTail(candidate);
    m_listBaseCand.MoveFirst();
    m_pBase = m_listBaseCand.GetNext();
    return m_pBase != nullptr;
}

// Three clicks: step 0 takes the base line, step 1 computes the extended lines and shows them,
// step 2 confirms. The data set is not changed before the last. Steps 1 and 2 rely on m_pBase
// being set, which TakeBaseCandidates ensures before step 0 is left.
short CMXModifyEntity::ExtendClick(CMXSelect& select)
{
    if (m_nStep == 0) {
        if (!TakeBaseCandidates(select))
            return MX_TOOL_NONE;
        m_nStep = 1;
        Prompt(MX_PROMPT_MODIFY_PICK_SOURCE);
        return MX_TOOL_NONE;
    }
    if (m_nStep == 2)
        return ExtendConfirm(select);
    m_listBaseCand.RemoveAll();
    m_pSelList = &select.m_listSelected;
    m_listSource.RemoveAll();
    FreeNew();
    const auto& base = static_cast<const CMXLine&>(*m_pBase);
    for (CMXEntity* entity : *m_pSelList) {
        if (!entity || entity == m_pBase)
            continue;
        // Lines of fewer than two vertices have no end to extend.
        if (!IsLine(entity) || static_cast<const CMXLine&>(*entity).m_mxVertices.GetCount() < 2) {
            Prompt(MX_PROMPT_MODIFY_WRONG_ENTITY);
            continue;
        }
        if (std::unique_ptr<CMXLine> extended = ExtendLine(static_cast<const CMXLine&>(*entity), base)) {
            // The line keeps its identity: id and UFID.
            extended->m_nId = entity->m_nId;
            extended->m_strUFID = entity->m_strUFID;
            // Source and result are added together, so that entry i of one list belongs to entry i
            // of the other; ExtendConfirm depends on this pairing.
            m_listSource.AddTail(entity);
            m_listNew.AddTail(extended.release());
        }
    }
    // No selected line reaches the base, so the tool starts over with a new base line.
    if (m_listNew.GetCount() == 0) {
        m_listSource.RemoveAll();
        m_nStep = 0;
        m_pBase = nullptr;
        return MX_TOOL_REDRAW;
    }
    m_nStep = 2;
    Prompt(MX_PROMPT_MODIFY_CONFIRM);
    return MX_TOOL_DONE;
}

// Swaps the old lines for the extended ones in the data set. A line that the data set refuses is
// destroyed and its source stays, so the two undo lists hold matching pairs only.
short CMXModifyEntity::ExtendConfirm(CMXSelect& select)
{
    CMXCursorList before;
    CMXCursorList after;
    std::vector<CMXEntity*> sources(m_listSource.begin(), m_listSource.end());
    std::vector<CMXEntity*> made(m_listNew.begin(), m_listNew.end());
    // Empties the list without deleting, as the entities now pass to the data set one by one; left
    // in the list, they would be deleted by the next FreeNew.
    m_listNew.RemoveAll();
    for (std::size_t i = 0; i < made.size(); ++i) {
        // The new version goes in first; the old one (the first with the id in the
        // layer) leaves only when the data set took it.
        if (!m_pVectorEngine || m_pVectorEngine->InsertEntity(made[i]) != MX_RESULT_SUCCESS) {
            MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
            MXDestroyEntity(made[i]);
            continue;
        }
        m_replaced.push_back(sources[i]);
        before.AddTail(sources[i]);
        after.AddTail(made[i]);
    }
    // Unlinking waits until all insertions are done and then handles the replaced lines in one
    // call.
    UnlinkReplaced();
    if (m_pUndoManager && after.GetCount() > 0)
        m_pUndoManager->AddModifyRecord(&before, &after, m_nMode);
    Draw(after);
    m_nStep = 0;
    m_pBase = nullptr;
    m_listSource.RemoveAll();
    Prompt(MX_PROMPT_MODIFY_PICK_BASE);
    // Returns to shape 1, which CollectFencePicks accepts without a fence, so the next base line
    // can be picked directly.
    select.SetShape(select.m_pDraw, 1);
    return MX_TOOL_CHANGED;
}

// Uses the same three steps as ExtendClick: base line, lines to trim, confirmation.
short CMXModifyEntity::TrimClick(CMXSelect& select)
{
    if (m_nStep == 0) {
        m_pBase = nullptr;
        if (TakeBaseCandidates(select)) {
            m_nStep = 1;
            Prompt(MX_PROMPT_MODIFY_PICK_SOURCE);
        } else {
            m_nStep = 0;
            Prompt(MX_PROMPT_MODIFY_PICK_BASE);
        }
        // Points collected while the base line was being picked must not act as trim points in the
        // next step.
        m_listPick.clear();
        return MX_TOOL_NONE;
    }
    if (m_nStep == 2)
        return TrimConfirm(select);
    const short nResult = TrimPick(select);
    // Pick points belong to the pick just made; the next pick records its own.
    m_listPick.clear();
    return nResult;
}

// Works out the pieces for the selected lines without changing the data set. When no usable line
// is selected or the selection shape is refused, the step stays at 1 and the user can pick again;
// when no pick cuts anything, the tool goes back to choosing a base line.
short CMXModifyEntity::TrimPick(CMXSelect& select)
{
    m_listBaseCand.RemoveAll();
    m_listSource.RemoveAll();
    m_mapPieces.RemoveAll();
    FreeNew();
    m_pSelList = &select.m_listSelected;
    for (CMXEntity* entity : *m_pSelList) {
        if (entity == m_pBase) {
            // The base line is not trimmed: its pick point goes.
            auto it = std::find_if(m_listPick.begin(), m_listPick.end(),
                                   [entity](const MXTrimPick& pick) { return pick.m_nEntityId == entity->m_nId; });
            if (it != m_listPick.end())
                m_listPick.erase(it);
            continue;
        }
        if (!IsLine(entity) || static_cast<const CMXLine&>(*entity).m_mxVertices.GetCount() < 2) {
            Prompt(MX_PROMPT_MODIFY_WRONG_ENTITY);
            continue;
        }
        m_listSource.AddTail(entity);
        m_mapPieces.AddKey(entity);
    }
    if (!CollectFencePicks(select) || m_listSource.GetCount() == 0) {
        m_listSource.RemoveAll();
        m_mapPieces.RemoveAll();
        return MX_TOOL_NONE;
    }
    // Each line is cut at its own picks, in the order picked; lines are independent of
    // each other.
    std::unordered_map<int, std::vector<MXTrimPick>> picksById;
    for (const MXTrimPick& pick : m_listPick)
        picksById[pick.m_nEntityId].push_back(pick);
    // A copy is needed because m_listSource is rebuilt in the loop to hold just the lines that
    // were really cut. Highlighting, redrawing and DropUnlinked use that list afterwards.
    const std::vector<CMXEntity*> sources(m_listSource.begin(), m_listSource.end());
    m_listSource.RemoveAll();
    for (CMXEntity* source : sources) {
        const auto found = picksById.find(source->m_nId);
        TrimParent(static_cast<CMXLine&>(*source),
                   found != picksById.end() ? found->second : std::vector<MXTrimPick>());
        const CMXPieceMapEntry* entry = m_mapPieces.Find(source);
        if (entry && !entry->m_arrPieces.empty())
            m_listSource.AddTail(source);
    }
    // The lines the picks left whole keep no entry.
    m_mapPieces.RemoveKeysWithoutPieces();
    if (m_listNew.GetCount() == 0) {
        m_listSource.RemoveAll();
        m_mapPieces.RemoveAll();
        m_pSelList = nullptr;
        m_pBase = nullptr;
        m_nStep = 0;
        return MX_TOOL_REDRAW;
    }
    m_nStep = 2;
    Prompt(MX_PROMPT_MODIFY_CONFIRM);
    return MX_TOOL_DONE;
}

// Cuts one line at all its picks and files the pieces under it in m_mapPieces and m_listNew. With
// crossings at x = 2, 4, 6 and 8 on a line from 0 to 10 and picks at 3 and 7, the first pick
// leaves 0 to 2 and 4 to 10. The second then cuts the latter, which leaves 0 to 2, 4 to 6 and 8 to
// 10.
void CMXModifyEntity::TrimParent(CMXLine& parent, std::vector<MXTrimPick> picks)
{
    const auto& base = static_cast<const CMXLine&>(*m_pBase);
    const CMXVertexList& pv = parent.m_mxVertices;
    // Each pick's place along the parent line: a cut's pieces take the picks beyond
    // their cut points, so every pick is used once and the picks are collected once.
    struct Placed
    {
        double dPosition;
        MXTrimPick pick;
    };
    std::vector<Placed> placed;
    for (const MXTrimPick& pick : picks) {
        // Picks need not lie exactly on the line, so each is placed by its nearest point.
        // Positions refer to the parent, not to a piece, and so stay comparable however often the
        // line is cut.
        CMXVertex foot;
        const int nSegment = MXClosestPointOnVertexList(&foot, &pv, pick.m_vtPoint.x, pick.m_vtPoint.y);
        placed.push_back(Placed{PositionOnLine(pv, nSegment, foot), pick});
    }
    std::vector<std::unique_ptr<CMXLine>> finals;
    bool bCut = false;
    // line: the line to cut (the parent, or a piece held in owned); nOffset: the parent
    // segment that the line's first segment lies on.
    auto process = [&](auto& self, CMXLine& line, std::unique_ptr<CMXLine> owned, int nOffset,
                       std::vector<Placed> rest) -> void {
        // Picks are used in order and removed as they are taken, which also ends the recursion.
        // One that cuts nothing is spent and the next is tried on the same line. After a cut the
        // remaining picks are shared out between the pieces.
        while (!rest.empty()) {
            const Placed current = rest.front();
            rest.erase(rest.begin());
            MXTrimCut cut = TrimLine(line, base, current.pick.m_vtPoint);
            if (cut.GetCount() == 0)
                continue;
            bCut = true;
            std::vector<Placed> behind;
            std::vector<Placed> ahead;
            if (cut.m_pBackward) {
                // Segment numbers of a piece start at 0, so the offset turns them into the
                // parent's: segment 1 of a piece with offset 2 is parent segment 3. The backward
                // piece begins where the line began and keeps the offset; the forward piece starts
                // at the cut segment.
                const int nSegment = nOffset + cut.m_nBackwardSegment;
                const double dEnd = PositionOnLine(pv, nSegment, *cut.m_pBackward->GetLastVertex());
                // Picks between the two cut points fall on the removed stretch and go to neither
                // piece.
                for (const Placed& other : rest)
                    if (other.dPosition < dEnd)
                        behind.push_back(other);
                // The reference is taken before the pointer is moved from. It stays valid because
                // the call's owned parameter keeps the piece alive while it is being cut.
                CMXLine& piece = *cut.m_pBackward;
                self(self, piece, std::move(cut.m_pBackward), nOffset, std::move(behind));
            }
            if (cut.m_pForward) {
                const int nSegment = nOffset + cut.m_nForwardSegment;
                const double dStart = PositionOnLine(pv, nSegment, cut.m_pForward->GetVertices()[0]);
                for (const Placed& other : rest)
                    if (other.dPosition > dStart)
                        ahead.push_back(other);
                CMXLine& piece = *cut.m_pForward;
                self(self, piece, std::move(cut.m_pForward), nSegment, std::move(ahead));
            }
            return; // the line itself is replaced by its pieces
        }
        // The parent is passed without an owner, so an uncut parent never enters the list of
        // pieces.
        if (owned)
            finals.push_back(std::move(owned));
    };
    process(process, parent, nullptr, 0, std::move(placed));
    if (!bCut)
        return;
    for (std::unique_ptr<CMXLine>& piece : finals) {
        // A piece without length (a cut at the line's very end) is no line.
        if (LineLength(piece->m_mxVertices) <= 0.0)
            continue;
        // The map only notes which pieces belong to which parent; ownership goes to m_listNew on
        // the next line, until TrimConfirm takes it over.
        m_mapPieces.AddValue(&parent, piece.get());
        m_listNew.AddTail(piece.release());
    }
}

// Places the pieces in the data set and queues the replaced entity for UnlinkReplaced, which the
// caller must run afterwards. Refused pieces are deleted with the vector; if all are refused, it
// returns false and neither the undo lists nor the queue change.
bool CMXModifyEntity::ReplaceByPieces(CMXEntity& replaced, std::vector<std::unique_ptr<CMXEntity>> pieces,
                                      CMXCursorList& before, CMXCursorList& after, MXReplacedGroup& group)
{
    group = MXReplacedGroup{&replaced, {}};
    for (std::unique_ptr<CMXEntity>& piece : pieces) {
        if (!m_pVectorEngine || m_pVectorEngine->AddEntity(piece.get()) != MX_RESULT_SUCCESS) {
            MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
            continue;
        }
        // Released only once the data set has accepted the piece, so that exactly one side owns
        // it.
        group.m_arrPieces.push_back(piece.release());
    }
    // An entity none of whose pieces could be placed stays as it is.
    if (group.m_arrPieces.empty())
        return false;
    m_replaced.push_back(&replaced);
    // A null closes each group in both lists, so the n-th group before matches the n-th after.
    // Replacing A by a1 and a2, and B by b1, gives A, null, B, null and a1, a2, null, b1, null.
    before.AddTail(&replaced);
    before.AddTail(nullptr);
    for (const CMXEntity* piece : group.m_arrPieces)
        after.AddTail(const_cast<CMXEntity*>(piece));
    after.AddTail(nullptr);
    return true;
}

// Takes the queued entities out of the data set in one call and clears the queue for the next
// operation. They are still read afterwards by the undo record and RecordPieces, so unlinking must
// not destroy them.
void CMXModifyEntity::UnlinkReplaced()
{
    if (m_replaced.empty() || !m_pVectorEngine)
        return;
    MXRemoveEntities(*m_pVectorEngine, m_replaced);
    m_replaced.clear();
}

// Places the pieces computed by TrimPick, grouped by the line they came from. Both undo lists and
// the attribute records use these same groups.
short CMXModifyEntity::TrimConfirm(CMXSelect& select)
{
    CMXCursorList before;
    CMXCursorList after;
    std::vector<MXReplacedGroup> groups;
    // The pieces leave the tool's list: they join the data set or are deleted.
    m_listNew.RemoveAll();
    for (const CMXPieceMapEntry& entry : m_mapPieces) {
        std::vector<std::unique_ptr<CMXEntity>> pieces;
        for (CMXEntity* piece : entry.m_arrPieces)
            pieces.emplace_back(piece);
        MXReplacedGroup group;
        if (pieces.empty() || !ReplaceByPieces(*entry.m_pParent, std::move(pieces), before, after, group))
            continue;
        // A line trimmed at one end only is the same line, shorter: it keeps its id and
        // UFID, so its attribute record stays attached.
        if (group.m_arrPieces.size() == 1) {
            auto* only = const_cast<CMXEntity*>(group.m_arrPieces.front());
            // Set after the piece was inserted and before the old line is unlinked, so for a
            // moment both carry the same id. The undo and attribute records are made later and see
            // the final id.
            only->m_nId = entry.m_pParent->m_nId;
            only->m_strUFID = entry.m_pParent->m_strUFID;
        }
        groups.push_back(std::move(group));
    }
    UnlinkReplaced();
    if (m_pUndoManager && !groups.empty())
        m_pUndoManager->AddModifyRecord(&before, &after, m_nMode);
    for (const MXReplacedGroup& group : groups)
        RecordPieces(*group.m_pReplaced, group.m_arrPieces, true);
    Draw(after);
    m_mapPieces.RemoveAll();
    m_listSource.RemoveAll();
    m_nStep = 0;
    m_pBase = nullptr;
    m_pSelList = nullptr;
    Prompt(MX_PROMPT_MODIFY_PICK_BASE);
    select.SetShape(select.m_pDraw, 1);
    return MX_TOOL_CHANGED;
}

// Common way out when the picked entity cannot be broken: redraws the selection without markers
// and returns to step 0.
short CMXModifyEntity::BreakFailed()
{
    if (m_pSelList)
        Draw(*m_pSelList);
    m_pBase = nullptr;
    m_nStep = 0;
    Prompt(MX_PROMPT_MODIFY_PICK_BASE);
    return MX_TOOL_NONE;
}

// Three clicks: the line, the first break point, the second break point. There is no separate
// confirmation, so the second point carries out the break.
short CMXModifyEntity::BreakClick(const CMXVertex& p, CMXSelect& select)
{
    auto breakable = [](const CMXEntity* entity) {
        const CMXVertexList* v = entity ? MXLineVertices(*entity) : nullptr;
        return v && v->GetCount() >= 2;
    };
    if (m_nStep == 0) {
        m_listSource.RemoveAll();
        m_listNew.RemoveAll();
        m_pSelList = &select.m_listCandidate;
        m_pBase = m_pSelList->GetCount() > 0 ? *m_pSelList->begin() : nullptr;
        if (breakable(m_pBase)) {
            Prompt(MX_PROMPT_MODIFY_BREAK_START);
            m_nStep = 1;
            return MX_TOOL_DONE;
        }
        // The prompt is for line types with too few vertices; other entities and an empty pick go
        // straight to BreakFailed.
        if (m_pBase && MXLineVertices(*m_pBase))
            Prompt(MX_PROMPT_MODIFY_WRONG_ENTITY);
        return BreakFailed();
    }
    // Checked again at each later click because a right click at step 1 can put any selected
    // entity into m_pBase.
    if (!breakable(m_pBase))
        return BreakFailed();
    const CMXVertexList* vertices = MXLineVertices(*m_pBase);
    if (m_nStep == 1) {
        // The click is snapped to the nearest point of the line, and the segment index is kept
        // with it, since BreakPieces needs both.
        m_nBreakSeg1 = MXClosestPointOnVertexList(&m_vtBreak1, vertices, p.x, p.y);
        Prompt(MX_PROMPT_MODIFY_BREAK_END);
        m_nStep = 2;
        return MX_TOOL_DONE;
    }
    m_nBreakSeg2 = MXClosestPointOnVertexList(&m_vtBreak2, vertices, p.x, p.y);
    std::vector<std::unique_ptr<CMXEntity>> pieces =
        BreakPieces(*m_pBase, m_nBreakSeg1, m_vtBreak1, m_nBreakSeg2, m_vtBreak2);
    m_listNew.RemoveAll();
    std::vector<const CMXEntity*> kept;
    // When the line's layer is not found, nothing is inserted or removed and the user gets the
    // error message.
    if (m_pVectorEngine && m_pVectorEngine->FindSystemLayerById(m_pBase->m_nLayerId)) {
        for (std::unique_ptr<CMXEntity>& piece : pieces) {
            if (m_pVectorEngine->AddEntity(piece.get()) != MX_RESULT_SUCCESS) {
                MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
                continue;
            }
            kept.push_back(piece.get());
            m_listNew.AddTail(piece.release());
        }
        if (m_listNew.GetCount() > 0)
            m_listNew.AddTail(nullptr);
        // Both break points at the line's ends leave no piece: the line goes, and undo
        // brings it back.
        m_pVectorEngine->RemoveEntity(m_pBase);
        m_listSource.AddTail(m_pBase);
        // The null closes the line's group, in the same form that ReplaceByPieces gives its undo
        // lists.
        m_listSource.AddTail(nullptr);
        if (m_pUndoManager)
            m_pUndoManager->AddModifyRecord(&m_listSource, &m_listNew, m_nMode);
        RecordPieces(*m_pBase, kept, false);
        Draw(m_listNew);
    } else {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
    }
    m_nStep = 0;
    Prompt(MX_PROMPT_MODIFY_PICK_BASE);
    m_pBase = nullptr;
    m_nBreakSeg1 = m_nBreakSeg2 = -1;
    m_vtBreak1 = m_vtBreak2 = CMXVertex(0.0, 0.0, 0.0);
    // Emptied without deleting: the data set holds these pieces now, and FreeNew would destroy
    // them.
    m_listNew.RemoveAll();
    m_listSource.RemoveAll();
    return MX_TOOL_REDRAW;
}

// Replaces all selected entities that have parts in one undo step. Entities without parts stay as
// they are. Unlike in TrimConfirm, a lone part does not take over the old id.
short CMXModifyEntity::Explode(CMXSelect& select)
{
    m_pSelList = &select.m_listSelected;
    CMXCursorList before;
    CMXCursorList after;
    std::vector<MXReplacedGroup> groups;
    // The loop runs over a copy, so a change to the selection list during the work cannot disturb
    // it.
    const std::vector<CMXEntity*> selected(m_pSelList->begin(), m_pSelList->end());
    for (CMXEntity* entity : selected) {
        if (!entity || !m_pVectorEngine)
            continue;
        std::vector<std::unique_ptr<CMXEntity>> parts = ExplodeEntity(*entity, *m_pVectorEngine);
        if (parts.empty()) {
            // A placed symbol whose definition is missing cannot be exploded.
            if (entity->GetType() == MX_ENTITY_SYMBOL)
                Prompt(MX_PROMPT_MODIFY_WRONG_ENTITY);
            continue;
        }
        MXReplacedGroup group;
        if (ReplaceByPieces(*entity, std::move(parts), before, after, group))
            groups.push_back(std::move(group));
    }
    UnlinkReplaced();
    // The step is recorded even when nothing could be exploded.
    if (m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, m_nMode);
    for (const MXReplacedGroup& group : groups)
        RecordPieces(*group.m_pReplaced, group.m_arrPieces, true);
    Draw(after);
    m_pSelList = nullptr;
    m_nStep = 0;
    return MX_TOOL_CHANGED;
}

// ---------------------------------------------------------------- right click and feedback

short CMXModifyEntity::NextBaseLine()
{
    // Drawing the current base line normally takes its highlight away before the next candidate
    // gets it.
    if (m_pBase && CanDraw()) {
        m_pDraw->SetXorMode(false);
        m_pDraw->DrawEntity(m_pBase, false);
    }
    // Continues from the cursor that TakeBaseCandidates left behind the first line. When the
    // candidates run out, the tool returns to step 0 and asks for a new base line.
    m_pBase = m_listBaseCand.GetCount() > 0 ? m_listBaseCand.GetNext() : nullptr;
    if (!m_pBase) {
        m_listBaseCand.RemoveAll();
        m_nStep = 0;
        Prompt(MX_PROMPT_MODIFY_PICK_BASE);
    } else {
        Highlight(m_pBase);
    }
    return MX_TOOL_NONE;
}

// Steps back or moves on to the next candidate; it never changes the data set. In extend and trim,
// step 1 walks through the base candidates and step 2 drops the result. In the other modes, step 1
// takes the selected entity or cancels, and step 2 gives up the first break point.
short CMXModifyEntity::OnRButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    const bool bExtendOrTrim = m_nMode == MX_MODE_EXTEND || m_nMode == MX_MODE_TRIM;
    if (m_nStep == 0)
        return MX_TOOL_DONE;
    if (bExtendOrTrim && m_nStep == 1)
        return NextBaseLine();
    if (bExtendOrTrim) {
        // Back to picking the lines: the unconfirmed result is dropped.
        Draw(m_listSource);
        FreeNew();
        m_listSource.RemoveAll();
        m_mapPieces.RemoveAll();
        // m_pBase is kept, so the same base line serves the next pick. Its candidate list was
        // emptied at the earlier click, so another right click from here leads back to step 0.
        m_nStep = 1;
        Prompt(MX_PROMPT_MODIFY_PICK_SOURCE);
        return MX_TOOL_NONE;
    }
    if (m_nStep == 1) {
        if (select.m_nSelectState == MX_SELECT_PICKED && select.m_listSelected.GetCount() > 0) {
            m_pBase = *select.m_listSelected.begin();
        } else {
            m_nStep = 0;
            Prompt(MX_PROMPT_MODIFY_PICK_BASE);
            m_pBase = nullptr;
            m_vtBreak1 = CMXVertex(0.0, 0.0, 0.0);
        }
        return MX_TOOL_DONE;
    }
    // Reached in break mode alone, as explode never goes beyond step 1. The whole break is
    // cancelled, not just its start point.
    m_nStep = 0;
    m_pBase = nullptr;
    m_nBreakSeg1 = -1;
    m_vtBreak1 = CMXVertex(0.0, 0.0, 0.0);
    if (m_pSelList)
        Draw(*m_pSelList);
    Prompt(MX_PROMPT_MODIFY_PICK_BASE);
    return MX_TOOL_NONE;
}

// Draws markers for the current state and changes no data. At step 2 of extend and trim, both the
// old lines and their unconfirmed replacements are marked.
void CMXModifyEntity::DrawFeedback()
{
    if (!CanDraw())
        return;
    if ((m_nMode == MX_MODE_EXTEND || m_nMode == MX_MODE_TRIM) && m_nStep >= 1) {
        Highlight(m_pBase);
        if (m_nStep == 2) {
            for (const CMXCursorList* list : {&m_listSource, &m_listNew})
                for (CMXEntity* entity : *list)
                    Highlight(entity);
        }
    } else if (m_nMode == MX_MODE_BREAK && m_nStep == 2) {
        // A 20-pixel X over the start point.
        const QPoint p = m_pDraw->WorldToDevice(m_vtBreak1);
        // The pen colour contrasts with the background. The previous pen is put back and XOR mode
        // switched off at the end, so that later drawing is not affected.
        const CMXPen previous =
            m_pDraw->m_pDC->SetPen(CMXPen{MX_PS_SOLID, 1, m_bWhiteBackground ? 0x000000u : 0xFFFFFFu, false});
        m_pDraw->SetXorMode(true);
        m_pDraw->DrawCross(m_pDraw->DeviceToWorld(p - QPoint(10, 10)), m_pDraw->DeviceToWorld(p + QPoint(10, 10)));
        m_pDraw->SetXorMode(false);
        m_pDraw->m_pDC->SetPen(previous);
    }
}

// Guards the stored pointers when entities leave the data set: if the base line, a source or a
// candidate is gone, the whole operation is dropped and the tool starts again at step 0 in the
// same mode. m_listNew is not checked, as unconfirmed results are not linked yet. Returns true
// when it reset the tool.
bool CMXModifyEntity::DropUnlinked(const CMXLinkedEntities& linked)
{
    if ((!m_pBase || linked.Has(m_pBase)) && linked.HasAll(m_listSource) && linked.HasAll(m_listBaseCand))
        return false;
    Init(m_pVectorEngine, m_pDraw, m_pUndoManager, m_nMode);
    return true;
}

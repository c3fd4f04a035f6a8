/*
 * Runs the click sequences that copy, move, offset, mirror, delete, resize and rotate selected
 * entities. Clicks advance m_nStep and fix the base, reference and cursor points; mouse moves draw
 * the pending result in XOR from that same state, so a preview has to be erased before the state
 * changes. The finishing click works on clones or clipped pieces, adds them to the active data set
 * and gathers the superseded originals in m_replaced, which are unlinked together before the
 * modify record is written. Init has to come first, and the option dialogs are set after it
 * because it clears them.
 */
#include "Vector/Edit/MXEditEntity.h"

#include "Vector/Engine/MXLinkedEntities.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXCoordinateRule.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Edit/MXEditedCopy.h"
#include "Vector/Edit/MXPlacingPoints.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cfloat>
#include <cmath>
#include <list>
#include <vector>

namespace {

// While these are null, CopyAttributeRecord and DeleteAttributeRecord answer 0 and the edit itself
// goes on.
MXCopyAttributeRecorder g_copyRecorder = nullptr;
MXDeleteAttributeRecorder g_deleteRecorder = nullptr;

constexpr const char* kCreateFailed = "개체생성중에 오류가 발생하였습니다.";
constexpr const char* kScaleRefused =
    "크기 변경 배율은 0보다 커야 합니다. 배율 0은 객체를 납작하게 만들고, 음수 배율은 객체를 뒤집고 원의 반지름을 "
    "깨뜨립니다. 크기 변경 대화상자에서 0보다 큰 배율을 입력하여 주십시요.";
constexpr const char* kScaleOne =
    "배율이 가로 세로 모두 1이어서 크기가 바뀌는 객체가 없습니다. 크기 변경 대화상자에서 배율을 입력하여 주십시요.";
constexpr const char* kResizeOnBase = "기준점을 다시 클릭하면 배율이 0이 되어 객체가 점으로 줄어듭니다. 기준점에서 "
                                      "떨어진 곳을 클릭하여 주십시요.";
constexpr const char* kNoTurnAngle =
    "회전각이 0°나 360°여서 돌아가는 객체가 없습니다. 객체 회전 대화상자에서 0보다 크고 360보다 작은 회전각을 "
    "입력하여 주십시요.";
constexpr const char* kNothingTurned = "회전으로 바뀌는 객체가 없습니다. 기준 방향과 다른 방향을 클릭하여 주십시요.";
constexpr const char* kPastLimit = "바뀐 객체의 좌표가 허용 범위(±1e12)를 벗어나므로 아무 객체도 바꾸지 않았습니다.";

// The copy and move variants of a mode share their clicks and preview; they part at the finishing
// click, where a copy adds an entity and a move replaces its source. The rotate pair differs in
// the centre: MX_MODE_ROTATE turns entities about their own centres, MX_MODE_ROTATE_ABOUT about
// one clicked centre.
bool IsNormal(short nMode)
{
    return nMode == MX_MODE_COPY || nMode == MX_MODE_MOVE;
}
bool IsParallel(short nMode)
{
    return nMode == MX_MODE_COPY_PARALLEL || nMode == MX_MODE_MOVE_PARALLEL;
}
bool IsMirror(short nMode)
{
    return nMode == MX_MODE_COPY_MIRROR || nMode == MX_MODE_MOVE_MIRROR;
}
bool IsRotate(short nMode)
{
    return nMode == MX_MODE_ROTATE || nMode == MX_MODE_ROTATE_ABOUT;
}

// Answers null for a null list and for an empty one, so callers test one result.
CMXEntity* First(const CMXCursorList* list)
{
    return list && list->GetCount() > 0 ? *list->begin() : nullptr;
}

// An ellipse's or arc's rotation turned by the angle, kept in (-180, 180].
int TurnedRotation(int nRotation, double dAngle)
{
    // The sum is rounded to whole degrees and reduced to -359..359 first, so one correction by 360
    // is enough. For example 170 turned by 30 gives 200 and then -160; a result of -180 becomes
    // 180, which keeps one value for the same direction.
    int n = static_cast<int>(std::lround(nRotation + dAngle)) % 360;
    if (n > 180)
        n -= 360;
    if (n <= -180)
        n += 360;
    return n;
}

// Whether every coordinate and size of the entity is one a map may hold: finite and
// within the coordinate limit (a scale or a far centre can throw a shape past it).
bool HasUsableGeometry(CMXEntity& entity)
{
    bool bUsable = true;
    MXForEachPlacingPoint(entity, [&bUsable](const CMXVertex& p) {
        bUsable = bUsable && MXIsUsableCoordinate(p.x) && MXIsUsableCoordinate(p.y) && MXIsUsableCoordinate(p.z);
    });
    // Radii and symbol scales are not placing points, so they are tested separately: scaling can
    // push a radius past the limit while the centre stays where it was.
    switch (entity.GetType()) {
    case MX_ENTITY_CIRCLE:
        return bUsable && MXIsUsableCoordinate(static_cast<CMXCircle&>(entity).m_dRadius);
    case MX_ENTITY_ELLIPSE: {
        const auto& ellipse = static_cast<CMXEllipse&>(entity);
        return bUsable && MXIsUsableCoordinate(ellipse.m_dRadiusX) && MXIsUsableCoordinate(ellipse.m_dRadiusY);
    }
    case MX_ENTITY_ARC: {
        const auto& arc = static_cast<CMXArc&>(entity);
        return bUsable && MXIsUsableCoordinate(arc.m_dRadiusX) && MXIsUsableCoordinate(arc.m_dRadiusY);
    }
    case MX_ENTITY_SYMBOL: {
        const auto& symbol = static_cast<CMXSymbolEntity&>(entity);
        return bUsable && MXIsUsableCoordinate(symbol.m_dScaleX) && MXIsUsableCoordinate(symbol.m_dScaleY);
    }
    default:
        return bUsable;
    }
}

} // namespace

void MXSetEditAttributeRecorders(MXCopyAttributeRecorder copy, MXDeleteAttributeRecorder remove)
{
    g_copyRecorder = copy;
    g_deleteRecorder = remove;
}

CMXEditEntity::CMXEditEntity()
{
    // -DBL_MAX marks the points as not clicked yet; it lies far outside the coordinates a map may
    // hold.
    const CMXVertex unset(-DBL_MAX, -DBL_MAX, 0.0);
    m_vtBase = m_vtCursor = m_vtRef = unset;
}

CMXEditEntity::~CMXEditEntity() = default;

// Puts the tool back to its first step with no pending input. The three option dialogs are
// cleared, so the owner has to set them again after a call; the attribute engine and the prompt
// callback are left as they are.
int CMXEditEntity::Init(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode)
{
    m_nMode = nMode;
    m_pMapFileSet = pMapFileSet;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    ActiveDataSet();
    m_pDistanceDlg = nullptr;
    m_pRotateDlg = nullptr;
    m_pResizeDlg = nullptr;
    m_pSrcEntity = nullptr;
    m_pTarEntity = nullptr;
    m_listCenter.RemoveAll();
    m_listBase.RemoveAll();
    m_listEntity.RemoveAll();
    // State 1 means that no preview figure is on the screen, so the next mouse move draws without
    // erasing first.
    m_nState = 1;
    m_bPreviewShown = false;
    m_vtCursor = CMXVertex(0.0, 0.0, 0.0);
    m_nStep = 0;
    return 1;
}

void CMXEditEntity::Prompt(int nPrompt) const
{
    if (m_fnShowPrompt)
        m_fnShowPrompt(nPrompt);
}

// Fetches the active data set again at the call, because another set can be active by the next
// click, and keeps it in m_pVectorEngine for drawing and attribute records. Null without a file
// set.
CMXVectorEngine* CMXEditEntity::ActiveDataSet()
{
    m_pVectorEngine = m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
    return m_pVectorEngine;
}

// DrawPreview uses m_pDraw without testing it, so MovePreview, ErasePreview and DrawFeedback ask
// this first.
bool CMXEditEntity::CanDraw() const
{
    return m_pDraw && m_pDraw->m_pDC;
}

// In these two fence modes the selection arrives as clip records with selected parts and
// remainders. The parallel, mirror, resize and rotate modes refuse it.
bool CMXEditEntity::IsClipFence(const CMXSelect& select)
{
    return select.m_nFenceMode == 5 || select.m_nFenceMode == 6;
}

// Follows entity, layer and user layer up to the owning data set and compares addresses. Ids would
// not be enough, since two data sets can number their layers and entities alike.
bool CMXEditEntity::IsInDataSet(const CMXEntity& entity, const CMXVectorEngine& dataSet) const
{
    const CMXSystemLayer* layer = entity.m_pSystemLayer;
    const CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
    if (group && group->m_pVectorEngine)
        return group->m_pVectorEngine == &dataSet;
    // A layer not bound to its data set: the entity must be the one linked there.
    const CMXSystemLayer* own = dataSet.FindSystemLayerById(entity.m_nLayerId);
    return own && own == layer && own->m_mxEntityList.FindById(entity.m_nId) == &entity;
}

// The centre of the bounding rectangle, so it is right only while m_mxMBR is up to date; a
// rectangle from (0, 0) to (40, 20) gives (20, 10). Changed geometry needs UpdateMBR before this
// is asked again.
CMXVertex CMXEditEntity::CentreOf(const CMXEntity& entity)
{
    const CMXMBR& r = entity.m_mxMBR;
    return CMXVertex((r.m_vtMin.x + r.m_vtMax.x) / 2, (r.m_vtMin.y + r.m_vtMax.y) / 2, 0.0);
}

// Text turns about its insertion point, which therefore stays in place; other types turn about the
// centre of their rectangle.
CMXVertex CMXEditEntity::RotationCentreOf(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_TEXT) {
        const CMXVertex& p = static_cast<const CMXText&>(entity).m_vtInsertion;
        return CMXVertex(p.x, p.y, 0.0);
    }
    return CentreOf(entity);
}

// ---------------------------------------------------------------- geometry

std::unique_ptr<CMXEntity> CMXEditEntity::CloneEntity(const CMXEntity& entity)
{
    // Types outside this range are not copied; callers take null as a refusal of that one entity
    // and go on with the others.
    if (entity.GetType() < MX_ENTITY_POINT || entity.GetType() > MX_ENTITY_USER_STYLE_LINE)
        return nullptr;
    return entity.Clone();
}

void CMXEditEntity::MoveEntity(CMXEntity& entity, double dx, double dy)
{
    entity.OffsetByVertex(CMXVertex(dx, dy, 0.0));
}

// Raises m_bRedrawAll when a text is among the entities and does not lower it otherwise;
// OnLButtonDown clears the flag at the start of a click.
void CMXEditEntity::CheckTextEntities(const CMXCursorList& entities)
{
    for (const CMXEntity* entity : entities)
        if (entity && entity->GetType() == MX_ENTITY_TEXT)
            m_bRedrawAll = 1;
}

// Writes the source line moved sideways into the destination: a reference segment gives side and
// distance, all segments are shifted by them, and neighbouring shifted segments are intersected to
// find the new corners. Vertex count and z values stay those of the source. The destination stays
// empty for a source of fewer than two vertices.
void CMXEditEntity::OffsetVertexList(const CMXVertexList& source, CMXVertexList& destination,
                                     const CMXVertex& vtThrough)
{
    destination.RemoveAll();
    const int n = source.GetCount();
    if (n < 2)
        return; // a line of one vertex has no direction to offset along
    const CMXVertex* v = source.m_arrVertex;
    // A closed ring repeats its first vertex at the end; the test compares x and y exactly and
    // ignores z.
    const bool bClosed = n >= 3 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y;
    int nRef = 0;
    if (n >= 3) {
        // For a closed ring the reference segment is the one nearest the first click, so it stays
        // the same while the cursor moves; for an open line it is the one nearest the through
        // point and can change with it. A negative index falls back to segment 0.
        const CMXVertex& near = bClosed ? m_vtBase : vtThrough;
        nRef = std::max(0, MXNearestSegmentIndex(&source, near.x, near.y));
    }
    const CMXVertex& a = v[nRef];
    const CMXVertex& b = v[nRef + 1];
    const int nSide = MXOrientation(a, b, vtThrough);
    // With a dialog distance in use, the through point gives just the side: with distance 5, a
    // click 30 away on the left still offsets by 5 to the left. Otherwise the offset line runs
    // through the point.
    const double d = m_pDistanceDlg && m_pDistanceDlg->IsUseDistance() ? m_pDistanceDlg->GetDistance()
                                                                       : MXDistancePointToLine(a, b, vtThrough);
    // n vertices have n - 1 segments; starts[i] and ends[i] are the shifted ends of the segment
    // from vertex i to vertex i + 1.
    std::vector<CMXVertex> starts(n - 1);
    std::vector<CMXVertex> ends(n - 1);
    for (int i = 0; i + 1 < n; ++i)
        MXOffsetSegment(v[i], v[i + 1], &starts[i], &ends[i], d, nSide);
    for (int i = 0; i < n; ++i) {
        CMXVertex out;
        if (i == 0) {
            out = starts[0];
        } else if (i == n - 1) {
            out = ends[n - 2];
        } else if (!MXLineIntersectionV(&out, starts[i - 1], ends[i - 1], starts[i], ends[i])) {
            // Neighbouring segments that have no intersection, such as two in one straight line,
            // meet at the shifted end of the earlier one.
            out = ends[i - 1];
        }
        out.z = v[i].z;
        destination.AddVertex(out);
    }
    // The first and last vertex of a ring are one corner, which the loop left as two loose ends.
    // The first and last segments are intersected and the result goes to both. A square from (0,
    // 0) to (10, 10) starting at (0, 0) and offset inwards by 2 has the lines y = 2 and x = 2
    // there, so both ends become (2, 2).
    if (bClosed) {
        CMXVertex corner;
        if (MXLineIntersectionV(&corner, starts[0], ends[0], starts[n - 2], ends[n - 2])) {
            CMXVertex* w = destination.m_arrVertex;
            w[0].x = w[n - 1].x = corner.x;
            w[0].y = w[n - 1].y = corner.y;
        }
    }
}

// With bCreate false this draws the offset figure and returns null; with true it draws nothing and
// returns the new entity, or null when none can be made. Preview and finishing click thus share
// one calculation.
std::unique_ptr<CMXEntity> CMXEditEntity::CreateParallelEntity(const CMXEntity& source, const CMXVertex& vtThrough,
                                                               bool bCreate)
{
    std::unique_ptr<CMXEntity> parallel;
    switch (source.GetType()) {
    case MX_ENTITY_LINE:
    case MX_ENTITY_USER_STYLE_LINE: {
        // The clone carries type and attributes over, and just the vertices are exchanged.
        parallel = source.Clone();
        CMXVertexList offset;
        OffsetVertexList(*MXLineVertices(source), offset, vtThrough);
        if (offset.GetCount() < 2)
            return nullptr;
        *const_cast<CMXVertexList*>(MXLineVertices(*parallel)) = std::move(offset);
        if (!bCreate && CanDraw()) {
            if (parallel->GetType() == MX_ENTITY_LINE)
                m_pDraw->DrawLine(*parallel, false);
            else
                m_pDraw->DrawUserStyleLine(static_cast<const CMXUserStyleLine&>(*parallel));
        }
        break;
    }
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(source);
        if (polygon.GetRingCount() == 0 || !polygon.GetRing(0))
            return nullptr;
        parallel = source.Clone();
        CMXVertexList* ring = static_cast<CMXPolygon&>(*parallel).GetRing(0);
        CMXVertexList offset;
        OffsetVertexList(*polygon.GetRing(0), offset, vtThrough);
        *ring = std::move(offset);
        // The preview draws plain segments and skips the crossing test, so a ring that crosses
        // itself can be seen while the mouse moves and is refused at the click.
        if (!bCreate) {
            if (CanDraw())
                for (int i = 0; i + 1 < ring->GetCount(); ++i)
                    m_pDraw->DrawSegment(ring->m_arrVertex[i], ring->m_arrVertex[i + 1]);
        } else if (!MXIsSimpleVertexList(ring)) {
            MXMessageBox("폴리곤을 생성할수가 없습니다.");
            return nullptr;
        }
        break;
    }
    default:
        return nullptr;
    }
    if (!bCreate)
        return nullptr;
    parallel->UpdateMBR();
    return parallel;
}

// Reflects a clone across the line through m_vtBase and m_vtRef, which MirrorClick fills with the
// two different ends of the axis segment. The accepted types are described by their points; a text
// or symbol also has an angle, which reflecting points would not turn over, so it gets null.
std::unique_ptr<CMXEntity> CMXEditEntity::MirrorEntity(const CMXEntity& entity) const
{
    const int nType = entity.GetType();
    if (nType != MX_ENTITY_POINT && nType != MX_ENTITY_LINE && nType != MX_ENTITY_POLYGON &&
        nType != MX_ENTITY_USER_STYLE_LINE)
        return nullptr;
    std::unique_ptr<CMXEntity> mirrored = entity.Clone();
    const CMXVertex a = m_vtBase;
    const CMXVertex b = m_vtRef;
    MXForEachPlacingPoint(
        *mirrored, [&a, &b](CMXVertex& p) { MXReflectPointAcrossLine(a.x, a.y, b.x, b.y, p.x, p.y, &p.x, &p.y); });
    mirrored->UpdateMBR();
    return mirrored;
}

// Scales about the centre of the entity's rectangle, so the entity stays where it is. With bFixed,
// sx and sy are the factors; without it they are the x and y of the cursor, and one factor for
// both directions is worked out from them. False means that no factor was found and the entity is
// unchanged.
bool CMXEditEntity::ScaleEntity(CMXEntity& entity, double sx, double sy, bool bFixed) const
{
    const CMXVertex c = CentreOf(entity);
    if (!bFixed) {
        const CMXMBR& r = entity.m_mxMBR;
        // The measure is the mean of half the width and half the height. A 40 by 20 rectangle
        // gives (20 + 10) / 2 = 15, so a cursor 30 away from m_vtBase scales by 2 and one 7.5 away
        // by 0.5.
        const double h = std::fabs(((r.m_vtMax.x - r.m_vtMin.x) / 2 + (r.m_vtMax.y - r.m_vtMin.y) / 2) / 2);
        // An entity without extent has no size that the cursor's distance could give.
        if (h < 1e-12)
            return false;
        // The right side still reads sx and sy as the cursor; from here on they hold the factor.
        sx = sy = MXDistance2D(m_vtBase.x, m_vtBase.y, sx, sy) / h;
    }
    // c was taken before any point moves, so the rings of a polygon are scaled about one common
    // centre and keep their places relative to each other.
    auto scalePoint = [&](CMXVertex& p) {
        p.x = c.x + sx * (p.x - c.x);
        p.y = c.y + sy * (p.y - c.y);
    };
    auto scaleList = [&](CMXVertexList& list) {
        for (int i = 0; i < list.GetCount(); ++i)
            scalePoint(list.m_arrVertex[i]);
    };
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
        scaleList(static_cast<CMXLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON:
        for (auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            if (ring)
                scaleList(*ring);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        scaleList(static_cast<CMXUserStyleLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_SYMBOL: {
        auto& symbol = static_cast<CMXSymbolEntity&>(entity);
        symbol.m_dScaleX *= sx;
        symbol.m_dScaleY *= sy;
        break;
    }
    // A circle has a single radius, so it follows the x factor.
    case MX_ENTITY_CIRCLE:
        static_cast<CMXCircle&>(entity).m_dRadius *= sx;
        break;
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(entity);
        ellipse.m_dRadiusX *= sx;
        ellipse.m_dRadiusY *= sy;
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(entity);
        arc.m_dRadiusX *= sx;
        arc.m_dRadiusY *= sy;
        break;
    }
    default:
        break;
    }
    entity.UpdateMBR();
    return true;
}

// The turn from the reference direction to the cursor direction, both seen from m_vtBase. A point
// that coincides with the centre has no direction; the answer is then false and dAngle is left as
// it was.
bool CMXEditEntity::InteractiveAngle(double& dAngle) const
{
    if (MXVertexEqual2D(m_vtRef, m_vtBase) || MXVertexEqual2D(m_vtCursor, m_vtBase))
        return false;
    const double a1 = MXDirectionAngleXY(m_vtBase.x, m_vtBase.y, m_vtRef.x, m_vtRef.y);
    const double a2 = MXDirectionAngleXY(m_vtBase.x, m_vtBase.y, m_vtCursor.x, m_vtCursor.y);
    // The difference is brought above 0 and up to 360. From 350 to 10 it is 360 - 340 = 20; equal
    // directions give 360, which RotateEntity takes as a whole turn and refuses.
    dAngle = a2 > a1 ? a2 - a1 : 360.0 - (a1 - a2);
    return true;
}

// Turns the entity about m_vtBase, by dAngle when bFixed is set, else by the angle between m_vtRef
// and m_vtCursor; the caller has to set these members beforehand. False means that the entity was
// not touched.
bool CMXEditEntity::RotateEntity(CMXEntity& entity, bool bFixed, double dAngle) const
{
    double theta = dAngle;
    if (!bFixed && !InteractiveAngle(theta))
        return false;
    // A whole turn (or none) leaves the geometry where it is.
    if (!std::isfinite(theta) || std::fmod(theta, 360.0) == 0.0)
        return false;
    const double rad = theta * 4.0 * std::atan(1.0) / 180.0;
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    const CMXVertex o = m_vtBase;
    // Points are taken relative to the centre, turned and put back. x and y are saved first
    // because p.x is overwritten before p.y is worked out. By 90 degrees about (10, 10), the point
    // (15, 10) goes to (10, 15).
    MXForEachPlacingPoint(entity, [&](CMXVertex& p) {
        const double x = p.x - o.x;
        const double y = p.y - o.y;
        p.x = o.x + x * c - y * s;
        p.y = o.y + x * s + y * c;
    });
    switch (entity.GetType()) {
    case MX_ENTITY_SYMBOL:
        static_cast<CMXSymbolEntity&>(entity).m_nRotation = static_cast<int>(theta);
        break;
    case MX_ENTITY_TEXT:
        static_cast<CMXText&>(entity).m_nAngle = static_cast<int>(theta);
        break;
    // The direction of the axes is stored apart from the placing points, so the turn is added to
    // it as well.
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(entity);
        ellipse.m_nRotation = TurnedRotation(ellipse.m_nRotation, theta);
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(entity);
        arc.m_nRotation = TurnedRotation(arc.m_nRotation, theta);
        break;
    }
    default:
        break;
    }
    entity.UpdateMBR();
    return true;
}

// ---------------------------------------------------------------- cross-set copy

std::unique_ptr<CMXEntity> CMXEditEntity::CopyFromDataSet(const CMXEntity& entity)
{
    // Makes a copy that fits the active data set: layer, symbol and line style ids are translated
    // to the target's, and a symbol or style missing there is added first. A missing layer is not
    // created; it refuses the copy. The copy itself is not linked here, the caller adds it.
    CMXVectorEngine* target = ActiveDataSet();
    const CMXSystemLayer* layer = entity.m_pSystemLayer;
    const CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
    CMXVectorEngine* source = group ? group->m_pVectorEngine : nullptr;
    if (!target || !source)
        return nullptr;
    // The layers of two data sets are matched by name.
    const CMXSystemLayer* targetLayer = target->FindSystemLayerByName(layer->m_pszName.c_str());
    if (!targetLayer) {
        MXFrameServices().AddCommandMessage(std::string("Active File에 다음Layer 존재하지 않음!  LayerName = ") + " " +
                                                layer->m_pszName,
                                            MX_COMMAND_ERROR);
        return nullptr;
    }
    std::unique_ptr<CMXEntity> copy = CloneEntity(entity);
    if (!copy)
        return nullptr;
    // Layer ids are numbered per data set; with the old id the copy could land on an unrelated
    // layer.
    copy->m_nLayerId = targetLayer->m_nLayerId;
    if (entity.GetType() == MX_ENTITY_SYMBOL) {
        auto& placed = static_cast<CMXSymbolEntity&>(*copy);
        // The symbol id is resolved in the source set, and the name found there leads to the
        // target's symbol, whose id may differ.
        const CMXSymbol* definition = source->FindSymbolById(static_cast<std::uint16_t>(placed.m_nSymbolId));
        if (!definition)
            return nullptr;
        std::string name = definition->m_pszName;
        CMXSymbol* own = target->FindSymbolByName(name);
        if (!own) {
            auto made = std::make_unique<CMXSymbol>();
            made->SetName(definition->m_pszName.c_str());
            if (!definition->m_pszDescription.empty())
                made->SetDescription(definition->m_pszDescription.c_str());
            made->m_vtOrigin = CMXVertex(definition->m_vtOrigin.x, definition->m_vtOrigin.y, 0.0);
            // The parts are cloned, so the definitions in the two data sets share no entity.
            for (const CMXEntity* part : definition->m_mxEntityList)
                if (part)
                    if (std::unique_ptr<CMXEntity> clone = part->Clone())
                        made->AddEntity(clone.release());
            // The address is kept before release() hands the object over, since the id is read
            // through it below.
            own = made.get();
            if (target->AddSymbol(made.release()) != MX_RESULT_SUCCESS)
                return nullptr;
        }
        placed.m_nSymbolId = own->m_nSymbolId;
    } else if (entity.GetType() == MX_ENTITY_USER_STYLE_LINE) {
        auto& line = static_cast<CMXUserStyleLine&>(*copy);
        const CMXUserLineStyle* style = source->FindUserLineStyleById(static_cast<std::uint16_t>(line.m_nLineStyleId));
        if (!style)
            return nullptr;
        // A line style is matched by id, not by name as layers and symbols are; a style with that
        // id in the target is used as it is.
        CMXUserLineStyle* own = target->FindUserLineStyleById(static_cast<std::uint16_t>(style->m_nLineStyleId));
        if (!own) {
            auto made = std::make_unique<CMXUserLineStyle>();
            made->SetName(style->m_pszName.c_str());
            if (!style->m_pszDescription.empty())
                made->SetDescription(style->m_pszDescription.c_str());
            made->m_vtOrigin = CMXVertex(style->m_vtOrigin.x, style->m_vtOrigin.y, 0.0);
            for (int i = 0; i < style->m_mxElementList.GetCount(); ++i)
                if (const CMXLineStyleElement* element = style->m_mxElementList.GetAt(i))
                    made->AddElement(element->Clone().release());
            own = made.get();
            if (target->AddUserLineStyle(made.release()) != MX_RESULT_SUCCESS)
                return nullptr;
        }
        // Read after the style has been added, so that it is the id the style has in the target
        // set.
        line.m_nLineStyleId = own->m_nLineStyleId;
    }
    return copy;
}

// ---------------------------------------------------------------- attribute history

int CMXEditEntity::CopyAttributeRecord(const CMXEntity& source, const CMXEntity& newEntity)
{
    // The record goes to the data set found by the last ActiveDataSet call, so that call has to
    // come first. Callers do not treat the answer 0 as an error.
    if (!m_pDBEngine || !g_copyRecorder || !m_pVectorEngine)
        return 0;
    return g_copyRecorder(m_pDBEngine, *m_pVectorEngine, source, newEntity);
}

int CMXEditEntity::DeleteAttributeRecord(const CMXEntity& entity)
{
    if (!m_pDBEngine || !g_deleteRecorder || !m_pVectorEngine)
        return 0;
    return g_deleteRecorder(m_pDBEngine, *m_pVectorEngine, entity);
}

// ---------------------------------------------------------------- data-set changes

CMXEntity* CMXEditEntity::Add(CMXVectorEngine& dataSet, std::unique_ptr<CMXEntity> entity, bool bKeepId)
{
    // The unique_ptr keeps ownership until the data set has accepted the entity, so a refused one
    // is deleted when this returns. With bKeepId the entity goes in through InsertEntity under the
    // id it already carries.
    if (!entity)
        return nullptr;
    CMXEntity* raw = entity.get();
    const int nResult = bKeepId ? dataSet.InsertEntity(raw) : dataSet.AddEntity(raw);
    if (nResult != MX_RESULT_SUCCESS) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return nullptr;
    }
    return entity.release();
}

bool CMXEditEntity::Replace(CMXVectorEngine& dataSet, CMXEntity* pOld, std::unique_ptr<CMXEntity> newEntity,
                            CMXEntity** ppAdded)
{
    *ppAdded = nullptr;
    if (!pOld || !newEntity || !IsInDataSet(*pOld, dataSet)) {
        MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
        return false;
    }
    // The new version takes over the id, so a lookup by id finds it once the old one is unlinked.
    // Until UnlinkReplaced has run, two entities with this id are linked; callers run it before
    // they write the undo record.
    newEntity->m_nId = pOld->m_nId;
    CMXEntity* added = Add(dataSet, std::move(newEntity), true);
    if (!added)
        return false;
    // The new version stands behind the old one in the layer, so the first entity with
    // the id is the old one.
    m_replaced.push_back(pOld);
    *ppAdded = added;
    return true;
}

// Takes out the originals gathered during one edit in a single call. They are handed to the undo
// manager afterwards, so they have to outlive the unlinking. Clearing the list keeps the next edit
// from removing them again.
void CMXEditEntity::UnlinkReplaced(CMXVectorEngine& dataSet)
{
    if (m_replaced.empty())
        return;
    MXRemoveEntities(dataSet, m_replaced);
    m_replaced.clear();
}

// The finish shared by the parallel and mirror modes. A move replaces the source and is recorded
// as a modification; a copy is added and recorded together with its source. When the data set
// refuses the entity, no undo record is written and nothing is drawn.
void CMXEditEntity::CommitOne(CMXVectorEngine& dataSet, CMXEntity* source, std::unique_ptr<CMXEntity> made, bool bMove,
                              bool bAttributes)
{
    CMXCursorList before;
    CMXCursorList after;
    before.AddTail(source);
    if (bMove) {
        CMXEntity* added = nullptr;
        if (Replace(dataSet, source, std::move(made), &added)) {
            UnlinkReplaced(dataSet);
            after.AddTail(added);
            if (m_pUndoManager)
                m_pUndoManager->AddModifyRecord(&before, &after, m_nMode);
        }
    } else if (CMXEntity* added = Add(dataSet, std::move(made))) {
        after.AddTail(added);
        if (m_pUndoManager)
            m_pUndoManager->AddRecord(MX_UNDO_ADDED, &after, m_nMode, &before);
        if (bAttributes)
            CopyAttributeRecord(*source, *added);
    }
    Draw(after);
}

// Finished entities are drawn with XOR off, since XOR would mix them with the pixels already
// there. The renderer gets the data set found by the last ActiveDataSet call.
void CMXEditEntity::Draw(const CMXCursorList& entities)
{
    if (!CanDraw())
        return;
    m_pDraw->SetXorMode(false);
    m_pDraw->m_pCurrentEngine = m_pVectorEngine;
    for (CMXEntity* entity : entities)
        if (entity)
            m_pDraw->DrawEntity(entity, false);
}

// ---------------------------------------------------------------- previews

bool CMXEditEntity::HasPreview() const
{
    // A preview exists between the click that fixes the base and the click that finishes: at step
    // 1, or at step 2 in MX_MODE_ROTATE_ABOUT, which asks for a reference point and a centre
    // first. Mirror and delete have none.
    if (IsNormal(m_nMode) || m_nMode == MX_MODE_RESIZE || m_nMode == MX_MODE_ROTATE)
        return m_nStep == 1;
    if (IsParallel(m_nMode))
        return m_nStep == 1 && m_pSrcEntity;
    if (m_nMode == MX_MODE_ROTATE_ABOUT)
        return m_nStep == 2;
    return false;
}

// Serves both the preview and the finishing click, so they agree. p is the cursor and counts just
// when the dialog gives no fixed factors. The original is not changed.
std::unique_ptr<CMXEntity> CMXEditEntity::ScaledClone(const CMXEntity& entity, const CMXVertex& p)
{
    std::unique_ptr<CMXEntity> clone = CloneEntity(entity);
    if (!clone)
        return nullptr;
    const bool bFixed = m_pResizeDlg && m_pResizeDlg->IsUseScale();
    const bool bScaled = bFixed ? ScaleEntity(*clone, m_pResizeDlg->GetScaleX(), m_pResizeDlg->GetScaleY(), true)
                                : ScaleEntity(*clone, p.x, p.y, false);
    return bScaled ? std::move(clone) : nullptr;
}

// The centre has to be in m_vtBase before the call; without a fixed angle, m_vtRef and m_vtCursor
// are read too.
std::unique_ptr<CMXEntity> CMXEditEntity::RotatedClone(const CMXEntity& entity)
{
    std::unique_ptr<CMXEntity> clone = CloneEntity(entity);
    if (!clone)
        return nullptr;
    const bool bFixed = m_pRotateDlg && m_pRotateDlg->IsFixedAngle();
    const double dAngle = bFixed ? m_pRotateDlg->GetAngle() : 0.0;
    return RotateEntity(*clone, bFixed, dAngle) ? std::move(clone) : nullptr;
}

// Draws the pending result once from the stored state. In XOR the same call draws and erases,
// provided that the cursor, the dialog values and the entities are the same both times.
void CMXEditEntity::DrawPreview(bool bPreview)
{
    m_pDraw->m_pCurrentEngine = m_pVectorEngine;
    auto drawClone = [this, bPreview](std::unique_ptr<CMXEntity> clone) {
        if (clone)
            m_pDraw->DrawEntity(clone.get(), bPreview);
    };
    if (IsNormal(m_nMode)) {
        const CMXVertex offset(m_vtCursor.x - m_vtBase.x, m_vtCursor.y - m_vtBase.y, 0.0);
        std::list<CMXEntity*> entities(m_listEntity.begin(), m_listEntity.end());
        m_pDraw->DrawEntityListOffset(entities, offset, bPreview);
        // The renderer's move offset goes back to zero so that it does not shift what is drawn
        // next.
        m_pDraw->m_vMoveOffset = CMXVertex(0.0, 0.0, 0.0);
    } else if (IsParallel(m_nMode)) {
        CreateParallelEntity(*m_pSrcEntity, m_vtCursor, false);
    } else if (m_nMode == MX_MODE_RESIZE && m_pSelected) {
        // Points and texts are not resized; ResizeClick leaves them out in the same way, so the
        // preview matches the result.
        for (CMXEntity* entity : *m_pSelected)
            if (entity && entity->GetType() != MX_ENTITY_POINT && entity->GetType() != MX_ENTITY_TEXT)
                drawClone(ScaledClone(*entity, m_vtCursor));
    } else if (m_nMode == MX_MODE_ROTATE && m_pSelected) {
        int i = 0;
        for (CMXEntity* entity : *m_pSelected) {
            // The centres were stored in the order of the selection; the loop ends when they run
            // out. m_vtBase serves as the centre of the entity in turn.
            if (i >= m_listCenter.GetCount())
                break;
            m_vtBase = m_listCenter.m_arrVertex[i++];
            if (entity)
                drawClone(RotatedClone(*entity));
        }
    } else if (m_nMode == MX_MODE_ROTATE_ABOUT && m_pSelected) {
        for (CMXEntity* entity : *m_pSelected)
            if (entity)
                drawClone(RotatedClone(*entity));
    }
}

void CMXEditEntity::MovePreview(const CMXVertex& vtCursor)
{
    if (!HasPreview() || !CanDraw())
        return;
    m_pDraw->SetXorMode(true);
    // Drawing twice in XOR at the same place restores the screen. In state 1 nothing is there yet,
    // so the first move just draws; later moves first draw the old figure again to remove it,
    // which has to happen before m_vtCursor changes.
    if (m_nState == 1)
        m_nState = 0;
    else
        DrawPreview(true);
    m_vtCursor = vtCursor;
    DrawPreview(true);
    m_bPreviewShown = true;
    m_pDraw->SetXorMode(false);
}

// Removes the figure by drawing it once more, so it has to run before the step, cursor, source or
// entity list changes; otherwise HasPreview could answer false or a different figure would be
// drawn. Without a figure on the screen it just resets the flags.
void CMXEditEntity::ErasePreview()
{
    if (HasPreview() && m_nState == 0 && m_bPreviewShown && CanDraw()) {
        m_pDraw->SetXorMode(true);
        DrawPreview(true);
        m_pDraw->SetXorMode(false);
    }
    m_nState = 1;
    m_bPreviewShown = false;
}

void CMXEditEntity::OnMouseMove(const CMXVertex& vtPoint)
{
    MovePreview(vtPoint);
}

void CMXEditEntity::DrawFeedback()
{
    // The repaint has wiped the figure, so it is drawn once at the stored cursor with nothing to
    // erase. State 0 then tells the next mouse move that there is a figure to remove.
    if (!HasPreview() || !m_bPreviewShown || !CanDraw())
        return;
    m_pDraw->SetXorMode(true);
    DrawPreview(false);
    m_pDraw->SetXorMode(false);
    m_nState = 0;
}

// ---------------------------------------------------------------- clicks

short CMXEditEntity::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    // The flag describes the present click, so it is cleared before the step methods can raise it.
    m_bRedrawAll = 0;
    if (IsNormal(m_nMode))
        return m_nStep == 0 ? NormalClick(vtPoint, select) : NormalFinish(vtPoint, select);
    if (IsParallel(m_nMode))
        return ParallelClick(vtPoint, select);
    if (IsMirror(m_nMode))
        return MirrorClick(vtPoint, select);
    if (m_nMode == MX_MODE_DELETE)
        return DeleteClick(select);
    if (m_nMode == MX_MODE_RESIZE)
        return ResizeClick(vtPoint, select);
    if (IsRotate(m_nMode))
        return RotateClick(vtPoint, select);
    return MX_TOOL_DONE;
}

// Fixes the base point and gathers what is to be moved or copied: the selected parts for a clip
// fence, else the selected entities. The list holds borrowed pointers, so the selection has to
// live until the finishing click.
short CMXEditEntity::NormalClick(const CMXVertex& p, CMXSelect& select)
{
    m_listBase.RemoveAll();
    m_listBase.AddVertex(p);
    m_vtBase = m_vtCursor = p;
    m_nStep = 1;
    m_listEntity.RemoveAll();
    if (IsClipFence(select)) {
        for (CMXSelectionRecord* record : select.m_listClip)
            if (auto* clip = dynamic_cast<CMXClipRecord*>(record))
                for (CMXEntity* piece : clip->m_listSelectedPart)
                    m_listEntity.AddTail(piece);
    } else {
        for (CMXEntity* entity : select.m_listSelected)
            m_listEntity.AddTail(entity);
        m_pSelected = &select.m_listSelected;
    }
    CheckTextEntities(m_listEntity);
    m_nState = 1;
    m_bPreviewShown = false;
    Prompt(MX_PROMPT_PICK_TARGET);
    return MX_TOOL_DONE;
}

short CMXEditEntity::NormalFinish(const CMXVertex& p, CMXSelect& select)
{
    // The figure is drawn from m_listEntity and depends on m_nStep, so it is erased before both
    // are reset below.
    ErasePreview();
    const bool bCopy = m_nMode == MX_MODE_COPY;
    // The shift runs from the first click to this one: base (100, 50) and target (130, 40) give dx
    // = 30 and dy = -10.
    const double dx = p.x - m_listBase.m_arrVertex[0].x;
    const double dy = p.y - m_listBase.m_arrVertex[0].y;
    CMXVectorEngine* dataSet = ActiveDataSet();
    // Moving clipped parts also has to split the originals, which ClipMove does. Copying them
    // leaves the originals whole and goes through the ordinary loop.
    if (dataSet && !bCopy && IsClipFence(select)) {
        ClipMove(*dataSet, CMXVertex(dx, dy, 0.0), select);
    } else if (dataSet) {
        CMXCursorList result;
        CMXCursorList sources;
        for (CMXEntity* entity : m_listEntity) {
            if (!entity)
                continue;
            // An entity without a layer does not count as foreign and is cloned directly; one
            // linked in another data set has its ids translated.
            const bool bForeign = entity->m_pSystemLayer && !IsInDataSet(*entity, *dataSet);
            std::unique_ptr<CMXEntity> made = bForeign ? CopyFromDataSet(*entity) : CloneEntity(*entity);
            // A move takes the entity out of its own data set, which a foreign one is not.
            if (!made || (bForeign && !bCopy)) {
                MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
                continue;
            }
            MoveEntity(*made, dx, dy);
            if (bCopy) {
                if (CMXEntity* added = Add(*dataSet, std::move(made))) {
                    CopyAttributeRecord(*entity, *added);
                    // result and sources grow together and just after success, so entries at the
                    // same place belong together in the undo record.
                    result.AddTail(added);
                    sources.AddTail(entity);
                }
            } else if (CMXEntity* added = nullptr; Replace(*dataSet, entity, std::move(made), &added)) {
                result.AddTail(added);
                sources.AddTail(entity);
            }
        }
        // A copy puts nothing into m_replaced, so this does nothing then.
        UnlinkReplaced(*dataSet);
        if (m_pUndoManager && result.GetCount() > 0) {
            if (bCopy)
                m_pUndoManager->AddRecord(MX_UNDO_ADDED, &result, m_nMode, &sources);
            else
                m_pUndoManager->AddModifyRecord(&sources, &result, m_nMode);
        }
    }
    m_listEntity.RemoveAll();
    m_listBase.RemoveAll();
    m_nStep = 0;
    m_nState = 1;
    Prompt(MX_PROMPT_PICK_SOURCE);
    return MX_TOOL_REDRAW;
}

// Replaces clipped entities by their pieces: the remainders go in where they are, the selected
// parts go in shifted by the offset, and the whole entities are unlinked. One undo record covers
// the click. The pieces leave the clip records, so the records cannot be used for a second move.
short CMXEditEntity::ClipMove(CMXVectorEngine& dataSet, const CMXVertex& offset, CMXSelect& select)
{
    CMXCursorList before;
    CMXCursorList after;
    m_listEntity.RemoveAll();
    for (CMXSelectionRecord* record : select.m_listClip) {
        auto* clip = dynamic_cast<CMXClipRecord*>(record);
        if (!clip || !clip->m_pEntity || !IsInDataSet(*clip->m_pEntity, dataSet))
            continue;
        // Every piece must have a layer to go to before the whole entity may go.
        bool bPlaced = true;
        for (const CMXCursorList* pieces : {&clip->m_listRemainder, &clip->m_listSelectedPart})
            for (const CMXEntity* piece : *pieces)
                if (piece && !dataSet.FindSystemLayerById(piece->m_nLayerId))
                    bPlaced = false;
        if (!bPlaced) {
            MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
            continue;
        }
        CMXEntity* whole = clip->m_pEntity;
        m_listEntity.AddTail(whole);
        bool bFirst = true;
        // Copies of the lists are walked, because the loops remove pieces from the lists
        // themselves.
        std::vector<CMXEntity*> remainder(clip->m_listRemainder.begin(), clip->m_listRemainder.end());
        std::vector<CMXEntity*> moved(clip->m_listSelectedPart.begin(), clip->m_listSelectedPart.end());
        for (CMXEntity* piece : remainder) {
            // The piece leaves the record before a unique_ptr takes it, so that it has one owner.
            clip->m_listRemainder.Remove(piece);
            if (bFirst)
                piece->m_nId = whole->m_nId;
            // The first remainder is inserted with the whole entity's id, so the entity lives on
            // under it; further remainders go in through AddEntity.
            if (CMXEntity* added = Add(dataSet, std::unique_ptr<CMXEntity>(piece), bFirst))
                after.AddTail(added);
            bFirst = false;
        }
        for (CMXEntity* piece : moved) {
            clip->m_listSelectedPart.Remove(piece);
            piece->OffsetByVertex(offset);
            if (CMXEntity* added = Add(dataSet, std::unique_ptr<CMXEntity>(piece)))
                after.AddTail(added);
        }
        // The first remainder took the whole entity's id, but stands behind it in the
        // layer: the whole entity is the first with that id.
        m_replaced.push_back(whole);
        before.AddTail(whole);
    }
    UnlinkReplaced(dataSet);
    if (m_pUndoManager && before.GetCount() > 0)
        m_pUndoManager->AddModifyRecord(&before, &after, m_nMode);
    return MX_TOOL_REDRAW;
}

// The first click picks the source and, for a closed ring, the segment the offset is measured
// from; the second gives the side and, without a dialog distance, the distance.
short CMXEditEntity::ParallelClick(const CMXVertex& p, CMXSelect& select)
{
    if (m_nStep == 0) {
        if (IsClipFence(select)) {
            Prompt(MX_PROMPT_WRONG_FENCE);
            return MX_TOOL_REDRAW;
        }
        m_pSelected = &select.m_listSelected;
        // Exactly one source is needed; with none or several the step stays 0.
        if (m_pSelected->GetCount() != 1)
            return MX_TOOL_REDRAW;
        CMXEntity* source = First(m_pSelected);
        const int nType = source->GetType();
        if (nType != MX_ENTITY_LINE && nType != MX_ENTITY_POLYGON && nType != MX_ENTITY_USER_STYLE_LINE) {
            m_pSrcEntity = nullptr;
            Prompt(MX_PROMPT_WRONG_ENTITY);
            return MX_TOOL_REDRAW;
        }
        m_pSrcEntity = source;
        m_vtBase = m_vtCursor = p;
        m_nState = 1;
        m_bPreviewShown = false;
        m_nStep = 1;
        Prompt(MX_PROMPT_PICK_TARGET);
        return MX_TOOL_DONE;
    }
    // Erasing draws the figure from m_pSrcEntity, so the source is cleared after it.
    ErasePreview();
    CMXEntity* source = m_pSrcEntity;
    std::unique_ptr<CMXEntity> parallel = source ? CreateParallelEntity(*source, p, true) : nullptr;
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (parallel && dataSet) {
        CommitOne(*dataSet, source, std::move(parallel), m_nMode == MX_MODE_MOVE_PARALLEL, true);
        Prompt(MX_PROMPT_PICK_SOURCE);
    }
    // The input ends here even when no parallel could be made; the next click picks a source anew.
    m_pSrcEntity = nullptr;
    m_nState = 1;
    m_vtCursor = CMXVertex(0.0, 0.0, 0.0);
    m_nStep = 0;
    return MX_TOOL_REDRAW;
}

// Three steps: pick the entity, pick the axis segment, confirm. The confirming click counts
// wherever it falls; neither its point nor the selection is used.
short CMXEditEntity::MirrorClick(const CMXVertex& p, CMXSelect& select)
{
    if (m_nStep < 2 && IsClipFence(select)) {
        Prompt(MX_PROMPT_WRONG_FENCE);
        return MX_TOOL_REDRAW;
    }
    if (m_nStep == 0) {
        if (CanDraw())
            m_pDraw->SetXorMode(false);
        m_listEntity.RemoveAll();
        m_pSrcEntity = nullptr;
        // A rectangle or shape pick leaves no candidates: its selection stands in.
        const CMXCursorList& found =
            select.m_listCandidate.GetCount() > 0 ? select.m_listCandidate : select.m_listSelected;
        for (CMXEntity* entity : found) {
            const int nType = entity ? entity->GetType() : 0;
            if (nType == MX_ENTITY_POINT || nType == MX_ENTITY_LINE || nType == MX_ENTITY_POLYGON ||
                nType == MX_ENTITY_USER_STYLE_LINE)
                m_listEntity.AddTail(entity);
        }
        // The list keeps a reading position: GetNext gives the first candidate here, and
        // MirrorRightClick goes on from there.
        m_listEntity.MoveFirst();
        m_pSrcEntity = m_listEntity.GetNext();
        if (!m_pSrcEntity) {
            Prompt(MX_PROMPT_WRONG_ENTITY);
        } else {
            m_nStep = 1;
            Prompt(MX_PROMPT_PICK_REFERENCE);
        }
        return MX_TOOL_NONE;
    }
    if (m_nStep == 1) {
        m_pSelected = &select.m_listSelected;
        m_pTarEntity = First(m_pSelected);
        const CMXVertexList* axis = m_pTarEntity ? MXLineVertices(*m_pTarEntity) : nullptr;
        const int nIndex = axis ? MXNearestSegmentIndex(axis, p.x, p.y) : -1;
        // A negative index means that no segment was found, and a segment without length gives no
        // line to reflect across. The step stays 1, so the axis can be picked again.
        if (nIndex < 0 || MXVertexEqual2D(axis->m_arrVertex[nIndex], axis->m_arrVertex[nIndex + 1])) {
            MXFrameServices().AddCommandMessage("선분개체만 기준이 될 수 있습니다.  다시선택하여 주십시요.",
                                                MX_COMMAND_ERROR);
            return MX_TOOL_NONE;
        }
        // The ends are copied as points, and MirrorEntity reads these at the confirming click
        // instead of the axis entity.
        m_vtBase = axis->m_arrVertex[nIndex];
        m_vtRef = axis->m_arrVertex[nIndex + 1];
        m_nStep = 2;
        Prompt(MX_PROMPT_CONFIRM);
        return MX_TOOL_DONE;
    }
    CMXEntity* source = m_pSrcEntity;
    CMXVectorEngine* dataSet = ActiveDataSet();
    std::unique_ptr<CMXEntity> mirrored = source ? MirrorEntity(*source) : nullptr;
    // A mirrored copy takes no attribute values over.
    if (mirrored && dataSet)
        CommitOne(*dataSet, source, std::move(mirrored), m_nMode == MX_MODE_MOVE_MIRROR, false);
    m_listEntity.RemoveAll();
    m_pSrcEntity = nullptr;
    m_pTarEntity = nullptr;
    m_nStep = 0;
    Prompt(MX_PROMPT_PICK_SOURCE);
    return MX_TOOL_REDRAW;
}

// Picked entities wait for a second click as confirmation; other selections are deleted at once.
// Step 1 is reached just from a pick, so the clip branch is tied to step 0.
short CMXEditEntity::DeleteClick(CMXSelect& select)
{
    if (m_nStep == 0 && select.m_nSelectState == MX_SELECT_PICKED) {
        m_nStep = 1;
        return MX_TOOL_DONE;
    }
    if (m_nStep == 0 && IsClipFence(select))
        ClipDelete(select);
    else
        DeleteSelected(select);
    m_nStep = 0;
    return MX_TOOL_REDRAW;
}

short CMXEditEntity::DeleteSelected(CMXSelect& select)
{
    m_pSelected = &select.m_listSelected;
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return MX_TOOL_REDRAW;
    // Only entities of the active data set: another set's entity would be looked for by
    // its layer number in the wrong set.
    CMXCursorList deleted;
    for (CMXEntity* entity : *m_pSelected)
        if (entity && IsInDataSet(*entity, *dataSet))
            deleted.AddTail(entity);
    if (deleted.GetCount() == 0)
        return MX_TOOL_REDRAW;
    // This record is written while the entities are still linked, whereas the modify records of
    // the other modes follow the unlinking.
    if (m_pUndoManager)
        m_pUndoManager->AddRecord(MX_UNDO_DELETED, &deleted, m_nMode);
    MXRemoveEntities(*dataSet, std::vector<CMXEntity*>(deleted.begin(), deleted.end()));
    // The entities are read here after their removal, so removing them has to leave the objects
    // alive.
    for (CMXEntity* entity : deleted)
        DeleteAttributeRecord(*entity);
    return MX_TOOL_REDRAW;
}

// Puts the remainder in the place of a clipped entity; the selected parts are not added, and so
// disappear from the map with the whole entity.
short CMXEditEntity::ClipDelete(CMXSelect& select)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return MX_TOOL_REDRAW;
    CMXCursorList before;
    CMXCursorList after;
    for (CMXSelectionRecord* record : select.m_listClip) {
        auto* clip = dynamic_cast<CMXClipRecord*>(record);
        if (!clip || !clip->m_pEntity || !IsInDataSet(*clip->m_pEntity, *dataSet))
            continue;
        // Checked before anything changes, so an entity with a remainder that has no layer to go
        // to stays whole.
        bool bPlaced = true;
        for (const CMXEntity* piece : clip->m_listRemainder)
            if (piece && !dataSet->FindSystemLayerById(piece->m_nLayerId))
                bPlaced = false;
        if (!bPlaced) {
            MXFrameServices().AddCommandMessage(kCreateFailed, MX_COMMAND_ERROR);
            continue;
        }
        CMXEntity* whole = clip->m_pEntity;
        before.AddTail(whole);
        // Null entries close the group of one entity. If A leaves a1 and a2 and B leaves b1,
        // before holds A, null, B, null and after holds a1, a2, null, b1, null.
        before.AddTail(nullptr);
        std::vector<CMXEntity*> remainder(clip->m_listRemainder.begin(), clip->m_listRemainder.end());
        for (CMXEntity* piece : remainder) {
            clip->m_listRemainder.Remove(piece);
            if (CMXEntity* added = Add(*dataSet, std::unique_ptr<CMXEntity>(piece))) {
                after.AddTail(added);
                // The remainders get their attribute records from the whole entity before its own
                // deletion is recorded below.
                CopyAttributeRecord(*whole, *added);
            }
        }
        if (after.GetCount() > 0)
            after.AddTail(nullptr);
        m_replaced.push_back(whole);
        DeleteAttributeRecord(*whole);
    }
    UnlinkReplaced(*dataSet);
    // This record goes in under its own operation code rather than m_nMode; its lists carry null
    // separators, unlike those of ClipMove.
    if (m_pUndoManager && (before.GetCount() > 0 || after.GetCount() > 0))
        m_pUndoManager->AddModifyRecord(&before, &after, MX_OPERATION_CLIP_DELETE);
    return MX_TOOL_REDRAW;
}

// The first click fixes the base from which the cursor's distance is measured, the second
// finishes. The finish has two passes: the scaled clones are all made and checked first, then the
// originals are replaced, so a refusal leaves the map as it was.
short CMXEditEntity::ResizeClick(const CMXVertex& p, CMXSelect& select)
{
    if (m_nStep == 0) {
        if (IsClipFence(select)) {
            Prompt(MX_PROMPT_WRONG_FENCE);
            return MX_TOOL_REDRAW;
        }
        m_pSelected = &select.m_listSelected;
        m_vtBase = m_vtCursor = p;
        m_nState = 1;
        m_bPreviewShown = false;
        m_nStep = 1;
        Prompt(MX_PROMPT_PICK_TARGET);
        return MX_TOOL_DONE;
    }
    ErasePreview();
    // A factor that would flatten, turn over or keep every entity is refused at the click;
    // the target is asked for again.
    if (const char* refusal = ResizeRefusal(p)) {
        // The step stays 1 and ErasePreview has reset its flags, so the next mouse move draws the
        // figure afresh.
        MXMessageBox(refusal);
        return MX_TOOL_DONE;
    }
    CMXVectorEngine* dataSet = ActiveDataSet();
    std::vector<std::pair<CMXEntity*, std::unique_ptr<CMXEntity>>> changes;
    if (dataSet && m_pSelected) {
        for (CMXEntity* entity : std::vector<CMXEntity*>(m_pSelected->begin(), m_pSelected->end())) {
            if (!entity || entity->GetType() == MX_ENTITY_POINT || entity->GetType() == MX_ENTITY_TEXT)
                continue;
            std::unique_ptr<CMXEntity> scaled = ScaledClone(*entity, p);
            if (!scaled || MXIsUnchangedCopy(*entity, *scaled))
                continue;
            // One entity past the limit refuses the whole click; the clones made so far are
            // deleted with the vector.
            if (!HasUsableGeometry(*scaled)) {
                MXMessageBox(kPastLimit);
                return MX_TOOL_DONE;
            }
            changes.emplace_back(entity, std::move(scaled));
        }
    }
    CMXCursorList before;
    CMXCursorList after;
    // changes is filled just when there is a data set, so dataSet can be dereferenced in this
    // loop.
    for (auto& [entity, scaled] : changes) {
        CMXEntity* added = nullptr;
        if (Replace(*dataSet, entity, std::move(scaled), &added)) {
            before.AddTail(entity);
            after.AddTail(added);
        }
    }
    if (dataSet)
        UnlinkReplaced(*dataSet);
    if (m_pUndoManager && after.GetCount() > 0)
        m_pUndoManager->AddModifyRecord(&before, &after, m_nMode);
    Draw(after);
    m_listBase.RemoveAll();
    m_nStep = 0;
    m_nState = 1;
    Prompt(MX_PROMPT_PICK_SOURCE);
    return MX_TOOL_REDRAW;
}

// Null means that the click may go ahead. Without fixed factors the one thing refused is a click
// on the base point, as its distance of 0 gives the factor 0.
const char* CMXEditEntity::ResizeRefusal(const CMXVertex& p)
{
    if (!m_pResizeDlg || !m_pResizeDlg->IsUseScale())
        return MXDistance2D(m_vtBase.x, m_vtBase.y, p.x, p.y) > 0.0 ? nullptr : kResizeOnBase;
    const double sx = m_pResizeDlg->GetScaleX();
    const double sy = m_pResizeDlg->GetScaleY();
    // Written as a negated comparison so that NaN is refused along with 0 and negative factors.
    // The pair 1 and 2 passes, since one direction still changes; 1 and 1 does not.
    if (!(sx > 0.0 && sy > 0.0))
        return kScaleRefused;
    return sx == 1.0 && sy == 1.0 ? kScaleOne : nullptr;
}

// MX_MODE_ROTATE takes two clicks, reference point and target; MX_MODE_ROTATE_ABOUT takes three,
// reference point, common centre and target.
short CMXEditEntity::RotateClick(const CMXVertex& p, CMXSelect& select)
{
    if (m_nStep < 2 && IsClipFence(select)) {
        Prompt(MX_PROMPT_WRONG_FENCE);
        return MX_TOOL_REDRAW;
    }
    if (m_nMode == MX_MODE_ROTATE) {
        if (m_nStep == 0) {
            m_pSelected = &select.m_listSelected;
            m_listCenter.RemoveAll();
            for (CMXEntity* entity : *m_pSelected)
                if (entity) {
                    // The centres are taken once at the first click, so the preview and the finish
                    // turn about the same points.
                    m_listCenter.AddVertex(RotationCentreOf(*entity));
                    if (entity->GetType() == MX_ENTITY_TEXT)
                        m_bRedrawAll = 1;
                }
            m_vtRef = m_vtBase = m_vtCursor = p;
            m_nState = 1;
            m_bPreviewShown = false;
            m_nStep = 1;
            Prompt(MX_PROMPT_PICK_TARGET);
            return MX_TOOL_DONE;
        }
        ErasePreview();
        // Set after the erasing, which needs the old cursor, and before RotateFinish, which takes
        // the angle from it.
        m_vtCursor = p;
        return RotateFinish(MX_MODE_ROTATE);
    }
    if (m_nStep == 0) {
        m_vtRef = p;
        MXFrameServices().AddCommandMessage("회전중심점을 선택하여 주십시요.", MX_COMMAND_INFO);
        m_nStep = 1;
        return MX_TOOL_DONE;
    }
    if (m_nStep == 1) {
        m_pSelected = &select.m_listSelected;
        CheckTextEntities(*m_pSelected);
        m_vtBase = m_vtCursor = p;
        m_nState = 1;
        m_bPreviewShown = false;
        m_nStep = 2;
        Prompt(MX_PROMPT_PICK_TARGET);
        return MX_TOOL_DONE;
    }
    ErasePreview();
    m_vtCursor = p;
    return RotateFinish(MX_MODE_ROTATE_ABOUT);
}

// Turns clones of the selected entities and replaces the originals in the same two passes as
// ResizeClick. Refusals return before the step is reset, so the stored centres stay and the target
// can be clicked again.
short CMXEditEntity::RotateFinish(short nOperation)
{
    // A fixed angle that does not turn is refused before anything is tried; the target
    // is asked for again.
    if (m_pRotateDlg && m_pRotateDlg->IsFixedAngle()) {
        const double dAngle = m_pRotateDlg->GetAngle();
        // The bounds themselves are excluded: 90 and 359.5 pass, while 0, 360, -90 and NaN are
        // refused.
        if (!(dAngle > 0.0 && dAngle < 360.0)) {
            MXMessageBox(kNoTurnAngle);
            return MX_TOOL_DONE;
        }
    }
    CMXVectorEngine* dataSet = ActiveDataSet();
    std::vector<std::pair<CMXEntity*, std::unique_ptr<CMXEntity>>> changes;
    // Tells an empty selection, which ends without a message, from entities that were tried and
    // did not turn.
    bool bTried = false;
    if (dataSet && m_pSelected) {
        const std::vector<CMXEntity*> selected(m_pSelected->begin(), m_pSelected->end());
        for (std::size_t i = 0; i < selected.size(); ++i) {
            CMXEntity* entity = selected[i];
            if (!entity)
                continue;
            if (nOperation == MX_MODE_ROTATE) {
                if (static_cast<int>(i) >= m_listCenter.GetCount())
                    break;
                // The centre changes from entity to entity here; in the other mode m_vtBase keeps
                // the clicked common centre.
                m_vtBase = m_listCenter.m_arrVertex[i];
            }
            bTried = true;
            // A turn without an angle (the cursor on the centre, or a whole turn) leaves
            // the entity alone, and so does one that changes nothing of it (a point on
            // its own centre).
            std::unique_ptr<CMXEntity> rotated = RotatedClone(*entity);
            if (!rotated || MXIsUnchangedCopy(*entity, *rotated))
                continue;
            if (!HasUsableGeometry(*rotated)) {
                MXMessageBox(kPastLimit);
                return MX_TOOL_DONE;
            }
            changes.emplace_back(entity, std::move(rotated));
        }
    }
    if (bTried && changes.empty()) {
        MXMessageBox(kNothingTurned);
        return MX_TOOL_DONE;
    }
    CMXCursorList before;
    CMXCursorList after;
    for (auto& [entity, rotated] : changes) {
        CMXEntity* added = nullptr;
        if (Replace(*dataSet, entity, std::move(rotated), &added)) {
            before.AddTail(entity);
            after.AddTail(added);
        }
    }
    if (dataSet)
        UnlinkReplaced(*dataSet);
    if (m_pUndoManager && after.GetCount() > 0)
        m_pUndoManager->AddModifyRecord(&before, &after, nOperation);
    Draw(after);
    m_listCenter.RemoveAll();
    Prompt(MX_PROMPT_PICK_SOURCE);
    m_listBase.RemoveAll();
    m_nStep = 0;
    m_nState = 1;
    return MX_TOOL_REDRAW;
}

// ---------------------------------------------------------------- right click

short CMXEditEntity::OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    // With a point pick, a right click during the input can switch to another entity; without one
    // it mostly cancels the input.
    const bool bPicked = select.m_nSelectState == MX_SELECT_PICKED;
    CMXEntity* first = First(m_pSelected);
    if (m_nMode == MX_MODE_DELETE) {
        if (m_nStep == 1 && !bPicked)
            m_nStep = 0;
        return 1;
    }
    if (IsNormal(m_nMode)) {
        if (m_nStep != 1)
            return 1;
        ErasePreview();
        if (!bPicked) {
            m_nStep = 0;
            m_listBase.RemoveAll();
            m_listEntity.RemoveAll();
            Prompt(MX_PROMPT_PICK_SOURCE);
        } else if (first) {
            // The base point and step 1 are kept; the entity now first in the selection becomes
            // the one to move or copy.
            m_vtCursor = vtPoint;
            m_listEntity.RemoveAll();
            m_listEntity.AddTail(first);
        }
        return MX_TOOL_CHANGED;
    }
    if (IsParallel(m_nMode) || m_nMode == MX_MODE_RESIZE) {
        ErasePreview();
        if (!bPicked) {
            m_nStep = 0;
            m_pSrcEntity = nullptr;
            m_vtCursor = CMXVertex(0.0, 0.0, 0.0);
            Prompt(MX_PROMPT_PICK_SOURCE);
        } else if (first) {
            m_vtCursor = vtPoint;
            // Resizing reads m_pSelected directly, while the parallel modes work on m_pSrcEntity,
            // which has to follow the pick.
            if (IsParallel(m_nMode))
                m_pSrcEntity = first;
        }
        return MX_TOOL_CHANGED;
    }
    if (IsMirror(m_nMode))
        return MirrorRightClick(select);
    if (IsRotate(m_nMode)) {
        ErasePreview();
        if (m_nStep == 1 && bPicked && first && m_nMode == MX_MODE_ROTATE) {
            m_vtCursor = vtPoint;
            m_pSrcEntity = first;
            // The centres are rebuilt for the newly picked entity, so the old ones do not serve
            // for it.
            m_listCenter.RemoveAll();
            m_listCenter.AddVertex(RotationCentreOf(*first));
            return 1;
        }
        if (m_nStep == 0)
            return 1;
        m_nStep = 0;
        m_pSrcEntity = nullptr;
        m_vtCursor = CMXVertex(0.0, 0.0, 0.0);
        m_listCenter.RemoveAll();
        Prompt(MX_PROMPT_PICK_SOURCE);
        return 1;
    }
    return 1;
}

// While the axis is still to be chosen, a right click walks on through the candidates gathered by
// MirrorClick, and running out of them ends the input. At the confirming step, a right click
// without a pick goes back to choosing the axis.
short CMXEditEntity::MirrorRightClick(CMXSelect& select)
{
    if (m_nStep == 1) {
        if (m_listEntity.GetCount() == 0) {
            m_nStep = 0;
            m_pSrcEntity = nullptr;
            m_vtCursor = CMXVertex(0.0, 0.0, 0.0);
            Prompt(MX_PROMPT_PICK_SOURCE);
            return MX_TOOL_NONE;
        }
        // The next candidate becomes the entity to mirror; the view highlights it.
        m_pSrcEntity = m_listEntity.GetNext();
        if (!m_pSrcEntity) {
            m_listEntity.RemoveAll();
            m_nStep = 0;
            m_listBase.RemoveAll();
            Prompt(MX_PROMPT_PICK_SOURCE);
        }
        return MX_TOOL_NONE;
    }
    if (m_nStep == 2) {
        if (select.m_nSelectState == MX_SELECT_PICKED) {
            if (CMXEntity* first = First(m_pSelected))
                m_pTarEntity = first;
            return 1;
        }
        m_nStep = 1;
        m_vtCursor = CMXVertex(0.0, 0.0, 0.0);
        Prompt(MX_PROMPT_PICK_REFERENCE);
        return MX_TOOL_NONE;
    }
    return 1;
}

// Compares the held pointers with the entities still linked and drops the whole input when one of
// them is gone; true tells the caller so.
bool CMXEditEntity::DropUnlinked(const CMXLinkedEntities& linked)
{
    const bool bGone = (m_pSrcEntity && !linked.Has(m_pSrcEntity)) || (m_pTarEntity && !linked.Has(m_pTarEntity)) ||
                       !linked.HasAll(m_listEntity);
    if (!bGone)
        return false;
    m_pSrcEntity = nullptr;
    m_pTarEntity = nullptr;
    m_listEntity.RemoveAll();
    m_listBase.RemoveAll();
    m_listCenter.RemoveAll();
    // The flags are reset without ErasePreview, because erasing would draw entities that are gone.
    m_bPreviewShown = false;
    m_nState = 1;
    m_nStep = 0;
    return true;
}

/*
 * Builds hatched strips and rows of slope triangles from mouse clicks. In MX_MODE_CUTFILL_LINE two
 * clicks give the base side and a third gives the width; HatchStrip then makes the lines. In the
 * other modes left clicks draw a line, the first right click stores it and starts a second one
 * from its end, and the next right click lets SlopeTriangles fill the space between them. Feedback
 * is drawn in XOR mode, so drawing a segment again removes it; m_nState is 0 while a rubber band
 * is on the screen and m_nStep tells which line is being drawn. AddMade puts the results into the
 * data set and the undo history.
 */
#include "general/MXCutFillTool.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// What the right click answers when it changed nothing.
constexpr short kRightClickTaken = 1;
// Undo operation codes of the made entities.
constexpr short kHatchOperation = 6;
constexpr short kSlopeOperation = 5;
// Hatch lines run every 2 map units across the strip; slope marks every 10 along the
// second line; the base of a slope triangle is 3 units wide.
constexpr double kHatchSpacing = 2.0;
constexpr double kMarkSpacing = 10.0;
constexpr double kHalfBase = 1.5;
// Two clicks closer than this many pixels in both directions are one point; closer in
// one direction, the side snaps to the other click's x or y.
constexpr int kSnapPixels = 2;

CMXVertex Flat(double x, double y)
{
    return CMXVertex(x, y, 0.0);
}

// The unit vector turned +90 degrees (left) or -90 degrees (right) from a -> b; zero for
// a point.
CMXVertex UnitNormal(const CMXVertex& a, const CMXVertex& b, bool bLeft)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length <= 0.0)
        return Flat(0.0, 0.0);
    // For (0,0) -> (10,0) left gives (0,1) and right gives (0,-1).
    return bLeft ? Flat(-dy / length, dx / length) : Flat(dy / length, -dx / length);
}

// The direction must be a unit vector for the distance to be in map units.
CMXVertex Along(const CMXVertex& p, const CMXVertex& direction, double distance)
{
    return Flat(p.x + direction.x * distance, p.y + direction.y * distance);
}

CMXVertexList ListOf(std::initializer_list<CMXVertex> vertices)
{
    CMXVertexList list;
    for (const CMXVertex& v : vertices)
        list.AddVertex(v);
    return list;
}

// Where the probe m -> m + direction * length meets the segment a -> b, as the distance
// from m; negative when it does not. Parallel segments do not meet.
double ProbeHit(const CMXVertex& m, const CMXVertex& direction, double length, const CMXVertex& a, const CMXVertex& b)
{
    // The slack is a fraction of the probe and of the segment. It keeps a probe that passes
    // through the common vertex of two segments from missing both by rounding.
    constexpr double kSlack = 1e-9;
    const double rx = direction.x * length;
    const double ry = direction.y * length;
    const double sx = b.x - a.x;
    const double sy = b.y - a.y;
    const double denominator = rx * sy - ry * sx;
    if (std::fabs(denominator) < 1e-12)
        return -1.0;
    const double qx = a.x - m.x;
    const double qy = a.y - m.y;
    // t is the position along the probe and u along the segment, both from 0 to 1. With m (0,0),
    // direction (0,1), length 10 and the segment (-5,4) -> (5,4), t is 0.4 and u is 0.5, so the
    // hit lies 4 away.
    const double t = (qx * sy - qy * sx) / denominator;
    const double u = (qx * ry - qy * rx) / denominator;
    if (t < -kSlack || t > 1.0 + kSlack || u < -kSlack || u > 1.0 + kSlack)
        return -1.0;
    // A t slightly below zero still counts as a hit, and is raised to 0 because a negative result
    // means no hit.
    return std::max(0.0, t) * length;
}

double LengthOf(const CMXVertexList& list)
{
    double length = 0.0;
    for (int i = 1; i < list.GetCount(); ++i)
        length += MXDistance2D(list.m_arrVertex[i - 1].x, list.m_arrVertex[i - 1].y, list.m_arrVertex[i].x,
                               list.m_arrVertex[i].y);
    return length;
}

} // namespace

CMXCutFillTool::CMXCutFillTool()
{
    // Placeholders until clicks give real points.
    const CMXVertex unset(-DBL_MAX, -DBL_MAX, 0.0);
    m_vtLast = m_vtMouse = m_vtBase = unset;
}

short CMXCutFillTool::Attach(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager, short nMode)
{
    m_pMapFileSet = pMapFileSet;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
    m_nMode = nMode;
    // Without a map file set there is no engine; SetAttributes and AddMade check for that.
    m_pVectorEngine = pMapFileSet ? pMapFileSet->GetActive() : nullptr;
    // No rubber band is on the screen, so the next mouse move has nothing to erase.
    m_nState = 1;
    if (m_listCurrent.GetCount() > 0) {
        m_listCurrent.RemoveAll();
        m_vtLast = Flat(0.0, 0.0);
    }
    return 1;
}

// ---------------------------------------------------------------- feedback

bool CMXCutFillTool::CanDraw() const
{
    // Without a drawing context the feedback is left out, but clicks still collect points and make
    // entities.
    return m_pDraw && m_pDraw->m_pDC;
}

void CMXCutFillTool::XorSegment(const CMXVertex& a, const CMXVertex& b)
{
    if (!CanDraw())
        return;
    // The mode is switched back at once, so that later drawing with the same object is not done in
    // XOR.
    m_pDraw->SetXorMode(true);
    m_pDraw->DrawSegment(a, b);
    m_pDraw->SetXorMode(false);
}

void CMXCutFillTool::XorLine(const CMXVertexList& list)
{
    for (int i = 1; i < list.GetCount(); ++i)
        XorSegment(list.m_arrVertex[i - 1], list.m_arrVertex[i]);
}

void CMXCutFillTool::EraseRubber()
{
    // Draws the band once more to remove it, so callers must do this before they change m_vtLast
    // or m_vtMouse. Setting the state to 1 keeps a second call from drawing it again.
    if (m_nState == 0)
        XorSegment(m_vtLast, m_vtMouse);
    m_nState = 1;
}

void CMXCutFillTool::GetOffsetSegment(CMXVertex* a, CMXVertex* b) const
{
    // The base side is shifted to the mouse's side by the mouse's distance from it, so m_vtMouse
    // must already hold the new position.
    const double distance = MXDistancePointToLine(m_vtBase, m_vtLast, m_vtMouse);
    const int side = MXOrientation(m_vtBase, m_vtLast, m_vtMouse);
    MXOffsetSegment(m_vtBase, m_vtLast, a, b, distance, side);
}

void CMXCutFillTool::OnMouseMove(const CMXVertex& vtPoint)
{
    const int n = m_listCurrent.GetCount();
    const bool bHatch = m_nMode == MX_MODE_CUTFILL_LINE;
    const bool bSide = bHatch && n == 2;
    // A band follows the mouse in the strip mode after one or two points, and in the other modes
    // after the first point.
    if (!(bHatch && n == 1) && !(!bHatch && n >= 1) && !bSide)
        return;
    // The first move after a click only records that a band is now shown; later moves remove the
    // previous band before drawing the next.
    if (m_nState == 1)
        m_nState = 0;
    else
        XorSegment(m_vtLast, m_vtMouse);
    m_vtMouse = Flat(vtPoint.x, vtPoint.y);
    if (!bSide) {
        XorSegment(m_vtLast, m_vtMouse);
        return;
    }
    // The rubber band is the strip's side at the last point, as wide as the mouse is far
    // from the base side.
    CMXVertex a;
    CMXVertex b;
    GetOffsetSegment(&a, &b);
    XorSegment(m_vtLast, b);
    // The end of the band is stored instead of the mouse position, because erasing draws from
    // m_vtLast to m_vtMouse and must hit the same pixels.
    m_vtMouse = b;
}

void CMXCutFillTool::DrawFeedback()
{
    // This is XOR drawing too: a second call over the same picture would remove the lines again.
    XorLine(m_listCurrent);
    // The first line stays in sight while the second is drawn.
    if (m_nMode != MX_MODE_CUTFILL_LINE && m_nStep == 1)
        XorLine(m_listFirst);
}

// ---------------------------------------------------------------- clicks

short CMXCutFillTool::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect&, std::uint8_t byFlag)
{
    // The flag continues as byLayer and ends as the by-layer switch of the made entities.
    return OnLButtonDown(vtPoint.x, vtPoint.y, byFlag);
}

short CMXCutFillTool::OnRButtonDown(const CMXVertex& vtPoint, CMXSelect&, std::uint8_t byFlag)
{
    return OnRButtonDown(vtPoint.x, vtPoint.y, byFlag);
}

short CMXCutFillTool::OnLButtonDown(double x, double y, std::uint8_t byLayer)
{
    const CMXVertex click = Flat(x, y);
    const int n = m_listCurrent.GetCount();
    // The second slope line does not pass here, because it already starts with the last vertex of
    // the first line.
    if (n == 0) {
        m_listCurrent.AddVertex(click);
        m_vtLast = m_vtMouse = click;
        m_nState = 1;
        return MX_TOOL_DONE;
    }
    if (m_nMode == MX_MODE_CUTFILL_LINE)
        return HatchClick(click, byLayer);
    EraseRubber();
    const CMXVertex previous = m_listCurrent.m_arrVertex[n - 1];
    m_vtLast = m_vtMouse = click;
    m_listCurrent.AddVertex(click);
    XorSegment(previous, click);
    m_nState = 1;
    return MX_TOOL_CHANGED;
}

short CMXCutFillTool::HatchClick(const CMXVertex& clicked, std::uint8_t byLayer)
{
    CMXVertex click = clicked;
    if (m_listCurrent.GetCount() == 1) {
        EraseRubber();
        if (m_pDraw) {
            const QPoint last = m_pDraw->WorldToDevice(m_vtLast);
            const QPoint now = m_pDraw->WorldToDevice(click);
            // The comparison is made in pixels, so the snap feels the same at every zoom. With the
            // last point at (100,100) and the click at (101,140), x is near and y is not, so the
            // side becomes exactly vertical.
            const bool bNearX = std::abs(now.x() - last.x()) < kSnapPixels;
            const bool bNearY = std::abs(now.y() - last.y()) < kSnapPixels;
            if (bNearX && bNearY)
                return MX_TOOL_DONE;
            if (bNearX)
                click.x = m_vtLast.x;
            if (bNearY)
                click.y = m_vtLast.y;
        }
        // The base side is fixed from here on: m_vtBase and m_vtLast are the two points
        // GetOffsetSegment works from while the width is chosen.
        m_vtBase = m_listCurrent.m_arrVertex[0];
        m_vtLast = m_vtMouse = click;
        m_listCurrent.AddVertex(click);
        XorSegment(m_vtBase, click);
        m_nState = 1;
        return MX_TOOL_DONE;
    }
    if (m_listCurrent.GetCount() != 2)
        return MX_TOOL_DONE;
    EraseRubber();
    const std::vector<CMXVertexList> strip =
        HatchStrip(m_listCurrent.m_arrVertex[0], m_listCurrent.m_arrVertex[1], click);
    // A click on the base side's line gives no width: the base side waits for another.
    if (strip.empty())
        return MX_TOOL_DONE;
    std::vector<std::unique_ptr<CMXEntity>> made;
    for (const CMXVertexList& vertices : strip) {
        auto line = std::make_unique<CMXLine>();
        line->m_mxVertices = vertices;
        SetAttributes(*line, byLayer, true);
        made.push_back(std::move(line));
    }
    // The outline and its hatch lines go in together, so they share one undo record.
    AddMade(std::move(made), kHatchOperation);
    m_listCurrent.RemoveAll();
    m_vtMouse = Flat(0.0, 0.0);
    m_nState = 1;
    return MX_TOOL_REDRAW;
}

short CMXCutFillTool::OnRButtonDown(double, double, std::uint8_t byLayer)
{
    if (m_listCurrent.GetCount() == 0)
        return kRightClickTaken;
    if (m_nMode == MX_MODE_CUTFILL_LINE) {
        // The strip in progress is abandoned.
        EraseRubber();
        // The base side was drawn in XOR, so drawing it again takes it off the screen.
        XorLine(m_listCurrent);
        m_listCurrent.RemoveAll();
        m_vtLast = m_vtMouse = Flat(0.0, 0.0);
        return kRightClickTaken;
    }
    if (m_nStep == 0) {
        // A single click is no line yet.
        if (m_listCurrent.GetCount() < 2)
            return kRightClickTaken;
        m_listFirst = m_listCurrent;
        m_listCurrent.RemoveAll();
        // The second line begins where the first one ended, and m_vtLast is still that point, so
        // the rubber band continues from it.
        m_listCurrent.AddVertex(m_listFirst.m_arrVertex[m_listFirst.GetCount() - 1]);
        m_nStep = 1;
        return kRightClickTaken;
    }
    // Both lines need a segment: the side is read from the first line's last segment and
    // the second line's first one.
    if (m_listFirst.GetCount() < 2 || m_listCurrent.GetCount() < 2)
        return kRightClickTaken;
    // Back to the first step before building, so the next left click starts a new first line.
    m_nStep = 0;
    return BuildTriangles(byLayer);
}

short CMXCutFillTool::BuildTriangles(std::uint8_t byLayer)
{
    std::vector<std::unique_ptr<CMXEntity>> made;
    for (CMXVertexList& ring : SlopeTriangles(m_listFirst, m_listCurrent, m_nMode)) {
        auto polygon = std::make_unique<CMXPolygon>();
        polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(std::move(ring)));
        SetAttributes(*polygon, byLayer, false);
        made.push_back(std::move(polygon));
    }
    // The band and the second line are removed before AddMade draws the finished polygons over the
    // same place.
    EraseRubber();
    XorLine(m_listCurrent);
    AddMade(std::move(made), kSlopeOperation);
    m_listCurrent.RemoveAll();
    m_vtMouse = Flat(0.0, 0.0);
    m_nState = 1;
    return MX_TOOL_REDRAW;
}

// ---------------------------------------------------------------- geometry

std::vector<CMXVertexList> CMXCutFillTool::HatchStrip(const CMXVertex& p0, const CMXVertex& p1, const CMXVertex& click)
{
    const int side = MXOrientation(p0, p1, click);
    // An orientation of 1 means the click lies to the left of p0 -> p1, so the normal points
    // towards the click.
    const CMXVertex normal = UnitNormal(p0, p1, side == 1);
    if (side == 0 || (normal.x == 0.0 && normal.y == 0.0))
        return {};
    const double width = MXDistancePointToLine(p0, p1, click);
    const CMXVertex a = Flat(p0.x, p0.y);
    const CMXVertex b = Flat(p1.x, p1.y);
    std::vector<CMXVertexList> strip;
    // The outline is closed by repeating its first point.
    strip.push_back(ListOf({a, b, Along(b, normal, width), Along(a, normal, width), a}));
    // The comparison is strict, so no hatch line falls on the far side: width 7 gives lines at 2,
    // 4 and 6, width 6 only at 2 and 4. The spacing is cut to an int, so it must be a whole number
    // of at least 1, and the starting value has to follow it.
    for (int k = 2; double(k) < width; k += int(kHatchSpacing))
        strip.push_back(ListOf({Along(b, normal, k), Along(a, normal, k)}));
    return strip;
}

std::vector<CMXVertexList> CMXCutFillTool::SlopeTriangles(const CMXVertexList& first, const CMXVertexList& second,
                                                          short nMode)
{
    const int nFirst = first.GetCount();
    const int nSecond = second.GetCount();
    if (nFirst < 2 || nSecond < 2)
        return {};
    const CMXVertex* a = first.m_arrVertex;
    const CMXVertex* b = second.m_arrVertex;
    // The side is read from the second line's second vertex, because its first one is the end of
    // the first line and would lie on neither side. This one decision holds for all marks.
    const bool bLeft = MXOrientation(a[nFirst - 2], a[nFirst - 1], b[1]) == 1;
    // Used as the length of each probe, so parts of the first line farther away than this are not
    // met.
    const double secondLength = LengthOf(second);
    std::vector<CMXVertexList> triangles;
    // The reach of the last probe that met the first line; a probe that meets nothing
    // takes it over.
    double reach = 0.0;
    double carry = 0.0;
    for (int i = 0; i + 1 < nSecond; ++i) {
        const CMXVertex& from = b[i];
        const CMXVertex& to = b[i + 1];
        const double length = MXDistance2D(from.x, from.y, to.x, to.y);
        // The carry is the distance since the last mark, which keeps the spacing even across
        // corners. With segments of 14 and 20 the first has a mark at 10 and leaves 4, so the
        // second has marks at 6 and 16.
        double t = kMarkSpacing - carry;
        double lastMark = 0.0;
        for (; t < length; t += kMarkSpacing) {
            lastMark = t;
            const CMXVertex mark = Flat(from.x + (to.x - from.x) * t / length, from.y + (to.y - from.y) * t / length);
            const CMXVertex normal = UnitNormal(from, to, bLeft);
            for (int j = 0; j + 1 < nFirst; ++j) {
                const double hit = ProbeHit(mark, normal, secondLength, a[j], a[j + 1]);
                // If a probe meets several segments, the last one in line order sets the reach.
                if (hit >= 0.0)
                    reach = hit;
            }
            // Until a probe has met the first line there is no reach to take over, and the mark
            // gets no triangle.
            if (reach <= 0.0)
                continue;
            const CMXVertex foot = Along(mark, normal, reach);
            const bool bFill = nMode == MX_MODE_CUTFILL_FILL;
            // In fill mode the tip is on the second line and the base at the first line; otherwise
            // it is the other way round.
            const CMXVertex& apex = bFill ? mark : foot;
            const CMXVertex& base = bFill ? foot : mark;
            // The base is laid across the axis, half on each side: tip (0,0) and base point (0,8)
            // give the corners (-1.5,8) and (1.5,8).
            const CMXVertex left = UnitNormal(apex, base, true);
            const CMXVertex right = UnitNormal(apex, base, false);
            triangles.push_back(ListOf({apex, Along(base, left, kHalfBase), Along(base, right, kHalfBase), apex}));
        }
        // True exactly when the loop above ran at least once. A shorter segment only adds its
        // length; one of exactly 10 after a carry of 0 gets no mark, and the next segment then has
        // one at its start.
        if (kMarkSpacing - carry < length)
            carry = length - lastMark;
        else
            carry += length;
    }
    return triangles;
}

// ---------------------------------------------------------------- made entities

void CMXCutFillTool::SetAttributes(CMXEntity& entity, std::uint8_t byLayer, bool bLineType) const
{
    if (!m_pVectorEngine)
        return;
    const CMXVectorEngine& dataSet = *m_pVectorEngine;
    entity.m_crLineColor = dataSet.m_crLineColor;
    entity.m_nLineWidth = dataSet.m_nLineWidth;
    // The entity goes to the layer that is active when it is made, not when the first point was
    // clicked.
    entity.m_nLayerId = dataSet.m_nActiveLayerId;
    entity.SetByLayer(byLayer != 0);
    // The triangles are drawn solid whatever the current line type.
    entity.m_nLineType = bLineType ? dataSet.m_nLineType : 0;
}

void CMXCutFillTool::AddMade(std::vector<std::unique_ptr<CMXEntity>> made, short nOperation)
{
    CMXCursorList added;
    bool bRefused = false;
    for (std::unique_ptr<CMXEntity>& entity : made) {
        // The bounding rectangle is computed from the finished vertices before the data set
        // receives the entity.
        entity->UpdateMBR();
        // A refused entity stays in the vector and is destroyed on return, while the others are
        // still added.
        if (!m_pVectorEngine || m_pVectorEngine->AddEntity(entity.get()) != MX_RESULT_SUCCESS) {
            bRefused = true;
            continue;
        }
        CMXEntity* pEntity = entity.release();
        added.AddTail(pEntity);
        if (CanDraw()) {
            // The finished entity is drawn normally, because XOR would mix it with what is already
            // on the screen.
            m_pDraw->SetXorMode(false);
            m_pDraw->m_pCurrentEngine = m_pVectorEngine;
            m_pDraw->DrawEntity(pEntity, false);
        }
    }
    // One message covers all refused entities.
    if (bRefused)
        MXFrameServices().AddCommandMessage("활성 레이어가 없어 객체를 추가할 수 없습니다.", MX_COMMAND_ERROR);
    // The record lists only what was really added; if that is nothing, no undo step is made.
    if (added.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddRecord(MX_UNDO_ADDED, &added, nOperation);
}

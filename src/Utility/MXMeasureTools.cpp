/*
 * Turns clicks on the map into an angle, a running length or an area and passes the number to the
 * tool's dialog, if one is set. The base class sends button presses on to OnClick and OnRightClick
 * and keeps the clicked points in one list. Start, reached through a tool's Begin, comes first: it
 * sets the view object and the mode and empties the list. DrawFeedback draws from the same list,
 * so the click that finishes an angle or area also removes the figure.
 */
#include "Utility/MXMeasureTools.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "Vector/Draw/MXDraw.h"

#include <cstdlib>

// ---------------------------------------------------------------- shared

void CMXMeasureTool::Start(CMXDraw* pDraw, short nMode)
{
    m_pDraw = pDraw;
    m_nMode = nMode;
    m_listPoint.RemoveAll();
    m_vtRubber = CMXVertex();
    m_bRubberMoved = false;
}

short CMXMeasureTool::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect&, std::uint8_t)
{
    return OnClick(vtPoint.x, vtPoint.y);
}

short CMXMeasureTool::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return OnRightClick();
}

void CMXMeasureTool::OnMouseMove(const CMXVertex& vtPoint)
{
    // Set anew at each move: with no clicked point, or in the distance tool, it is false and the
    // rubber end stays where it was.
    m_bRubberMoved = HasRubberBand();
    if (m_bRubberMoved)
        m_vtRubber = RubberTarget(vtPoint);
}

void CMXMeasureTool::DrawChain(bool bRubber) const
{
    if (!m_pDraw)
        return;
    const int n = m_listPoint.GetCount();
    for (int i = 1; i < n; ++i)
        m_pDraw->DrawSegment(m_listPoint.m_arrVertex[i - 1], m_listPoint.m_arrVertex[i]);
    if (bRubber && n > 0 && m_vtRubber.x > -DBL_MAX)
        m_pDraw->DrawSegment(m_listPoint.m_arrVertex[n - 1], m_vtRubber);
}

// ---------------------------------------------------------------- angle

short CMXAngleTool::OnClick(double x, double y)
{
    const CMXVertex point(x, y, 0.0);
    m_listPoint.AddVertex(point);
    // Puts the rubber end on the click itself, so the line has no length until the mouse moves
    // instead of running to an older cursor place.
    m_vtRubber = point;
    if (m_listPoint.GetCount() < 3)
        return MX_TOOL_DONE;
    const CMXVertex* p = m_listPoint.m_arrVertex;
    // The second click is the vertex: (1,0), (0,0), (0,1) gives 90. p points into the list's
    // array, so this must come before RemoveAll.
    const double dAngle = MXAngleAtVertexV(p[0], p[1], p[2]);
    if (m_pDialog)
        m_pDialog->SetValue(dAngle);
    m_listPoint.RemoveAll();
    return MX_TOOL_CHANGED;
}

short CMXAngleTool::OnRightClick()
{
    if (m_pDialog)
        m_pDialog->SetValue(0);
    m_listPoint.RemoveAll();
    return MX_TOOL_CHANGED;
}

// ---------------------------------------------------------------- distance

void CMXDistanceTool::Begin(CMXDraw* pDraw)
{
    Start(pDraw, MX_MODE_DISTANCE);
    m_dTotal = 0;
}

short CMXDistanceTool::OnClick(double x, double y)
{
    const CMXVertex point(x, y, 0.0);
    const int n = m_listPoint.GetCount();
    if (n == 0) {
        m_dTotal = 0;
    } else {
        const CMXVertex& last = m_listPoint.m_arrVertex[n - 1];
        // Clicks at (0,0), (3,4) and (3,10) give 5, then 6, and a total of 11. last refers into
        // the list, so it is read before the new point goes in.
        const double d = MXDistance2D(last.x, last.y, x, y);
        m_dTotal += d;
        if (m_pDialog) {
            m_pDialog->SetCurrent(d);
            m_pDialog->AddDistance(d);
            m_pDialog->SetTotal(m_dTotal);
        }
    }
    m_listPoint.AddVertex(point);
    return MX_TOOL_CHANGED;
}

short CMXDistanceTool::OnRightClick()
{
    m_dTotal = 0;
    m_listPoint.RemoveAll();
    if (m_pDialog)
        m_pDialog->Clear();
    return MX_TOOL_CHANGED;
}

void CMXDistanceTool::DrawFeedback()
{
    if (!m_pDraw)
        return;
    for (int i = 0; i < m_listPoint.GetCount(); ++i) {
        const QPoint p = m_pDraw->WorldToDevice(m_listPoint.m_arrVertex[i]);
        // The arms reach 10 device pixels to each side and are turned back into map positions, so
        // a cross keeps its screen size at any zoom.
        m_pDraw->DrawCross(m_pDraw->DeviceToWorld(p - QPoint(10, 10)), m_pDraw->DeviceToWorld(p + QPoint(10, 10)));
    }
    DrawChain(false);
}

// ---------------------------------------------------------------- area

void CMXAreaTool::Begin(CMXDraw* pDraw, short nMode)
{
    Start(pDraw, nMode);
}

bool CMXAreaTool::IsNearFirstPoint(const CMXVertex& point, int nPixels) const
{
    if (!m_pDraw || m_listPoint.GetCount() == 0)
        return false;
    const QPoint first = m_pDraw->WorldToDevice(m_listPoint.m_arrVertex[0]);
    const QPoint here = m_pDraw->WorldToDevice(point);
    // A square test with strict limits: for nPixels = 10, offsets of 9 in both directions are
    // near, 10 in either is not.
    return std::abs(here.x() - first.x()) < nPixels && std::abs(here.y() - first.y()) < nPixels;
}

CMXVertex CMXAreaTool::RubberTarget(const CMXVertex& vtCursor) const
{
    if (m_nMode == MX_MODE_AREA_POLYGON && IsNearFirstPoint(vtCursor, kCloseDistance)) {
        const CMXVertex& first = m_listPoint.m_arrVertex[0];
        return CMXVertex(first.x, first.y, vtCursor.z);
    }
    return vtCursor;
}

short CMXAreaTool::OnClick(double x, double y)
{
    const CMXVertex click(x, y, 0.0);
    if (m_nMode == MX_MODE_AREA_RECTANGLE) {
        if (m_listPoint.GetCount() == 0) {
            m_listPoint.AddVertex(click);
            m_vtRubber = click;
            return MX_TOOL_DONE;
        }
        return CloseRectangle(click);
    }
    // With fewer than three points a click near the first is added like any other. The closing
    // click is not stored; ClosePolygon repeats the first point instead.
    if (m_listPoint.GetCount() >= 3 && IsNearFirstPoint(click, kCloseDistance))
        return ClosePolygon();
    m_listPoint.AddVertex(click);
    m_vtRubber = click;
    return MX_TOOL_DONE;
}

short CMXAreaTool::CloseRectangle(const CMXVertex& click)
{
    // A copy, because the list is emptied before the corners are written. Clicks at (0,0) and
    // (4,3) make the ring (0,0), (4,0), (4,3), (0,3), (0,0), an area of 12.
    const CMXVertex first = m_listPoint.m_arrVertex[0];
    m_listPoint.RemoveAll();
    m_listPoint.AddXYZ(first.x, first.y, 0.0);
    m_listPoint.AddXYZ(click.x, first.y, 0.0);
    m_listPoint.AddXYZ(click.x, click.y, 0.0);
    m_listPoint.AddXYZ(first.x, click.y, 0.0);
    m_listPoint.AddXYZ(first.x, first.y, 0.0);
    if (m_pDialog)
        m_pDialog->SetValue(MXRingArea(&m_listPoint));
    m_listPoint.RemoveAll();
    return MX_TOOL_CHANGED;
}

short CMXAreaTool::ClosePolygon()
{
    const CMXVertex first = m_listPoint.m_arrVertex[0];
    m_listPoint.AddXYZ(first.x, first.y, 0.0);
    // Tested on the closed ring, so the last side counts too. On failure the dialog keeps its
    // former value; the points go either way.
    if (MXIsSimpleVertexList(&m_listPoint)) {
        if (m_pDialog)
            m_pDialog->SetValue(MXRingArea(&m_listPoint));
    } else {
        MXMessageBox("면적을 계산할수 없습니다.");
    }
    m_listPoint.RemoveAll();
    return MX_TOOL_CHANGED;
}

short CMXAreaTool::OnRightClick()
{
    if (m_pDialog)
        m_pDialog->SetValue(0);
    m_listPoint.RemoveAll();
    return MX_TOOL_CHANGED;
}

void CMXAreaTool::DrawFeedback()
{
    if (!m_pDraw)
        return;
    if (m_nMode == MX_MODE_AREA_RECTANGLE) {
        if (m_listPoint.GetCount() > 0 && m_vtRubber.x > -DBL_MAX)
            m_pDraw->DrawRect(m_listPoint.m_arrVertex[0], m_vtRubber);
        return;
    }
    DrawChain(true);
}

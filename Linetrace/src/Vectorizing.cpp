/*
 * Holds the groundwork of the line tracer: guarded pixel reads, the point lists of a trace and the
 * release of its records. Pixel reads go through a bounds check, so a position outside the raster
 * yields kInvalidColor and the source is not asked. The front list grows at its tail and the back
 * list at its head, which decides how TakeBack() finds the newest point. Releasing follows
 * ownership: pointers that merely refer to a record owned elsewhere are cleared, not freed.
 */
#include "Linetrace/Vectorizing.h"

#include <cmath>

IVectorizingPixelSource::~IVectorizingPixelSource() = default;
IVectorizingHost::~IVectorizingHost() = default;

CVectorizing::CVectorizing() = default;

CVectorizing::CVectorizing(IVectorizingPixelSource* pDC, IVectorizingHost* pView) : m_pView(pView), m_pDC(pDC) {}

CVectorizing::~CVectorizing()
{
    ReleaseCurrentTrace();
    while (m_pArcSets) {
        _TK_ARC_SET_* record = m_pArcSets;
        m_pArcSets = record->next;
        FreeTKArcs(record->arcs);
        FreeJunctions(record->junctions);
        FreeArcSet(record->arcSet);
        delete record;
    }
    // Refers to a set already freed with its record in the loop above, so it is only cleared.
    m_pArcSet = nullptr;
    FreeJunctions(m_pUnlistedJunctions);
    m_pUnlistedJunctions = nullptr;
}

LinetraceColor CVectorizing::ReadPixel(int x, int y) const
{
    if (!IsInsideRaster(x, y)) {
        return kInvalidColor;
    }
    return m_pDC->GetPixel(x, y);
}

bool CVectorizing::IsLine(int x, int y) const
{
    // Outside the raster this compares kInvalidColor, which differs from the default white
    // background and so counts as line. Callers near the edge need their own bounds check, as
    // FindStartPoint() has.
    return ReadPixel(x, y) != m_crBackground;
}

bool CVectorizing::IsInsideRaster(int x, int y) const
{
    // A missing pixel source counts as outside, which keeps ReadPixel() from using a null m_pDC.
    return m_pDC && x >= 0 && y >= 0 && x < m_pDC->Width() && y < m_pDC->Height();
}

bool CVectorizing::IsInsideWorkRect(int x, int y) const
{
    // The margin grows with the line width: at width 1 and bounds 0 to 99, x is accepted from 6 to
    // 93.
    const int margin = 6 * m_nLineWidth;
    return x >= m_ptWorkMin.x + margin && y >= m_ptWorkMin.y + margin && x <= m_ptWorkMax.x - margin &&
           y <= m_ptWorkMax.y - margin;
}

bool CVectorizing::FindStartPoint(LinetracePoint pt, LinetracePoint& out)
{
    // Scans the 5 by 5 square row by row from the top left and takes the first line pixel, which
    // need not be the nearest. Without a hit, out stays unchanged.
    for (int y = pt.y - 2; y <= pt.y + 2; ++y) {
        for (int x = pt.x - 2; x <= pt.x + 2; ++x) {
            const LinetraceColor color = ReadPixel(x, y);
            if (color != kInvalidColor && color != m_crBackground) {
                out = {x, y};
                return true;
            }
        }
    }
    return false;
}

static _T_POINT_* NewPoint(int x, int y)
{
    return new _T_POINT_{x, y, nullptr};
}

// Appends at the remembered tail, so that a trace costs its length and not the square of
// it. The lists grow only here; an empty list starts a new tail, and a tail that something
// else appended to is caught up from where it stands.
static void AppendPoint(_T_POINT_*& list, _T_POINT_*& tail, int x, int y)
{
    _T_POINT_* point = NewPoint(x, y);
    if (!list) {
        list = point;
        tail = point;
        return;
    }
    if (!tail) {
        tail = list;
    }
    while (tail->next) {
        tail = tail->next;
    }
    tail->next = point;
    tail = point;
}

void CVectorizing::AddFront(int x, int y)
{
    AppendPoint(m_pFrontList, m_pFrontTail, x, y);
}

void CVectorizing::AddBack(int x, int y)
{
    _T_POINT_* point = NewPoint(x, y);
    // The newest point becomes the head: adding 1, 2, 3 gives 3, 2, 1.
    point->next = m_pBackList;
    m_pBackList = point;
}

void CVectorizing::AddCenter(int x, int y)
{
    AppendPoint(m_pCenterList, m_pCenterTail, x, y);
}

int CVectorizing::CalculateAngle(int x1, int y1, int x2, int y2)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    if (dx == 0 && dy == 0) {
        return 0;
    }
    if (dx == 0) {
        return dy > 0 ? 90 : 270;
    }
    if (dy == 0) {
        return dx > 0 ? 0 : 180;
    }
    // The arctangent covers only -90 to 90 degrees, so the signs pick the half. For dx = -1, dy =
    // 2 it gives -63.4, plus 180 is 116; for dx = 1, dy = -2 adding 360 gives 296. The cast drops
    // the fraction, so results stay within 0 to 359.
    double a = std::atan(static_cast<double>(dy) / dx) * 180.0 / 3.141592653589793;
    if (dx < 0) {
        a += 180.0;
    } else if (dy < 0) {
        a += 360.0;
    }
    return static_cast<int>(a);
}

LinetracePoint CVectorizing::GetImageCenter()
{
    if (!m_pPausedView) {
        return m_ptLast;
    }
    return {m_pPausedView->x, m_pPausedView->y};
}

void CVectorizing::AddGuidePoint(int x, int y)
{
    RecordPoint(x, y);
    // Must come before m_ptLast is replaced, as the angle runs from the previous point to the new
    // one.
    m_nLastAngle = CalculateAngle(m_ptLast.x, m_ptLast.y, x, y);
    m_ptLast = {x, y};
}

void CVectorizing::TakeBack()
{
    // A back list with points means that the back side is being extended. On either side the first
    // point is never removed, and when only that one is left the last angle stays as it was.
    if (m_pBackList) {
        if (!m_pBackList->next) {
            return;
        }
        _T_POINT_* newest = m_pBackList;
        m_pBackList = newest->next;
        delete newest;
        m_ptLast = {m_pBackList->x, m_pBackList->y};
        if (m_pBackList->next) {
            m_nLastAngle = CalculateAngle(m_pBackList->next->x, m_pBackList->next->y, m_pBackList->x, m_pBackList->y);
        }
        return;
    }
    if (!m_pFrontList || !m_pFrontList->next) {
        return;
    }
    _T_POINT_* beforeTail = m_pFrontList;
    _T_POINT_* beforeThat = nullptr;
    // The links run forward only, so the point before the tail has to be found from the head.
    while (beforeTail->next->next) {
        beforeThat = beforeTail;
        beforeTail = beforeTail->next;
    }
    delete beforeTail->next;
    beforeTail->next = nullptr;
    // Without this the next AddFront() would append to the point just deleted.
    m_pFrontTail = beforeTail;
    m_ptLast = {beforeTail->x, beforeTail->y};
    if (beforeThat) {
        m_nLastAngle = CalculateAngle(beforeThat->x, beforeThat->y, beforeTail->x, beforeTail->y);
    }
}

void CVectorizing::FreeTPoint(_T_POINT_* list)
{
    while (list) {
        _T_POINT_* next = list->next;
        delete list;
        list = next;
    }
}

_ANGLE_VECTOR_* CVectorizing::AllocAngleVector()
{
    return new _ANGLE_VECTOR_{0, 0, 0, 0, 0, -1, nullptr};
}

void CVectorizing::FreeAngleVector(_ANGLE_VECTOR_* list)
{
    while (list) {
        _ANGLE_VECTOR_* next = list->next;
        delete list;
        list = next;
    }
}

void CVectorizing::FreeJunctions(_JUNCTION_* list)
{
    while (list) {
        _JUNCTION_* next = list->next;
        _DIRECTION_* direction = list->directions;
        // Directions are released through their sibling links; the queue links are not followed,
        // since the queue owns nothing.
        while (direction) {
            _DIRECTION_* sibling = direction->sibling;
            delete direction;
            direction = sibling;
        }
        delete list;
        list = next;
    }
}

void CVectorizing::FreeTKArcs(_TK_ARC_* list)
{
    while (list) {
        _TK_ARC_* next = list->next;
        FreeTPoint(list->points);
        delete list;
        list = next;
    }
}

void CVectorizing::FreeArcSet(_ARC_SET_* set)
{
    if (!set) {
        return;
    }
    // Arcs refer to nodes, but freeing an arc does not look at them, so the nodes can go first.
    while (set->nodes) {
        _LS_NODE_* node = set->nodes;
        set->nodes = node->next;
        while (node->arcs) {
            _ARC_INDEX_* index = node->arcs;
            node->arcs = index->next;
            delete index;
        }
        delete node;
    }
    while (set->arcs) {
        _LS_ARC_* arc = set->arcs;
        set->arcs = arc->next;
        FreeTPoint(arc->points);
        delete arc;
    }
    delete set;
}

void CVectorizing::ReleaseLooseViews()
{
    FreeAngleVector(m_pNextView);
    m_pNextView = nullptr;
    FreeAngleVector(m_pPausedView);
    m_pPausedView = nullptr;
}

// Frees what an unfinished trace still holds; filed traces stay with the object.
void CVectorizing::ReleaseCurrentTrace()
{
    ReleaseLooseViews();
    FreeAngleVector(m_pBackStartView);
    m_pBackStartView = nullptr;
    FreeTKArcs(m_pArcs);
    m_pArcs = nullptr;
    FreeJunctions(m_pJunctions);
    m_pJunctions = nullptr;
    FreeTPoint(m_pFrontList);
    // The remembered tail may stay behind, because AppendPoint() replaces it when the list is
    // empty.
    m_pFrontList = nullptr;
    FreeTPoint(m_pBackList);
    m_pBackList = nullptr;
    // The centre points belong to their arc and the directions to their junctions, so these
    // pointers are cleared without a delete.
    m_pCenterList = nullptr;
    m_pCurrentArc = nullptr;
    m_pCurDirection = nullptr;
    m_pStartDirection = nullptr;
    InitDirectionQ();
}

/*
 * Derives a label point and a width for a polygon from its outer ring, ring 0. The label search
 * tries diagonals between ring vertices, while the width function walks half a line's length,
 * builds a perpendicular probe there and intersects it with the ring. Both rely on stored values,
 * the polygon's rectangle and the line's length, so these must agree with the vertices before the
 * call.
 */
#include "GeoProcess/MXGeometryEntity.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CMXVertex MXInteriorPointOfPolygon(const CMXPolygon* polygon)
{
    CMXVertex result(0.0, 0.0, 0.0);
    const CMXVertexList* ring = polygon ? polygon->GetRing(0) : nullptr;
    if (!ring || ring->m_nCount < 3)
        return result;
    const CMXMBR& box = polygon->m_mxMBR;
    const double cx = (box.m_vtMin.x + box.m_vtMax.x) / 2.0;
    const double cy = (box.m_vtMin.y + box.m_vtMax.y) / 2.0;
    // A midpoint must beat the box's longer side to be taken at all, and the first of equal
    // candidates stays.
    double best = std::max(box.GetWidth(), box.GetHeight());
    const int n = ring->m_nCount;
    const CMXVertex* v = ring->m_arrVertex;
    for (int e = 0; e < n; ++e) {
        for (int j = 0; j < n; ++j) {
            // Neighbours, the first and last vertex included, are joined by an edge rather than a
            // diagonal. A ring of three vertices therefore has no candidates.
            if (std::abs(e - j) <= 1 || (e == 0 && j == n - 1) || (e == n - 1 && j == 0))
                continue;
            if (MXSegmentInsideRing(ring, v[e], v[j]) != 1)
                continue;
            const double mx = (v[e].x + v[j].x) / 2.0;
            const double my = (v[e].y + v[j].y) / 2.0;
            // Distances are measured in whole map units.
            const double dx = std::fabs(std::trunc(mx - cx));
            const double dy = std::fabs(std::trunc(my - cy));
            // An offset of (3.9, 0.5) counts as (3, 0), giving a distance of 3.
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                result = CMXVertex(mx, my, 0.0);
            }
        }
    }
    return result;
}

double MXPolygonWidthAtLineMiddle(const CMXLine* line, const CMXPolygon* polygon, double probeLength)
{
    const CMXVertexList* ring = polygon ? polygon->GetRing(0) : nullptr;
    if (!line || !ring)
        return 0.0;
    const CMXVertexList vertices = line->m_mxVertices;
    const CMXVertex middle = MXPointAlongVertexList(&vertices, line->m_dLength / 2.0);
    const int i = MXNearestSegmentIndex(&vertices, middle.x, middle.y);
    if (i < 0 || i + 1 >= vertices.m_nCount)
        return 0.0;
    // The probe leaves the middle square to the line, to its left. When the middle is the
    // segment's start, the segment itself gives the direction.
    CMXVertex outA;
    CMXVertex probeEnd;
    const CMXVertex& start = vertices.m_arrVertex[i];
    if (start.x != middle.x || start.y != middle.y) {
        // The probe's end is the middle after the offset. Here the middle is the segment's second
        // point, in the other branch its first, so the two outputs trade places and outA is
        // discarded.
        MXOffsetSegment(start, middle, &outA, &probeEnd, probeLength, 1);
    } else {
        const CMXVertex& next = vertices.m_arrVertex[i + 1];
        if (next.x == middle.x && next.y == middle.y)
            return 0.0;
        MXOffsetSegment(middle, next, &probeEnd, &outA, probeLength, 1);
    }
    for (int w = 0; w + 1 < ring->m_nCount; ++w) {
        CMXVertex crossing;
        // Doubling takes the ring to be equally far on the right: a crossing 4 units away gives a
        // width of 8.
        if (MXSegmentIntersectionPointV(&crossing, middle, probeEnd, ring->m_arrVertex[w], ring->m_arrVertex[w + 1]) !=
            0)
            return 2.0 * crossing.Distance2D(middle);
    }
    return 0.0;
}

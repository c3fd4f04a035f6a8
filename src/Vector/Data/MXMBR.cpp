/*
 * Builds, unites and compares bounding rectangles in the x-y plane. A rectangle either starts
 * empty, with its limits reversed, and grows by points or by Union, or is set from two corners
 * that are put in order per axis. The tests read x and y alone; of the operations here only Union
 * combines z.
 */
#include "Vector/Data/MXMBR.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEqualTolerance = 1e-6;

// Orders the two values so that the larger becomes the maximum.
void OrderAxis(double dFirst, double dSecond, double& dMin, double& dMax)
{
    if (dFirst > dSecond) {
        dMax = dFirst;
        dMin = dSecond;
    } else {
        dMin = dFirst;
        dMax = dSecond;
    }
}
} // namespace

CMXMBR::CMXMBR() : m_vtMin(DBL_MAX, DBL_MAX, 0.0), m_vtMax(-DBL_MAX, -DBL_MAX, 0.0) {}

CMXMBR::CMXMBR(double dX1, double dY1, double dX2, double dY2) : m_vtMin(0.0, 0.0, 0.0), m_vtMax(0.0, 0.0, 0.0)
{
    SetRect(dX1, dY1, dX2, dY2);
}

CMXMBR& CMXMBR::SetRect(double dX1, double dY1, double dX2, double dY2)
{
    // The corners arrive by value, so the rectangle's own fields may be passed in. (30, 5, 10, 8)
    // gives x 10 to 30 and y 5 to 8, and z keeps what it held.
    OrderAxis(dX1, dX2, m_vtMin.x, m_vtMax.x);
    OrderAxis(dY1, dY2, m_vtMin.y, m_vtMax.y);
    return *this;
}

CMXMBR& CMXMBR::SetFromVertices(const CMXVertex& a, const CMXVertex& b)
{
    return SetRect(a.x, a.y, b.x, b.y);
}

void CMXMBR::SetEmpty()
{
    *this = CMXMBR();
}

void CMXMBR::Union(const CMXMBR& other)
{
    // By member, not by index: a layer's extent unites every entity's, a million on a large map.
    m_vtMin.x = std::min(m_vtMin.x, other.m_vtMin.x);
    m_vtMin.y = std::min(m_vtMin.y, other.m_vtMin.y);
    // An empty rectangle holds z 0 and no reversed range, so uniting it with z 5 to 9 gives 0 to
    // 9.
    m_vtMin.z = std::min(m_vtMin.z, other.m_vtMin.z);
    m_vtMax.x = std::max(m_vtMax.x, other.m_vtMax.x);
    m_vtMax.y = std::max(m_vtMax.y, other.m_vtMax.y);
    m_vtMax.z = std::max(m_vtMax.z, other.m_vtMax.z);
}

bool CMXMBR::ContainsVertex(const CMXVertex& vertex) const
{
    return m_vtMin.x <= vertex.x && vertex.x <= m_vtMax.x && m_vtMin.y <= vertex.y && vertex.y <= m_vtMax.y;
}

MXMBRRelation CMXMBR::GetRelation(const CMXMBR& other) const
{
    const CMXMBR& a = *this;
    const CMXMBR& b = other;
    // Equality is tested first: a rectangle smaller by 1e-7 on every side would otherwise count as
    // within.
    if (std::fabs(a.m_vtMax.x - b.m_vtMax.x) < kEqualTolerance &&
        std::fabs(a.m_vtMax.y - b.m_vtMax.y) < kEqualTolerance &&
        std::fabs(a.m_vtMin.x - b.m_vtMin.x) < kEqualTolerance &&
        std::fabs(a.m_vtMin.y - b.m_vtMin.y) < kEqualTolerance)
        return MX_MBR_EQUAL;
    // Strict on all four sides, so an inner rectangle that shares one edge falls through to
    // intersect.
    if (a.m_vtMin.x > b.m_vtMin.x && a.m_vtMax.x < b.m_vtMax.x && a.m_vtMin.y > b.m_vtMin.y &&
        a.m_vtMax.y < b.m_vtMax.y)
        return MX_MBR_WITHIN;
    if (b.m_vtMin.x > a.m_vtMin.x && b.m_vtMax.x < a.m_vtMax.x && b.m_vtMin.y > a.m_vtMin.y &&
        b.m_vtMax.y < a.m_vtMax.y)
        return MX_MBR_CONTAINS;
    // Strict again: x 0 to 10 and x 10 to 20 touch, which counts as intersecting.
    if (a.m_vtMax.x < b.m_vtMin.x || b.m_vtMax.x < a.m_vtMin.x || a.m_vtMax.y < b.m_vtMin.y ||
        b.m_vtMax.y < a.m_vtMin.y)
        return MX_MBR_DISJOINT;
    return MX_MBR_INTERSECT;
}

CMXVertex CMXMBR::GetCentre() const
{
    return {m_vtMin.x + GetWidth() / 2.0, m_vtMin.y + GetHeight() / 2.0, 0.0};
}

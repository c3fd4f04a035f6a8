#pragma once
// Bounding rectangle. Its memory layout (minimum x, y, z, then maximum x, y, z, six
// plain doubles) is shared with the elevation library and the entity and layer
// records, so it must stay exactly this.
#include "Vector/Data/MXVertex.h"

#include <type_traits>

// Codes of CMXMBR::GetRelation; bit 7 is set for every code but disjoint.
enum MXMBRRelation : int
{
    MX_MBR_DISJOINT = 0x00,
    MX_MBR_INTERSECT = 0x80,
    MX_MBR_WITHIN = 0xA0,
    MX_MBR_CONTAINS = 0xC0,
    MX_MBR_EQUAL = 0xD0,
};

class CMXMBR
{
public:
    CMXVertex m_vtMin;
    CMXVertex m_vtMax;

    // The empty rectangle: minimum (+DBL_MAX, +DBL_MAX, 0), maximum (-DBL_MAX, -DBL_MAX, 0).
    CMXMBR();
    // Corners ordered per axis; z 0.
    CMXMBR(double dX1, double dY1, double dX2, double dY2);

    CMXMBR& SetRect(double dX1, double dY1, double dX2, double dY2);
    CMXMBR& SetFromVertices(const CMXVertex& a, const CMXVertex& b);
    void SetEmpty();

    // Grows the x-y extent to take in the point; z stays as it is. The minimum and the
    // maximum are tested separately, so the first point put into an empty rectangle sets
    // both corners. Inline: an entity's rectangle is built vertex by vertex.
    void ExtendXY(double dX, double dY)
    {
        if (m_vtMin.x > dX)
            m_vtMin.x = dX;
        if (m_vtMax.x < dX)
            m_vtMax.x = dX;
        if (m_vtMin.y > dY)
            m_vtMin.y = dY;
        if (m_vtMax.y < dY)
            m_vtMax.y = dY;
    }
    void Extend(const CMXVertex& vertex) { ExtendXY(vertex.x, vertex.y); }
    // Per axis x, y and z: the smaller minimum and the larger maximum.
    void Union(const CMXMBR& other);

    // Closed test on x and y, no tolerance.
    bool ContainsVertex(const CMXVertex& vertex) const;
    // How this rectangle relates to the other (z ignored); see MXMBRRelation.
    MXMBRRelation GetRelation(const CMXMBR& other) const;
    static bool IsIntersectRelation(int nRelation) { return (nRelation & 0x80) != 0; }

    double GetWidth() const { return m_vtMax.x - m_vtMin.x; }
    double GetHeight() const { return m_vtMax.y - m_vtMin.y; }
    CMXVertex GetCentre() const;
};

static_assert(sizeof(CMXMBR) == 6 * sizeof(double), "CMXMBR must stay six plain doubles");
static_assert(std::is_standard_layout_v<CMXMBR> && std::is_trivially_copyable_v<CMXMBR>,
              "CMXMBR is exchanged by value with the elevation library");

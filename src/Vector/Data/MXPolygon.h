#pragma once
// Polygon entity (type code 3): an outer ring followed by rings that are holes (inside
// the outer ring) or separate parts (outside it). The polygon owns its rings; it
// neither closes them nor changes their orientation.
#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXEntity.h"

#include <vector>

class CMXPolygon : public CMXEntity
{
public:
    CMXPolygon();
    CMXPolygon(const CMXPolygon& other);
    std::unique_ptr<CMXEntity> Clone() const override;

    int GetRingCount() const { return static_cast<int>(m_ringList.size()); }
    // Ring i, 0 being the outer ring; null outside 0 .. count - 1.
    CMXVertexList* GetRing(int nIndex) const;

    // Outer ring area minus the holes plus the separate parts, never below 0; left
    // as it was for a polygon without rings. Defined with the geometry algorithms it uses
    // (GeoProcess/MXEntityRelations.cpp).
    void UpdateArea();
    // The rectangle of every vertex of every ring; left as it was without rings.
    void UpdateMBR();

    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset) override { Offset(offset.x, offset.y, offset.z); }

    void WriteBody(CMXRecordWriter& writer) const override;

    // Callers add rings by appending them here; the polygon owns them.
    std::vector<std::unique_ptr<CMXVertexList>> m_ringList;
    // Area as last computed or read; 0 when made.
    double m_dArea = 0.0;

protected:
    // Rings of no vertices are dropped; the stored area is kept, not recomputed.
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override;
};

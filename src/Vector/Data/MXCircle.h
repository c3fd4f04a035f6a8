#pragma once
// Circle entity (type code 6), stored by centre and radius.
#include "Vector/Data/MXEntity.h"

class CMXVertexList;

class CMXCircle : public CMXEntity
{
public:
    CMXCircle();
    CMXCircle(const CMXCircle& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    // Moves the centre and both rectangle corners, z included.
    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset) override { Offset(offset.x, offset.y, offset.z); }
    // The square around the centre, z 0.
    void UpdateMBR();

    void WriteBody(CMXRecordWriter& writer) const override;

    double m_dRadius = 0.0;
    // Unset (-DBL_MAX, -DBL_MAX, 0) until given a position.
    CMXVertex m_vtCentre;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override { UpdateMBR(); }
};

// Replaces the list's contents by the circle's outline, moved by the centre: points from
// 0 to 360 degrees at 3-degree steps (121 points), each step cut into equal parts when
// the radius needs it to keep every chord within the chord tolerance of arcs.
void MXVertexListSetCircle(CMXVertexList& list, const CMXCircle& circle);

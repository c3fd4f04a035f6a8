#pragma once
// Point entity (type code 1).
#include "Vector/Data/MXEntity.h"

class CMXPoint : public CMXEntity
{
public:
    CMXPoint();
    CMXPoint(const CMXPoint& other) = default;
    std::unique_ptr<CMXEntity> Clone() const override;

    // Move the point and both rectangle corners, z included.
    void Move(double dX, double dY, double dZ);
    void MoveByVertex(const CMXVertex& offset);
    void OffsetByVertex(const CMXVertex& offset) override { MoveByVertex(offset); }
    // Empty rectangle extended by the point (its z stays 0).
    void UpdateMBR();

    void WriteBody(CMXRecordWriter& writer) const override;

    // Unset (-DBL_MAX, -DBL_MAX, 0) until given a position.
    CMXVertex m_vtPoint;

protected:
    bool ReadBody(CMXRecordReader& reader) override;
    void UpdateByType() override { UpdateMBR(); }
};

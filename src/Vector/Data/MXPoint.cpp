/*
 * Keeps a point's position and its bounding rectangle in step when it moves, and stores the
 * position as the whole record body.
 */
#include "Vector/Data/MXPoint.h"

#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"

CMXPoint::CMXPoint() : CMXEntity(MX_ENTITY_POINT) {}

std::unique_ptr<CMXEntity> CMXPoint::Clone() const
{
    return std::make_unique<CMXPoint>(*this);
}

void CMXPoint::Move(double dX, double dY, double dZ)
{
    m_vtPoint.Offset(dX, dY, dZ);
    // Shifted along with the point, as UpdateMBR would put the rectangle's z back to 0.
    OffsetMBR(dX, dY, dZ);
}

void CMXPoint::MoveByVertex(const CMXVertex& offset)
{
    Move(offset.x, offset.y, offset.z);
}

void CMXPoint::UpdateMBR()
{
    m_mxMBR.SetEmpty();
    m_mxMBR.Extend(m_vtPoint);
}

void CMXPoint::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteVertex(m_vtPoint);
}

bool CMXPoint::ReadBody(CMXRecordReader& reader)
{
    // Read into a local, so a refused position leaves the old point in place.
    CMXVertex point;
    if (!reader.ReadPosition(point))
        return false;
    m_vtPoint = point;
    return true;
}

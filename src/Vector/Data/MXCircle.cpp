#include "Vector/Data/MXCircle.h"

#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"

#include <cmath>

CMXCircle::CMXCircle() : CMXEntity(MX_ENTITY_CIRCLE) {}

std::unique_ptr<CMXEntity> CMXCircle::Clone() const
{
    return std::make_unique<CMXCircle>(*this);
}

void CMXCircle::Offset(double dX, double dY, double dZ)
{
    m_vtCentre.Offset(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXCircle::UpdateMBR()
{
    m_mxMBR.SetEmpty();
    m_mxMBR.ExtendXY(m_vtCentre.x - m_dRadius, m_vtCentre.y - m_dRadius);
    m_mxMBR.ExtendXY(m_vtCentre.x + m_dRadius, m_vtCentre.y + m_dRadius);
}

void CMXCircle::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteDouble(m_dRadius);
    writer.WriteVertex(m_vtCentre);
}

bool CMXCircle::ReadBody(CMXRecordReader& reader)
{
    if (!reader.HasRoomFor(1, 8 + 24))
        return false;
    reader.ReadDouble(m_dRadius);
    if (!reader.ReadPosition(m_vtCentre))
        return false;
    return true;
}

void MXVertexListSetCircle(CMXVertexList& list, const CMXCircle& circle)
{
    const double dPi = 4.0 * std::atan(1.0);
    list.RemoveAll();
    for (int t = 0; t <= 360; t += 3) {
        const double dRadians = t * dPi / 180.0;
        list.AddXYZ(circle.m_dRadius * std::cos(dRadians), circle.m_dRadius * std::sin(dRadians), 0.0);
    }
    list.MoveByVertex(circle.m_vtCentre);
}

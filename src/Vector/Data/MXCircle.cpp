/*
 * Keeps a circle as a centre and radius, with its rectangle computed directly from them, and turns
 * it into a closed run of vertices on request. Its body is written and read in the same order,
 * radius first.
 */
#include "Vector/Data/MXCircle.h"

#include "Vector/Data/MXArc.h"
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
    // Emptied first so the old rectangle cannot widen the new one. Radius 5 around (10, 20) gives
    // (5, 15) to (15, 25).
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
    // One double for the radius and three for the centre. If the centre is then refused, m_dRadius
    // has already been overwritten.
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
    const int nParts = MXOutlineStepParts(circle.m_dRadius, circle.m_dRadius);
    // Radius 1000 needs 2 parts per step, so 120 * 2 = 240 steps and 241 points, the last closing
    // the outline at 360 degrees.
    const int nSteps = 360 / MX_ARC_STEP_DEGREES * nParts;
    list.RemoveAll();
    for (int i = 0; i <= nSteps; ++i) {
        // Each angle from whole numbers, so that whole degrees come out as they are.
        const double dRadians = static_cast<double>(MX_ARC_STEP_DEGREES * i) / nParts * dPi / 180.0;
        list.AddXYZ(circle.m_dRadius * std::cos(dRadians), circle.m_dRadius * std::sin(dRadians), 0.0);
    }
    list.MoveByVertex(circle.m_vtCentre);
}

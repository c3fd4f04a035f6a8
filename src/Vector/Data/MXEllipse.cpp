/*
 * Computes the outline and rectangle of a rotated ellipse and passes its record body through the
 * writer and reader. The outline is borrowed from the arc code: the ellipse's values go into a
 * CMXArc, whose points fill a vertex list, and the rectangle is taken from that list. Offset
 * shifts centre and rectangle by the same amount, so it needs no new outline.
 */
#include "Vector/Data/MXEllipse.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"

#include <cmath>

namespace {

double DegreesToRadians(double dDegrees)
{
    return dDegrees * (4.0 * std::atan(1.0)) / 180.0;
}

} // namespace

CMXEllipse::CMXEllipse() : CMXEntity(MX_ENTITY_ELLIPSE) {}

std::unique_ptr<CMXEntity> CMXEllipse::Clone() const
{
    return std::make_unique<CMXEllipse>(*this);
}

void CMXEllipse::Offset(double dX, double dY, double dZ)
{
    m_vtCentre.Offset(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXEllipse::UpdateMBR()
{
    CMXVertexList outline;
    MXVertexListSetEllipse(outline, *this);
    SetMBRFromVertices(outline);
}

void CMXEllipse::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteDouble(m_dRadiusX);
    writer.WriteDouble(m_dRadiusY);
    writer.WriteInt32(m_nRotation);
    writer.WriteVertex(m_vtCentre);
}

bool CMXEllipse::ReadBody(CMXRecordReader& reader)
{
    // The body takes 44 bytes: two radii of 8, a rotation of 4 and a centre of 24, in the order
    // WriteBody puts them.
    if (!reader.HasRoomFor(1, 8 + 8 + 4 + 24))
        return false;
    std::int32_t nRotation = 0;
    reader.ReadDouble(m_dRadiusX);
    reader.ReadDouble(m_dRadiusY);
    reader.ReadInt32(nRotation);
    if (!reader.ReadPosition(m_vtCentre))
        return false;
    m_nRotation = nRotation;
    return true;
}

CMXVertex MXEllipsePointAtAngle(double dRadiusX, double dRadiusY, int nRotation, double dDegrees)
{
    double x = 0.0;
    double y = 0.0;
    if (dDegrees == 0.0 || dDegrees == 360.0) {
        x = dRadiusX;
    } else if (dDegrees == 90.0) {
        y = dRadiusY;
    } else if (dDegrees == 180.0) {
        x = -dRadiusX;
    } else if (dDegrees == 270.0) {
        y = -dRadiusY;
    } else {
        // The ray y = k * x is cut with the ellipse, which gives the positive x; between 90 and
        // 270 degrees both signs are turned. Radii 2 and 1 at 45 degrees give k = 1 and x = y = 2
        // / sqrt(5), about 0.894. The axis angles are handled above because the tangent has no
        // finite value at 90 and 270.
        const double k = std::tan(DegreesToRadians(dDegrees));
        x = dRadiusX * dRadiusY / std::sqrt(dRadiusY * dRadiusY + dRadiusX * dRadiusX * k * k);
        y = x * k;
        if (dDegrees > 90.0 && dDegrees < 270.0) {
            x = -x;
            y = -y;
        }
    }
    const double q = DegreesToRadians(nRotation);
    return CMXVertex(x * std::cos(q) - y * std::sin(q), y * std::cos(q) + x * std::sin(q), 0.0);
}

void MXVertexListSetEllipse(CMXVertexList& list, const CMXEllipse& ellipse)
{
    // The outline of the whole ellipse is that of an arc whose start and end meet.
    CMXArc whole;
    whole.m_dRadiusX = ellipse.m_dRadiusX;
    whole.m_dRadiusY = ellipse.m_dRadiusY;
    whole.m_nRotation = ellipse.m_nRotation;
    whole.m_vtCentre = ellipse.m_vtCentre;
    list.RemoveAll();
    MXVertexListAddArc(list, whole);
}

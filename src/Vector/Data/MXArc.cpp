#include "Vector/Data/MXArc.h"

#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"

namespace {

int IntoOneTurn(int nDegrees)
{
    if (nDegrees >= 0 && nDegrees <= 360)
        return nDegrees;
    const int nRest = nDegrees % 360;
    return nRest < 0 ? nRest + 360 : nRest;
}

// Vertices every 3 degrees from nFrom, and always one on nTo itself: an arc reaches its
// end angle whatever its sweep, and one of under 3 degrees still has both ends. With
// bSkipFirst the run continues one that ended on nFrom.
void AppendRun(CMXVertexList& list, const CMXArc& arc, int nFrom, int nTo, bool bSkipFirst = false)
{
    const auto add = [&](int t) {
        list.AddVertex(MXEllipsePointAtAngle(arc.m_dRadiusX, arc.m_dRadiusY, arc.m_nRotation, t));
    };
    for (int t = nFrom; t < nTo; t += 3)
        if (t != nFrom || !bSkipFirst)
            add(t);
    if (nTo != nFrom || !bSkipFirst)
        add(nTo);
}

} // namespace

CMXArc::CMXArc() : CMXEntity(MX_ENTITY_ARC) {}

std::unique_ptr<CMXEntity> CMXArc::Clone() const
{
    return std::make_unique<CMXArc>(*this);
}

void CMXArc::Offset(double dX, double dY, double dZ)
{
    m_vtCentre.Offset(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXArc::UpdateMBR()
{
    CMXVertexList outline;
    MXVertexListAddArc(outline, *this);
    SetMBRFromVertices(outline);
}

void CMXArc::WriteBody(CMXRecordWriter& writer) const
{
    writer.WriteDouble(m_dRadiusX);
    writer.WriteDouble(m_dRadiusY);
    writer.WriteInt32(m_nRotation);
    writer.WriteInt32(m_nStartAngle);
    writer.WriteInt32(m_nEndAngle);
    writer.WriteVertex(m_vtCentre);
}

bool CMXArc::ReadBody(CMXRecordReader& reader)
{
    if (!reader.HasRoomFor(1, 8 + 8 + 4 + 4 + 4 + 24))
        return false;
    std::int32_t nRotation = 0;
    std::int32_t nStart = 0;
    std::int32_t nEnd = 0;
    reader.ReadDouble(m_dRadiusX);
    reader.ReadDouble(m_dRadiusY);
    reader.ReadInt32(nRotation);
    reader.ReadInt32(nStart);
    reader.ReadInt32(nEnd);
    if (!reader.ReadPosition(m_vtCentre))
        return false;
    m_nRotation = nRotation;
    m_nStartAngle = nStart;
    m_nEndAngle = nEnd;
    return true;
}

void MXVertexListAddArc(CMXVertexList& list, const CMXArc& arc)
{
    const int nStart = IntoOneTurn(arc.m_nStartAngle);
    const int nEnd = IntoOneTurn(arc.m_nEndAngle);
    if (nStart < nEnd) {
        AppendRun(list, arc, nStart, nEnd);
    } else if (nStart == nEnd) {
        AppendRun(list, arc, 0, 360);
    } else {
        // Over angle 0: to 360, then on from 0 (the same point, not repeated).
        AppendRun(list, arc, nStart, 360);
        AppendRun(list, arc, 0, nEnd, true);
    }
    list.MoveByVertex(arc.m_vtCentre);
}

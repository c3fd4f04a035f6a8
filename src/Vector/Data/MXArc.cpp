#include "Vector/Data/MXArc.h"

#include "Vector/Data/MXDatatype.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// At most this many parts of a step (a point every 0.003 degrees): an ellipse all but
// flat would otherwise ask for points without end.
constexpr int kMaxStepParts = 1000;

int IntoOneTurn(int nDegrees)
{
    if (nDegrees >= 0 && nDegrees <= 360)
        return nDegrees;
    const int nRest = nDegrees % 360;
    return nRest < 0 ? nRest + 360 : nRest;
}

// Vertices from nFrom in steps of 3 / nParts degrees, and always one on nTo itself: an
// arc reaches its end angle whatever its sweep, and one of under a step still has both
// ends. With bSkipFirst the run continues one that ended on nFrom.
void AppendRun(CMXVertexList& list, const CMXArc& arc, int nFrom, int nTo, int nParts, bool bSkipFirst = false)
{
    const auto add = [&](double t) {
        list.AddVertex(MXEllipsePointAtAngle(arc.m_dRadiusX, arc.m_dRadiusY, arc.m_nRotation, t));
    };
    // Each angle from whole numbers, so that a run of whole steps meets whole degrees
    // (and the exact axis points) without drift.
    for (long long i = bSkipFirst ? 1 : 0;; ++i) {
        const double t = nFrom + static_cast<double>(MX_ARC_STEP_DEGREES * i) / nParts;
        if (t >= nTo)
            break;
        add(t);
    }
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

double MXArcStepRadians(double dRadius)
{
    // A chord over a turn h of a circle of radius r strays r (1 - cos(h / 2)) from it.
    const double dLargest = MX_ARC_STEP_DEGREES * kPi / 180.0;
    const double r = std::fabs(dRadius);
    if (!(r > MX_CHORD_TOLERANCE) || !std::isfinite(r))
        return std::isfinite(r) ? dLargest : 0.0;
    return std::min(dLargest, 2.0 * std::acos(1.0 - MX_CHORD_TOLERANCE / r));
}

int MXOutlineStepParts(double dRadiusX, double dRadiusY)
{
    const double a = std::max(std::fabs(dRadiusX), std::fabs(dRadiusY));
    const double b = std::min(std::fabs(dRadiusX), std::fabs(dRadiusY));
    // The points lie at equal steps of polar angle: an ellipse's are farthest apart and
    // the curve tightest at the ends of its long axis, where a step strays as one of a
    // circle of radius a^3 / b^2 does. An ellipse of no width has no curve to stray from.
    if (!(b > 0.0) || !std::isfinite(a))
        return 1;
    const double dRadius = a / b * a / b * a;
    const double dWanted = std::ceil(MX_ARC_STEP_DEGREES * kPi / 180.0 / MXArcStepRadians(dRadius) - 1e-9);
    return static_cast<int>(std::clamp(dWanted, 1.0, static_cast<double>(kMaxStepParts)));
}

void MXVertexListAddArc(CMXVertexList& list, const CMXArc& arc)
{
    const int nStart = IntoOneTurn(arc.m_nStartAngle);
    const int nEnd = IntoOneTurn(arc.m_nEndAngle);
    const int nParts = MXOutlineStepParts(arc.m_dRadiusX, arc.m_dRadiusY);
    if (nStart < nEnd) {
        AppendRun(list, arc, nStart, nEnd, nParts);
    } else if (nStart == nEnd) {
        AppendRun(list, arc, 0, 360, nParts);
    } else {
        // Over angle 0: to 360, then on from 0 (the same point, not repeated).
        AppendRun(list, arc, nStart, 360, nParts);
        AppendRun(list, arc, 0, nEnd, nParts, true);
    }
    list.MoveByVertex(arc.m_vtCentre);
}

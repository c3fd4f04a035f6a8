#include "FileIO/CAD/MXCadShape.h"

#include "FileIO/CAD/MXDxfReader.h"
#include "Platform/MXCommonUtil.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXTextBox.h"
#include "Vector/Data/MXVertexList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The alignment byte of a TEXT's justification: group 72 left 0, centre 1, right 2,
// aligned 3, middle 4, fit 5; group 73 baseline 0, bottom 1, middle 2, top 3. The map
// has no baseline: a text on its baseline is bottom-aligned.
std::uint8_t TextAlignment(int nHorizontal, int nVertical)
{
    if (nHorizontal == 4)
        return MX_TEXT_ALIGN_H_CENTER | MX_TEXT_ALIGN_V_CENTER;
    const std::uint8_t horizontal = nHorizontal == 1   ? MX_TEXT_ALIGN_H_CENTER
                                    : nHorizontal == 2 ? MX_TEXT_ALIGN_RIGHT
                                                       : MX_TEXT_ALIGN_LEFT;
    const std::uint8_t vertical = nVertical == 2   ? MX_TEXT_ALIGN_V_CENTER
                                  : nVertical == 3 ? MX_TEXT_ALIGN_TOP
                                                   : MX_TEXT_ALIGN_BOTTOM;
    return static_cast<std::uint8_t>(horizontal | vertical);
}

constexpr double kPi = 3.14159265358979323846;
// Places the light-weight polyline vertices of model space are rounded to.
constexpr int kLwPolylinePlaces = 4;
// DXF polyline flags: closed, polygon mesh, mesh closed in N; a 3D polyline; a
// polyface mesh. LWPOLYLINE: closed.
constexpr int kPolylineClosed = 1 | 16 | 32;
constexpr int kPolyline3D = 8;
constexpr int kPolygonMesh = 16;
constexpr int kPolyfaceMesh = 64;
constexpr int kLwPolylineClosed = 1;
// Vertex flags: a spline frame control point, a mesh vertex, a polyface record.
constexpr int kVertexSplineFrame = 16;
constexpr int kVertexMeshPoint = 64;
constexpr int kVertexPolyface = 128;

double Round(double value, int nPlaces)
{
    CMXCommonUtil::RoundToDecimalPlace(value, nPlaces);
    return value;
}

double Length(const CMXVertex& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A path of the vertices (in the plane's object coordinates) with the bulge of the
// segment that starts at each, then placed in the world.
void SetBentPath(MXCadShape& shape, const std::vector<CMXVertex>& vertices, const std::vector<double>& bulges,
                 const MXCadAffine& toWorld)
{
    shape.kind = MXCadShapeKind::Path;
    shape.points = vertices;
    shape.arcs.assign(vertices.empty() ? 0 : vertices.size() - 1, std::nullopt);
    for (std::size_t i = 0; i + 1 < vertices.size() && i < bulges.size(); ++i) {
        const CMXVertex& from = vertices[i];
        const CMXVertex& to = vertices[i + 1];
        // A bulge on a segment of no length bends nothing.
        if (bulges[i] != 0.0 && (from.x != to.x || from.y != to.y))
            shape.arcs[i] = MXBulgeArc(from, to, bulges[i]);
    }
    shape.Transform(toWorld);
}

MXCadShape Shape(MXCadShapeKind kind, const MXDxfEntity& record)
{
    MXCadShape shape;
    shape.kind = kind;
    shape.layer = record.layer;
    return shape;
}

} // namespace

void MXCadShape::Transform(const MXCadAffine& map)
{
    for (CMXVertex& point : points)
        point = map.Apply(point);
    for (std::optional<MXCadEllipseArc>& arc : arcs)
        if (arc)
            arc->Transform(map);
    curve.Transform(map);
    for (CMXVertex& point : spline.control)
        point = map.Apply(point);
    if (kind == MXCadShapeKind::Text) {
        const CMXVertex placedBaseline = map.ApplyVector(baseline);
        const CMXVertex placedUp = map.ApplyVector(up);
        const double along = Length(placedBaseline);
        const double across = Length(placedUp);
        dHeight *= across;
        if (across > 0.0)
            dWidthFactor *= along / across;
        if (along > 0.0)
            baseline = placedBaseline * (1.0 / along);
        if (across > 0.0)
            up = placedUp * (1.0 / across);
    }
}

double MXCadShape::TextAngle() const
{
    // 0 to 360, as drawings hold angles (a text at 270 degrees stays at 270).
    const double degrees = std::atan2(baseline.y, baseline.x) * 180.0 / kPi;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

void MXStrokePath(const MXCadShape& path, double dTolerance, std::vector<CMXVertex>& out)
{
    if (path.points.empty())
        return;
    out.push_back(path.points[0]);
    for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
        if (i < path.arcs.size() && path.arcs[i])
            MXStrokeArc(*path.arcs[i], dTolerance, false, out);
        else
            out.push_back(path.points[i + 1]);
        // The segment ends on the drawing's own vertex, not on the computed arc end.
        out.back() = path.points[i + 1];
    }
}

std::unique_ptr<CMXEntity> MXCadShape::MakeEntity(double dTolerance) const
{
    std::vector<CMXVertex> vertices;
    switch (kind) {
    case MXCadShapeKind::Point: {
        if (points.empty())
            return nullptr;
        auto point = std::make_unique<CMXPoint>();
        point->m_vtPoint = points[0];
        return point;
    }
    case MXCadShapeKind::Solid: {
        if (points.size() < 4)
            return nullptr;
        auto polygon = std::make_unique<CMXPolygon>();
        auto ring = std::make_unique<CMXVertexList>();
        for (const std::size_t corner : {0, 1, 3, 2, 0})
            ring->AddVertex(points[corner]);
        polygon->m_ringList.push_back(std::move(ring));
        return polygon;
    }
    case MXCadShapeKind::Curve:
        if (std::unique_ptr<CMXEntity> exact = MXExactCurveEntity(curve, dTolerance))
            return exact;
        MXStrokeArc(curve, dTolerance, true, vertices);
        break;
    case MXCadShapeKind::Path:
        MXStrokePath(*this, dTolerance, vertices);
        break;
    case MXCadShapeKind::Spline:
        if (spline.control.size() < 2 || spline.knots.empty())
            return nullptr;
        MXStrokeSpline(spline, dTolerance, vertices);
        break;
    case MXCadShapeKind::Text:
        return nullptr;
    }
    if (vertices.empty())
        return nullptr;
    // Exactly as many vertices as the line has: a drawing of stroked arcs holds millions.
    auto line = std::make_unique<CMXLine>();
    CMXVertexList& list = line->m_mxVertices;
    list.AllocVertices(static_cast<int>(vertices.size()));
    list.m_nCount = static_cast<int>(vertices.size());
    std::copy(vertices.begin(), vertices.end(), list.m_arrVertex);
    line->ComputeLength();
    return line;
}

bool CMXDxfShapeBuilder::Add(const MXDxfEntity& record, std::vector<MXCadShape>& out)
{
    const std::string& kind = record.kind;
    // A polyline that no SEQEND ended is lost when the next line begins.
    if (kind == "LINE" || kind == "3DLINE" || kind == "SPLINE" || kind == "POLYLINE" || kind == "LWPOLYLINE")
        m_pending.reset();
    const MXCadAffine toWorld = MXCadAffine::FromExtrusion(record.extrusion);
    if (kind == "LINE" || kind == "3DLINE") {
        MXCadShape line = Shape(MXCadShapeKind::Path, record);
        line.points = {record.point[0], record.point[1]};
        line.arcs.assign(1, std::nullopt);
        out.push_back(std::move(line));
    } else if (kind == "POINT") {
        MXCadShape point = Shape(MXCadShapeKind::Point, record);
        point.points = {record.point[0]};
        out.push_back(std::move(point));
    } else if (kind == "CIRCLE" || kind == "ARC") {
        MXCadShape curve = Shape(MXCadShapeKind::Curve, record);
        const double radius = std::fabs(record.real[0]);
        curve.curve.centre = record.point[0];
        curve.curve.u = CMXVertex(radius, 0.0, 0.0);
        curve.curve.v = CMXVertex(0.0, radius, 0.0);
        curve.curve.t0 = 0.0;
        curve.curve.t1 = 2.0 * kPi;
        if (kind == "ARC") {
            // Counter-clockwise from start to end; equal angles draw the whole circle.
            curve.curve.t0 = record.angle[0] * kPi / 180.0;
            curve.curve.t1 = record.angle[1] * kPi / 180.0;
            while (curve.curve.t1 <= curve.curve.t0)
                curve.curve.t1 += 2.0 * kPi;
            while (curve.curve.t1 - curve.curve.t0 > 2.0 * kPi)
                curve.curve.t1 -= 2.0 * kPi;
        }
        curve.Transform(toWorld);
        out.push_back(std::move(curve));
    } else if (kind == "ELLIPSE") {
        // Centre and major axis are in the world; the minor axis lies across the major
        // one in the plane whose normal is the extrusion.
        MXCadShape curve = Shape(MXCadShapeKind::Curve, record);
        const CMXVertex& major = record.point[1];
        const CMXVertex normal = MXCadAffine::FromExtrusion(record.extrusion).ApplyVector(CMXVertex(0, 0, 1));
        const CMXVertex across(normal.y * major.z - normal.z * major.y, normal.z * major.x - normal.x * major.z,
                               normal.x * major.y - normal.y * major.x);
        curve.curve.centre = record.point[0];
        curve.curve.u = major;
        curve.curve.v = across * record.real[0];
        curve.curve.t0 = record.Real(1, 0.0);
        curve.curve.t1 = record.Real(2, 2.0 * kPi);
        while (curve.curve.t1 <= curve.curve.t0)
            curve.curve.t1 += 2.0 * kPi;
        while (curve.curve.t1 - curve.curve.t0 > 2.0 * kPi)
            curve.curve.t1 -= 2.0 * kPi;
        out.push_back(std::move(curve));
    } else if (kind == "TEXT") {
        MXCadShape text = Shape(MXCadShapeKind::Text, record);
        const double q = record.angle[0] * kPi / 180.0;
        const int nHorizontal = record.integer[1]; // group 72
        const int nVertical = record.integer[2];   // group 73
        // A justified text stands at its second point; aligned (3) and fit (5) texts run
        // from the first point to the second, so they stand at the first, on the left.
        const bool bAtSecond =
            (nHorizontal != 0 || nVertical != 0) && nHorizontal != 3 && nHorizontal != 5 && record.hasPoint[1];
        text.points = {bAtSecond ? record.point[1] : record.point[0]};
        text.byAlignment = TextAlignment(nHorizontal, nVertical);
        text.text = record.text;
        text.dHeight = record.real[0];
        text.dWidthFactor = record.Real(1, 1.0);
        text.baseline = CMXVertex(std::cos(q), std::sin(q), 0.0);
        text.up = CMXVertex(-std::sin(q), std::cos(q), 0.0);
        text.Transform(toWorld);
        out.push_back(std::move(text));
    } else if (kind == "SOLID") {
        MXCadShape solid = Shape(MXCadShapeKind::Solid, record);
        // A triangle leaves out its fourth corner, which then is the third.
        solid.points = {record.point[0], record.point[1], record.point[2],
                        record.hasPoint[3] ? record.point[3] : record.point[2]};
        solid.Transform(toWorld);
        out.push_back(std::move(solid));
    } else if (kind == "POLYLINE" || kind == "VERTEX" || kind == "SEQEND") {
        AddPolylineRecord(record, out);
    } else if (kind == "LWPOLYLINE") {
        AddLwPolyline(record, out);
    } else if (kind == "SPLINE") {
        return AddSpline(record, out);
    } else {
        return false;
    }
    return true;
}

void CMXDxfShapeBuilder::AddPolylineRecord(const MXDxfEntity& record, std::vector<MXCadShape>& out)
{
    if (record.kind == "POLYLINE") {
        Pending pending;
        pending.shape = Shape(MXCadShapeKind::Path, record);
        pending.bClosed = (record.flags & kPolylineClosed) != 0;
        // A 2D polyline lies in its plane at its elevation; 3D polylines and meshes are
        // in the world.
        pending.bPlan = (record.flags & (kPolyline3D | kPolygonMesh | kPolyfaceMesh)) == 0;
        pending.bPolyface = (record.flags & kPolyfaceMesh) != 0;
        if (pending.bPlan) {
            pending.toWorld = MXCadAffine::FromExtrusion(record.extrusion);
            pending.dElevation = record.point[0].z;
        }
        m_pending = std::move(pending);
        return;
    }
    if (!m_pending)
        return;
    std::vector<CMXVertex>& vertices = m_pending->shape.points;
    if (record.kind == "VERTEX" && m_pending->bPolyface) {
        // A polyface mesh lists its vertices, then its faces by vertex number.
        if ((record.flags & kVertexMeshPoint) != 0) {
            m_pending->meshVertices.push_back(record.point[0]);
        } else if ((record.flags & kVertexPolyface) != 0) {
            std::vector<int> face;
            for (int i = 0; i < 4; ++i)
                if (record.integer[i] != 0)
                    face.push_back(record.integer[i]);
            m_pending->faces.push_back(std::move(face));
        }
        return;
    }
    if (record.kind == "VERTEX") {
        const int flags = record.flags;
        if ((flags & kVertexSplineFrame) != 0 && (flags & (kVertexMeshPoint | kVertexPolyface)) == 0)
            return;
        if ((flags & kVertexPolyface) != 0 && (flags & kVertexMeshPoint) == 0) {
            // A face record of a polyface mesh: the first vertex again.
            if (!vertices.empty()) {
                const CMXVertex first = vertices[0];
                vertices.push_back(first);
                m_pending->bulges.push_back(0.0);
            }
            return;
        }
        const CMXVertex& at = record.point[0];
        vertices.emplace_back(at.x, at.y, m_pending->bPlan ? m_pending->dElevation : at.z);
        m_pending->bulges.push_back(m_pending->bPlan ? record.Real(2, 0.0) : 0.0);
        return;
    }
    // SEQEND. Inside a block a closed polyline always gets its first vertex again.
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    if (pending.bPolyface) {
        // Each face is a closed outline of its vertices; a face naming a vertex the mesh
        // does not have is left out.
        for (const std::vector<int>& face : pending.faces) {
            std::vector<CMXVertex> corners;
            for (const int nNumber : face) {
                const long long nIndex = std::llabs(static_cast<long long>(nNumber)) - 1;
                if (nIndex < 0 || nIndex >= static_cast<long long>(pending.meshVertices.size())) {
                    corners.clear();
                    break;
                }
                corners.push_back(pending.meshVertices[static_cast<std::size_t>(nIndex)]);
            }
            if (corners.size() < 2)
                continue;
            const CMXVertex first = corners.front();
            corners.push_back(first);
            MXCadShape outline = pending.shape;
            SetBentPath(outline, corners, std::vector<double>(), pending.toWorld);
            out.push_back(std::move(outline));
        }
        return;
    }
    std::vector<CMXVertex> points = std::move(pending.shape.points);
    if (pending.bClosed && !points.empty() && (m_bInBlock || !(points.front() == points.back()))) {
        const CMXVertex first = points.front();
        points.push_back(first);
    }
    SetBentPath(pending.shape, points, pending.bulges, pending.toWorld);
    out.push_back(std::move(pending.shape));
}

void CMXDxfShapeBuilder::AddLwPolyline(const MXDxfEntity& record, std::vector<MXCadShape>& out) const
{
    MXCadShape path = Shape(MXCadShapeKind::Path, record);
    const double elevation = m_bInBlock ? record.elevation : Round(record.elevation, kLwPolylinePlaces);
    std::vector<CMXVertex> vertices;
    vertices.reserve(record.vertices.size() + 1);
    for (const CMXVertex& at : record.vertices) {
        if (m_bInBlock)
            vertices.emplace_back(at.x, at.y, elevation);
        else
            vertices.emplace_back(Round(at.x, kLwPolylinePlaces), Round(at.y, kLwPolylinePlaces), elevation);
    }
    // A closed one always gets its first vertex again; the last vertex's bulge bends the
    // closing segment.
    if ((record.flags & kLwPolylineClosed) != 0 && !vertices.empty()) {
        const CMXVertex first = vertices.front();
        vertices.push_back(first);
    }
    SetBentPath(path, vertices, record.bulges, MXCadAffine::FromExtrusion(record.extrusion));
    out.push_back(std::move(path));
}

bool CMXDxfShapeBuilder::AddSpline(const MXDxfEntity& record, std::vector<MXCadShape>& out) const
{
    MXCadShape spline = Shape(MXCadShapeKind::Spline, record);
    // The curve is that of the control points and knots; fit points only say where it
    // passes, and make it only when there are no control points.
    if (record.vertices.size() >= 2) {
        spline.spline.nDegree = record.integer[0] > 0 ? record.integer[0] : 3;
        spline.spline.control = record.vertices;
        spline.spline.weights = record.weights;
        spline.spline.knots = record.knots;
        spline.spline.Normalise();
    } else if (record.fitPoints.size() >= 2) {
        spline.spline = MXCadSpline::Through(record.fitPoints);
        spline.spline.Normalise();
    } else {
        return true;
    }
    out.push_back(std::move(spline));
    return true;
}

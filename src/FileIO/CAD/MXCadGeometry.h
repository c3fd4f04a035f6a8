#pragma once
// Curves of a CAD drawing kept exact until the program's entities are made: arcs,
// circles and ellipses as the image of the unit circle (centre + cos t * u + sin t * v,
// which any placement, scaling or mirroring maps to the same form), splines as their
// control points, weights and knots. Only the step into the data model strokes what
// it cannot hold exactly, within the chord tolerance.
#include "Vector/Data/MXVertex.h"

#include <memory>
#include <vector>

class CMXEntity;

// x' = m x + t.
struct MXCadAffine
{
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    CMXVertex t{0.0, 0.0, 0.0};

    CMXVertex Apply(const CMXVertex& p) const;
    CMXVertex ApplyVector(const CMXVertex& v) const;
    // This map after `first`: x -> this(first(x)).
    MXCadAffine After(const MXCadAffine& first) const;
    // The determinant of the plan part; negative for a mirroring map.
    double PlanDeterminant() const;
    // True when the map keeps the plan (x, y) apart from z: plan in, plan out.
    bool KeepsPlan() const;

    // From an entity's object coordinates to the world by the arbitrary-axis rule of
    // its extrusion direction (0, 0, 1 gives the identity).
    static MXCadAffine FromExtrusion(const CMXVertex& extrusion);
    // A block placed at an insertion point (in the extrusion's object coordinates),
    // scaled and turned (degrees) about its base point.
    static MXCadAffine Placement(const CMXVertex& base, const CMXVertex& insertion, double dScaleX, double dScaleY,
                                 double dScaleZ, double dRotationDegrees, const CMXVertex& extrusion);
};

// centre + cos t * u + sin t * v for t from t0 to t1 (t1 < t0 runs the other way).
struct MXCadEllipseArc
{
    CMXVertex centre, u, v;
    double t0 = 0.0;
    double t1 = 0.0;

    CMXVertex At(double t) const;
    bool IsFull() const;
    void Transform(const MXCadAffine& map);
};

// A circular segment of a polyline from its bulge (the tangent of a quarter of the
// included angle, positive counter-clockwise) in the plane z = from.z.
MXCadEllipseArc MXBulgeArc(const CMXVertex& from, const CMXVertex& to, double dBulge);

struct MXCadSpline
{
    int nDegree = 3;
    std::vector<CMXVertex> control;
    std::vector<double> weights; // one per control point, or empty for all 1
    std::vector<double> knots;   // control count + degree + 1, non-decreasing

    // A spline of degree 1 to the count of points less one with a knot vector of the
    // right length: a missing or broken one is made clamped and uniform, and the degree
    // held to what the points allow. False when there are fewer than two points.
    bool Normalise();
    CMXVertex At(double u) const;
    // The cubic spline that passes through the points (chord-length parameters).
    static MXCadSpline Through(const std::vector<CMXVertex>& points);
};

// Appends the points of the arc from its t0 to its t1 (the first point only when
// bIncludeStart), each stroke turning at most MX_ARC_STEP_DEGREES and straying at
// most the tolerance from the curve.
void MXStrokeArc(const MXCadEllipseArc& arc, double dTolerance, bool bIncludeStart, std::vector<CMXVertex>& out);
// Appends the points of the spline over its whole knot range, the ends exact.
void MXStrokeSpline(const MXCadSpline& spline, double dTolerance, std::vector<CMXVertex>& out);

// The circle, ellipse or arc entity of the data model that holds the curve (with t0 <
// t1) within the tolerance: its whole-degree angles and rotation must not move the ends
// or the outline further than that. Null when it cannot (the curve is then stroked):
// a curve out of the plan, an arc too short for whole degrees, ends that would move.
std::unique_ptr<CMXEntity> MXExactCurveEntity(const MXCadEllipseArc& arc, double dTolerance);

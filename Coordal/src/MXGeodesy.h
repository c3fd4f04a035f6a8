#pragma once
// The geodetic computations one transformation chains together: the three
// ellipsoids, rounding, transverse Mercator forward and inverse, and the
// seven-parameter datum shift through geocentric coordinates. Results are compared
// digit by digit with other programs, so the rounding steps and constants below are
// kept exactly, odd as some of them look.
#include <cstdint>

namespace MXGeodesy {

// The doubles nearest to 1/60, 1/3600 and 1/180.
inline constexpr double c60 = 0.016666666666666666;
inline constexpr double c3600 = 0.0002777777777777778;
inline constexpr double c180 = 0.005555555555555556;

// π as 4·atan(1) gives it (the double nearest to π), degrees to radians as π·c180, and
// radians per arc-second as 1 / (648000/π); constants, so that no point pays for them.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kDegToRad = kPi * c180;
inline constexpr double kArcSecToRad = 1.0 / (648000.0 / kPi);
inline double Pi()
{
    return kPi;
}
// Degrees are multiplied by it, radians divided by it.
inline double DegToRad()
{
    return kDegToRad;
}
inline double ArcSecToRad()
{
    return kArcSecToRad;
}

// x rounded to n decimals (0..10) as trunc(x·10ⁿ + 0.5)/10ⁿ: positive halves go up,
// negative halves toward zero. A value too large to carry a fraction, or not
// finite, comes back unchanged.
inline double RoundTo(double x, int n)
{
    constexpr double powers[11] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    n = n < 0 ? 0 : (n > 10 ? 10 : n);
    const double scaled = x * powers[n] + 0.5;
    // Beyond 2^63 the conversion is undefined; such values carry no fraction anyway.
    if (!(scaled < 9.2e18 && scaled > -9.2e18))
        return x;
    return static_cast<double>(static_cast<std::int64_t>(scaled)) / powers[n];
}

// Decimal degrees plus s arc-seconds through a degrees-minutes-seconds split, the
// seconds rounded to 5 decimals (with s = 0 this only rounds the seconds).
inline double AddSeconds(double x, double s)
{
    double d = static_cast<double>(static_cast<std::int64_t>(x));
    if (!(x < 9.2e18 && x > -9.2e18))
        d = x;
    const double t = (x - d) * 3600.0;
    double m = static_cast<double>(static_cast<std::int64_t>(t * c60));
    double sec = RoundTo(t - 60.0 * m, 5) + s;
    if (sec >= 60.0) {
        m = m + 1.0;
        sec = sec - 60.0;
    }
    if (m >= 60.0) {
        d = d + 1.0;
        m = m - 60.0;
    }
    return m * c60 + sec * c3600 + d;
}

// Whether AddSeconds(x, 0) gives x back for every x that AddSeconds(·, 0) returned: true
// from 0 up to a million degrees, where the split of a rounded value finds the same
// degrees, minutes and seconds again (the error of the split stays far below half of
// the last rounded place). Negative values round their halves toward zero and may move.
inline bool SecondsRoundingKeeps(double x)
{
    return x >= 0.0 && x < 1e6;
}

// One side (input or output) of a transformation: the projection set-up and the
// ellipsoid with its derived constants.
struct MXProjectionSide
{
    double dOriginLatitude = 0;
    double dOriginLongitude = 0;
    double dFalseNorthing = 0;
    double dFalseEasting = 0;
    double dScale = 1;
    double a = 0; // 0 until an ellipsoid has been set
    double b = 0;
    double rf = 0;
    double e2 = 0;
    double ep2 = 0;
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0; // meridian-arc coefficients
    // The two meridian arcs at the origin latitude that every point needs (forward
    // and inverse series), kept by PrepareOrigin; computed by the same expressions as
    // per point, so keeping them changes no digit.
    double dForwardArcAtOrigin = 0;
    double dInverseArcAtOrigin = 0;
    // Constants every point of the side uses, kept by PrepareOrigin from e²: the
    // bracketed factors of the forward meridian arc, a·(1 − e²) of the inverse one, and
    // the rectifying-latitude series that gives the footpoint latitude.
    double dForward0 = 0, dForward2 = 0, dForward4 = 0, dForward6 = 0;
    double dInverseScale = 0;
    double dSecondEccentricity = 0;      // e²/(1 − e²), as the forward series computes it
    double dInverseRadius = 0;           // 1 / (a·√(1 + e'²)), the polar radius of curvature's inverse
    double dInverseRectifyingRadius = 0; // 1 / (a·(1 − e²)·A)
    double dFoot2 = 0, dFoot4 = 0, dFoot6 = 0, dFoot8 = 0;
};

// Sets a, rf, b, e² and e'² for ellipsoid code 1, 2 or 4; any other code leaves the
// side as it was and returns false.
bool SetEllipsoid(MXProjectionSide& side, int nEllipsoidCode);
// The six meridian-arc coefficients from the side's e².
void ComputeArcCoefficients(MXProjectionSide& side);
// Refreshes the arcs at the origin and the per-point constants after the origin, the
// ellipsoid or the coefficients changed.
void PrepareOrigin(MXProjectionSide& side);

// Transverse Mercator forward with the side's set-up: (φ, λ) degrees -> metres.
void ProjectTM(const MXProjectionSide& side, double phi, double lambda, double& northing, double& easting);
// The same with b, e², e'² recomputed and the angles rounded to 7 decimals in radians.
void ProjectUTMK3D(const MXProjectionSide& side, double phi, double lambda, double& northing, double& easting);
// Transverse Mercator inverse with the side's set-up: metres -> (φ, λ) degrees.
void UnprojectTM(const MXProjectionSide& side, double northing, double easting, double& phi, double& lambda);

// Seven-parameter shift about a rotation centre (metres, radians, scale factor).
struct MXDatumShift
{
    double dX = 0, dY = 0, dZ = 0;
    double dScale = 1;
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // R3(ωz)·R2(ωy)·R1(ωx)
    double X0 = 0, Y0 = 0, Z0 = 0;

    // Sets the rotations (radians) and the rotation matrix they give.
    void SetRotations(double omegaX, double omegaY, double omegaZ);
};

// Replaces (φ, λ, h) on the input ellipsoid by the same point on the output ellipsoid
// (one Bowring step back to geographic; a negative longitude gets 360 added). Without
// bHeight the new height is not computed and h keeps its value (2D conversions drop it).
void ShiftDatum(const MXProjectionSide& in, const MXProjectionSide& out, const MXDatumShift& shift, double& phi,
                double& lambda, double& h, bool bHeight = true);

} // namespace MXGeodesy

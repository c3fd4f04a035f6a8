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

double Pi();          // 4·atan(1)
double DegToRad();    // π·c180: degrees are multiplied by it, radians divided by it
double ArcSecToRad(); // radians per arc-second, 1 / (648000/π)

// x rounded to n decimals (0..10) as trunc(x·10ⁿ + 0.5)/10ⁿ: positive halves go up,
// negative halves toward zero. A value too large to carry a fraction, or not
// finite, comes back unchanged.
double RoundTo(double x, int n);

// Decimal degrees plus s arc-seconds through a degrees-minutes-seconds split, the
// seconds rounded to 5 decimals (with s = 0 this only rounds the seconds).
double AddSeconds(double x, double s);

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
};

// Sets a, rf, b, e² and e'² for ellipsoid code 1, 2 or 4; any other code leaves the
// side as it was and returns false.
bool SetEllipsoid(MXProjectionSide& side, int nEllipsoidCode);
// The six meridian-arc coefficients from the side's e².
void ComputeArcCoefficients(MXProjectionSide& side);
// Refreshes the arcs at the origin after the origin, the ellipsoid or the coefficients changed.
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
// (one Bowring step back to geographic; a negative longitude gets 360 added).
void ShiftDatum(const MXProjectionSide& in, const MXProjectionSide& out, const MXDatumShift& shift, double& phi,
                double& lambda, double& h);

} // namespace MXGeodesy

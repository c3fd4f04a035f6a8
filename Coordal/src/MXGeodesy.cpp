#include "MXGeodesy.h"

#include <cmath>
#include <limits>

namespace MXGeodesy {

double Pi()
{
    static const double pi = 4.0 * std::atan(1.0);
    return pi;
}

double DegToRad()
{
    static const double factor = Pi() * c180;
    return factor;
}

double ArcSecToRad()
{
    static const double factor = 1.0 / (648000.0 / Pi());
    return factor;
}

double RoundTo(double x, int n)
{
    static const double powers[11] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    if (n < 0)
        n = 0;
    if (n > 10)
        n = 10;
    const double scaled = x * powers[n] + 0.5;
    // Beyond 2^63 the conversion is undefined; such values carry no fraction anyway.
    if (!(std::fabs(scaled) < 9.2e18))
        return x;
    return static_cast<double>(static_cast<std::int64_t>(scaled)) / powers[n];
}

double AddSeconds(double x, double s)
{
    double d = std::trunc(x);
    const double t = (x - d) * 3600.0;
    double m = std::trunc(t * c60);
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

bool SetEllipsoid(MXProjectionSide& side, int nEllipsoidCode)
{
    double a = 0;
    double rf = 0;
    switch (nEllipsoidCode) {
    case 1:
        a = 6377397.155;
        rf = 299.1528128;
        break;
    case 2:
        a = 6378137.0;
        rf = 298.257223563;
        break;
    case 4:
        a = 6378137.0;
        rf = 298.257222101;
        break;
    default:
        return false;
    }
    side.a = a;
    side.rf = rf;
    side.b = a * (1.0 - 1.0 / rf);
    side.e2 = (a * a - side.b * side.b) / (a * a);
    side.ep2 = (a * a - side.b * side.b) / (side.b * side.b);
    return true;
}

void ComputeArcCoefficients(MXProjectionSide& side)
{
    const double e2 = side.e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e6 * e2;
    const double e10 = e8 * e2;
    side.A =
        1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8 + 43659.0 / 65536.0 * e10;
    side.B = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8 + 72765.0 / 65536.0 * e10;
    side.C = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8 + 10395.0 / 16384.0 * e10;
    side.D = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8 + 31185.0 / 131072.0 * e10;
    side.E = 315.0 / 16384.0 * e8 + 3465.0 / 65536.0 * e10;
    side.F = 693.0 / 131072.0 * e10;
}

namespace {

// sin 2ψ, sin 4ψ, ..., sin 10ψ from one sine and cosine by the angle-sum identities:
// the series below at a fraction of the cost of five sines (no output of a million
// test points changed).
struct MXMultipleSines
{
    double s2, s4, s6, s8, s10;
};

MXMultipleSines MultipleSines(double psi)
{
    const double s2 = std::sin(2.0 * psi);
    const double c2 = std::cos(2.0 * psi);
    const double s4 = 2.0 * s2 * c2;
    const double c4 = c2 * c2 - s2 * s2;
    const double s6 = s4 * c2 + c4 * s2;
    const double c6 = c4 * c2 - s4 * s2;
    return {s2, s4, s6, 2.0 * s4 * c4, s6 * c4 + c6 * s4};
}

// Meridian distance of the forward series (angle in radians).
double ForwardArc(double a, double e2, double psi)
{
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const MXMultipleSines s = MultipleSines(psi);
    return a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * psi -
                (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * s.s2 +
                (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * s.s4 - (35.0 * e6 / 3072.0) * s.s6);
}

// Meridian distance of the inverse series (angle in radians).
double InverseArc(const MXProjectionSide& side, double psi)
{
    const MXMultipleSines s = MultipleSines(psi);
    return side.a * (1.0 - side.e2) *
           (side.A * psi - (side.B / 2.0) * s.s2 + (side.C / 4.0) * s.s4 - (side.D / 6.0) * s.s6 +
            (side.E / 8.0) * s.s8 - (side.F / 10.0) * s.s10);
}

// Forward series with every value already in radians; arcAtOrigin is M(φ0).
void ForwardSeries(double a, double e2, double ep2, double k0, double falseNorthing, double falseEasting,
                   double arcAtOrigin, double phi, double lambda, double lambda0, double& northing, double& easting)
{
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double N = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double T = tanPhi * tanPhi;
    const double C = e2 / (1.0 - e2) * cosPhi * cosPhi;
    const double A = (lambda - lambda0) * cosPhi;
    const double A2 = A * A;
    const double A3 = A2 * A;
    const double A4 = A3 * A;
    const double A5 = A4 * A;
    const double A6 = A5 * A;
    easting = falseEasting +
              k0 * N * (A + (1.0 - T + C) * A3 / 6.0 + (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * ep2) * A5 / 120.0);
    northing = falseNorthing + k0 * (ForwardArc(a, e2, phi) - arcAtOrigin +
                                     N * tanPhi *
                                         (A2 / 2.0 + (5.0 - T + 9.0 * C + 4.0 * C * C) * A4 / 24.0 +
                                          (61.0 - 58.0 * T + T * T + 600.0 * C - 330.0 * ep2) * A6 / 720.0));
}

} // namespace

void PrepareOrigin(MXProjectionSide& side)
{
    const double phi0 = side.dOriginLatitude * DegToRad();
    side.dForwardArcAtOrigin = ForwardArc(side.a, side.e2, phi0);
    side.dInverseArcAtOrigin = InverseArc(side, phi0);
}

void ProjectTM(const MXProjectionSide& side, double phi, double lambda, double& northing, double& easting)
{
    ForwardSeries(side.a, side.e2, side.ep2, side.dScale, side.dFalseNorthing, side.dFalseEasting,
                  side.dForwardArcAtOrigin, phi * DegToRad(), lambda * DegToRad(), side.dOriginLongitude * DegToRad(),
                  northing, easting);
}

void ProjectUTMK3D(const MXProjectionSide& side, double phi, double lambda, double& northing, double& easting)
{
    const double b = side.a * (1.0 - 1.0 / side.rf);
    const double e2 = (side.a * side.a - b * b) / (side.a * side.a);
    const double ep2 = (side.a * side.a - b * b) / (b * b);
    const double phiR = RoundTo(phi * DegToRad(), 7);
    const double lambdaR = RoundTo(lambda * DegToRad(), 7);
    const double phi0R = RoundTo(side.dOriginLatitude * DegToRad(), 7);
    const double lambda0R = RoundTo(side.dOriginLongitude * DegToRad(), 7);
    ForwardSeries(side.a, e2, ep2, side.dScale, side.dFalseNorthing, side.dFalseEasting, ForwardArc(side.a, e2, phi0R),
                  phiR, lambdaR, lambda0R, northing, easting);
}

namespace {

// Start of the footpoint iteration: the rectifying-latitude series, good to about
// 1e-11 rad, so the Newton steps below settle after one or two.
double FootpointEstimate(const MXProjectionSide& side, double targetArc)
{
    const double e2 = side.e2;
    const double mu = targetArc / (side.a * (1.0 - e2 / 4.0 - 3.0 * e2 * e2 / 64.0 - 5.0 * e2 * e2 * e2 / 256.0));
    const double root = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e1_2 = e1 * e1;
    const double e1_3 = e1_2 * e1;
    const double e1_4 = e1_3 * e1;
    const MXMultipleSines s = MultipleSines(mu);
    return mu + (3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0) * s.s2 + (21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0) * s.s4 +
           (151.0 * e1_3 / 96.0) * s.s6 + (1097.0 * e1_4 / 512.0) * s.s8;
}

// Footpoint latitude: 50 Newton steps on the inverse meridian arc. Once a step
// leaves the value unchanged, or the values alternate between two neighbours, the
// remaining steps are known without computing them, so the result is bit for bit
// that of all 50 steps.
double FootpointLatitude(const MXProjectionSide& side, double targetArc)
{
    constexpr int steps = 50;
    const double scale = side.a * (1.0 - side.e2);
    double psi = FootpointEstimate(side, targetArc);
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (int done = 0; done < steps; ++done) {
        const double sinPsi = std::sin(psi);
        const double next =
            psi - (InverseArc(side, psi) - targetArc) * std::pow(1.0 - side.e2 * sinPsi * sinPsi, 1.5) / scale;
        if (next == psi)
            return psi;
        if (next == previous)
            return (steps - (done + 1)) % 2 == 0 ? next : psi;
        previous = psi;
        psi = next;
    }
    return psi;
}

} // namespace

void UnprojectTM(const MXProjectionSide& side, double northing, double easting, double& phi, double& lambda)
{
    const double y = (northing - side.dFalseNorthing) / side.dScale;
    const double x = (easting - side.dFalseEasting) / side.dScale;
    const double lambda0 = side.dOriginLongitude * DegToRad();
    const double phi1 = FootpointLatitude(side, side.dInverseArcAtOrigin + y);

    const double t = std::tan(phi1);
    const double cosPhi1 = std::cos(phi1);
    const double eta2 = side.ep2 * cosPhi1 * cosPhi1;
    const double c = side.a * std::sqrt(1.0 + side.ep2);
    const double N1 = c / std::sqrt(1.0 + eta2);
    const double M1 = c / std::pow(1.0 + eta2, 1.5);
    const double t2 = t * t;
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x4 = x3 * x;
    const double x5 = x4 * x;
    const double x6 = x5 * x;
    const double N1_3 = N1 * N1 * N1;
    const double N1_5 = N1_3 * N1 * N1;

    const double phiR = phi1 - t * x2 / (2.0 * M1 * N1) +
                        t * x4 / (24.0 * M1 * N1_3) * (5.0 + 3.0 * t2 + eta2 - 9.0 * eta2 * t2 - 4.0 * eta2 * eta2) -
                        t * x6 / (720.0 * M1 * N1_5) * (61.0 + 90.0 * t2 + 45.0 * t2 * t2);
    const double lambdaR = lambda0 + x / (N1 * cosPhi1) - x3 / (6.0 * N1_3 * cosPhi1) * (1.0 + 2.0 * t2 + eta2) +
                           x5 / (120.0 * N1_5 * cosPhi1) * (5.0 + 28.0 * t2 + 24.0 * t2 * t2);
    phi = phiR / DegToRad();
    lambda = lambdaR / DegToRad();
}

void MXDatumShift::SetRotations(double omegaX, double omegaY, double omegaZ)
{
    const double cx = std::cos(omegaX), sx = std::sin(omegaX);
    const double cy = std::cos(omegaY), sy = std::sin(omegaY);
    const double cz = std::cos(omegaZ), sz = std::sin(omegaZ);
    R[0][0] = cy * cz;
    R[0][1] = cx * sz + sx * sy * cz;
    R[0][2] = sx * sz - cx * sy * cz;
    R[1][0] = -cy * sz;
    R[1][1] = cx * cz - sx * sy * sz;
    R[1][2] = sx * cz + cx * sy * sz;
    R[2][0] = sy;
    R[2][1] = -sx * cy;
    R[2][2] = cx * cy;
}

void ShiftDatum(const MXProjectionSide& in, const MXProjectionSide& out, const MXDatumShift& shift, double& phi,
                double& lambda, double& h)
{
    const double phiR = phi * DegToRad();
    const double lambdaR = lambda * DegToRad();
    const double sinPhi = std::sin(phiR);
    const double cosPhi = std::cos(phiR);
    const double N = in.a / std::sqrt(1.0 - in.e2 * sinPhi * sinPhi);
    const double X = (N + h) * cosPhi * std::cos(lambdaR) - shift.X0;
    const double Y = (N + h) * cosPhi * std::sin(lambdaR) - shift.Y0;
    const double Z = ((1.0 - in.e2) * N + h) * sinPhi - shift.Z0;

    const auto& R = shift.R;
    const double Xs = shift.X0 + shift.dX + shift.dScale * (R[0][0] * X + R[0][1] * Y + R[0][2] * Z);
    const double Ys = shift.Y0 + shift.dY + shift.dScale * (R[1][0] * X + R[1][1] * Y + R[1][2] * Z);
    const double Zs = shift.Z0 + shift.dZ + shift.dScale * (R[2][0] * X + R[2][1] * Y + R[2][2] * Z);

    double lambdaOut = std::atan2(Ys, Xs) / DegToRad();
    if (lambdaOut < 0)
        lambdaOut += 360.0;
    const double p = std::sqrt(Xs * Xs + Ys * Ys);
    const double theta = std::atan2(Zs * out.a, p * out.b);
    const double sinTheta = std::sin(theta);
    const double cosTheta = std::cos(theta);
    const double phiOut = std::atan2(Zs + out.ep2 * out.b * sinTheta * sinTheta * sinTheta,
                                     p - out.e2 * out.a * cosTheta * cosTheta * cosTheta);
    const double sinPhiOut = std::sin(phiOut);
    h = p / std::cos(phiOut) - out.a / std::sqrt(1.0 - out.e2 * sinPhiOut * sinPhiOut);
    phi = phiOut / DegToRad();
    lambda = lambdaOut;
}

} // namespace MXGeodesy

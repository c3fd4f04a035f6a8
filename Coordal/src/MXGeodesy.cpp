#include "MXGeodesy.h"

#include <cmath>
#include <limits>

namespace MXGeodesy {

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

// sin 2ψ, sin 4ψ, ..., sin 10ψ from the sine and cosine of 2ψ by the angle-sum
// identities: the series below at a fraction of the cost of five sines.
struct MXMultipleSines
{
    double s2, s4, s6, s8, s10;
};

MXMultipleSines MultipleSinesOfDouble(double s2, double c2)
{
    const double s4 = 2.0 * s2 * c2;
    const double c4 = c2 * c2 - s2 * s2;
    const double s6 = s4 * c2 + c4 * s2;
    const double c6 = c4 * c2 - s4 * s2;
    return {s2, s4, s6, 2.0 * s4 * c4, s6 * c4 + c6 * s4};
}

// The same from the sine and cosine of ψ itself, which the callers have at hand.
MXMultipleSines MultipleSines(double sinPsi, double cosPsi)
{
    return MultipleSinesOfDouble(2.0 * sinPsi * cosPsi, cosPsi * cosPsi - sinPsi * sinPsi);
}

// The bracketed factors of the forward meridian arc for an e².
struct MXForwardArcFactors
{
    double k0, k2, k4, k6;
};

MXForwardArcFactors ForwardArcFactors(double e2)
{
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    return {1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0, 3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0,
            15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0, 35.0 * e6 / 3072.0};
}

// Meridian distance of the forward series (angle in radians, with its sine and cosine).
double ForwardArc(double a, const MXForwardArcFactors& k, double psi, double sinPsi, double cosPsi)
{
    const MXMultipleSines s = MultipleSines(sinPsi, cosPsi);
    return a * (k.k0 * psi - k.k2 * s.s2 + k.k4 * s.s4 - k.k6 * s.s6);
}

// Meridian distance of the inverse series (angle in radians).
double InverseArc(const MXProjectionSide& side, double psi, const MXMultipleSines& s)
{
    return side.dInverseScale * (side.A * psi - (side.B / 2.0) * s.s2 + (side.C / 4.0) * s.s4 - (side.D / 6.0) * s.s6 +
                                 (side.E / 8.0) * s.s8 - (side.F / 10.0) * s.s10);
}

// Forward series with every value already in radians; arcAtOrigin is M(φ0) and
// secondEccentricity e²/(1 − e²). The constant divisors are taken as their reciprocals,
// so that the series costs one division (sec φ) besides N's.
void ForwardSeries(double a, double e2, double ep2, double secondEccentricity, const MXForwardArcFactors& arc,
                   double k0, double falseNorthing, double falseEasting, double arcAtOrigin, double phi, double lambda,
                   double lambda0, double& northing, double& easting)
{
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = sinPhi * (1.0 / cosPhi);
    const double N = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double T = tanPhi * tanPhi;
    const double C = secondEccentricity * cosPhi * cosPhi;
    const double A = (lambda - lambda0) * cosPhi;
    const double A2 = A * A;
    easting = falseEasting + k0 * N * A *
                                 (1.0 + A2 * (1.0 / 6.0) * (1.0 - T + C) +
                                  A2 * A2 * (1.0 / 120.0) * (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * ep2));
    northing =
        falseNorthing + k0 * (ForwardArc(a, arc, phi, sinPhi, cosPhi) - arcAtOrigin +
                              N * tanPhi * A2 *
                                  (0.5 + A2 * (1.0 / 24.0) * (5.0 - T + 9.0 * C + 4.0 * C * C) +
                                   A2 * A2 * (1.0 / 720.0) * (61.0 - 58.0 * T + T * T + 600.0 * C - 330.0 * ep2)));
}

MXForwardArcFactors ForwardArcFactors(const MXProjectionSide& side)
{
    return {side.dForward0, side.dForward2, side.dForward4, side.dForward6};
}

} // namespace

void PrepareOrigin(MXProjectionSide& side)
{
    const MXForwardArcFactors forward = ForwardArcFactors(side.e2);
    side.dForward0 = forward.k0;
    side.dForward2 = forward.k2;
    side.dForward4 = forward.k4;
    side.dForward6 = forward.k6;
    side.dInverseScale = side.a * (1.0 - side.e2);
    side.dSecondEccentricity = side.e2 / (1.0 - side.e2);
    side.dInverseRadius = 1.0 / (side.a * std::sqrt(1.0 + side.ep2));
    side.dInverseRectifyingRadius = 1.0 / (side.dInverseScale * side.A);
    const double root = std::sqrt(1.0 - side.e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e1_2 = e1 * e1;
    const double e1_3 = e1_2 * e1;
    const double e1_4 = e1_3 * e1;
    side.dFoot2 = 3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0;
    side.dFoot4 = 21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0;
    side.dFoot6 = 151.0 * e1_3 / 96.0;
    side.dFoot8 = 1097.0 * e1_4 / 512.0;

    const double phi0 = side.dOriginLatitude * DegToRad();
    const double sinPhi0 = std::sin(phi0);
    const double cosPhi0 = std::cos(phi0);
    side.dForwardArcAtOrigin = ForwardArc(side.a, forward, phi0, sinPhi0, cosPhi0);
    side.dInverseArcAtOrigin = InverseArc(side, phi0, MultipleSines(sinPhi0, cosPhi0));
}

void ProjectTM(const MXProjectionSide& side, double phi, double lambda, double& northing, double& easting)
{
    ForwardSeries(side.a, side.e2, side.ep2, side.dSecondEccentricity, ForwardArcFactors(side), side.dScale,
                  side.dFalseNorthing, side.dFalseEasting, side.dForwardArcAtOrigin, phi * DegToRad(),
                  lambda * DegToRad(), side.dOriginLongitude * DegToRad(), northing, easting);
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
    const MXForwardArcFactors arc = ForwardArcFactors(e2);
    ForwardSeries(side.a, e2, ep2, e2 / (1.0 - e2), arc, side.dScale, side.dFalseNorthing, side.dFalseEasting,
                  ForwardArc(side.a, arc, phi0R, std::sin(phi0R), std::cos(phi0R)), phiR, lambdaR, lambda0R, northing,
                  easting);
}

namespace {

// Footpoint latitude, where the inverse meridian arc reaches the target, with its sine
// and cosine, in closed form: the rectifying latitude μ (the arc over the rectifying
// radius a·(1 − e²)·A of the same series) and the series in e1 that turns it into the
// latitude. Its terms left out are of order e1⁵ (about 1e-14 rad); against fifty Newton
// steps on the arc it differs by less than a micrometre across and far around Korea.
struct MXFootpoint
{
    double phi, sinPhi, cosPhi;
};

MXFootpoint FootpointLatitude(const MXProjectionSide& side, double targetArc)
{
    const double mu = targetArc * side.dInverseRectifyingRadius;
    const MXMultipleSines m = MultipleSinesOfDouble(std::sin(2.0 * mu), std::cos(2.0 * mu));
    const double phi = mu + side.dFoot2 * m.s2 + side.dFoot4 * m.s4 + side.dFoot6 * m.s6 + side.dFoot8 * m.s8;
    return {phi, std::sin(phi), std::cos(phi)};
}

} // namespace

void UnprojectTM(const MXProjectionSide& side, double northing, double easting, double& phi, double& lambda)
{
    const double y = (northing - side.dFalseNorthing) / side.dScale;
    const double x = (easting - side.dFalseEasting) / side.dScale;
    const double lambda0 = side.dOriginLongitude * DegToRad();
    const MXFootpoint footpoint = FootpointLatitude(side, side.dInverseArcAtOrigin + y);
    const double phi1 = footpoint.phi;
    const double secPhi1 = 1.0 / footpoint.cosPhi;
    const double t = footpoint.sinPhi * secPhi1;
    const double eta2 = side.ep2 * footpoint.cosPhi * footpoint.cosPhi;
    // With N1 = c/√(1 + η²) and M1 = N1/(1 + η²), every term is a power of u = x/N1:
    // x²/(M1·N1) = (1 + η²)·u², x⁴/(M1·N1³) = (1 + η²)·u⁴, and so on, which leaves one
    // division (sec φ1) where the series has a dozen.
    // An easting whose sixth power overflows lies far outside the earth: no number, as
    // the series written out term by term gives.
    if (!std::isfinite(x * x * x * x * x * x)) {
        phi = lambda = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const double u = x * std::sqrt(1.0 + eta2) * side.dInverseRadius;
    const double u2 = u * u;
    const double t2 = t * t;
    const double phiR =
        phi1 - t * (1.0 + eta2) * u2 *
                   (0.5 - u2 * (1.0 / 24.0) * (5.0 + 3.0 * t2 + eta2 - 9.0 * eta2 * t2 - 4.0 * eta2 * eta2) +
                    u2 * u2 * (1.0 / 720.0) * (61.0 + 90.0 * t2 + 45.0 * t2 * t2));
    const double lambdaR = lambda0 + secPhi1 * u *
                                         (1.0 - u2 * (1.0 / 6.0) * (1.0 + 2.0 * t2 + eta2) +
                                          u2 * u2 * (1.0 / 120.0) * (5.0 + 28.0 * t2 + 24.0 * t2 * t2));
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
                double& lambda, double& h, bool bHeight)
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
    // Bowring's parametric latitude θ = atan2(Z·a, p·b), its sine and cosine taken from
    // the two sides directly.
    const double u = Zs * out.a;
    const double v = p * out.b;
    const double r = std::sqrt(u * u + v * v);
    const double sinTheta = r > 0 ? u / r : 0.0;
    const double cosTheta = r > 0 ? v / r : 1.0;
    const double phiOut = std::atan2(Zs + out.ep2 * out.b * sinTheta * sinTheta * sinTheta,
                                     p - out.e2 * out.a * cosTheta * cosTheta * cosTheta);
    if (bHeight) {
        const double sinPhiOut = std::sin(phiOut);
        h = p / std::cos(phiOut) - out.a / std::sqrt(1.0 - out.e2 * sinPhiOut * sinPhiOut);
    }
    phi = phiOut / DegToRad();
    lambda = lambdaOut;
}

} // namespace MXGeodesy

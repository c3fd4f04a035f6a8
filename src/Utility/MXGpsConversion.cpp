#include "Utility/MXGpsConversion.h"

namespace {

// Both TM sides on the central origin.
void CentralBelt(int nEllipsoid, int& ellipsoid, int& coord, double& longitude, double& latitude, double& addX,
                 double& addY, double& scale)
{
    ellipsoid = nEllipsoid;
    coord = MX_COORD_TM;
    longitude = 127.0;
    latitude = 38.0;
    addX = 200000.0;
    addY = 500000.0;
    scale = 1.0;
}

// The seven-parameter model; the library takes this code as a plain seven-parameter
// shift about the earth's centre.
constexpr int kSevenParameters = 264;
// How far east of its nominal meridian the Bessel central belt is counted.
constexpr double kTokyoMeridianSeconds = 10.405;

} // namespace

MXCoordalDialogValues MXGpsWgs84ToBesselTm()
{
    MXCoordalDialogValues v;
    v.nInEllipsoidType = MX_ELLIPSOID_WGS84;
    v.nInCoordType = MX_COORD_GEOGRAPHIC;
    CentralBelt(MX_ELLIPSOID_BESSEL, v.nOutEllipsoidType, v.nOutCoordType, v.dOutOriginLongitude, v.dOutOriginLatitude,
                v.dOutAddX, v.dOutAddY, v.dOutScale);
    // The second step reads its Bessel TM input as the national maps count it, from a
    // meridian 10.405" east of 127°; the first step writes it that way, or every position
    // would come out some 250 m east of where the receiver is.
    v.dOutOriginLongitude = 127.0 + kTokyoMeridianSeconds / 3600.0;
    v.dDeltaX = 144.778;
    v.dDeltaY = -503.702;
    v.dDeltaZ = -684.67;
    v.dScaleCorrect = 1.0;
    v.nModelScaleType = kSevenParameters;
    return v;
}

MXCoordalDialogValues MXGpsBesselTmToGrs80Tm()
{
    MXCoordalDialogValues v;
    CentralBelt(MX_ELLIPSOID_BESSEL, v.nInEllipsoidType, v.nInCoordType, v.dInOriginLongitude, v.dInOriginLatitude,
                v.dInAddX, v.dInAddY, v.dInScale);
    CentralBelt(MX_ELLIPSOID_GRS80, v.nOutEllipsoidType, v.nOutCoordType, v.dOutOriginLongitude, v.dOutOriginLatitude,
                v.dOutAddX, v.dOutAddY, v.dOutScale);
    v.dDeltaX = -145.907;
    v.dDeltaY = 505.034;
    v.dDeltaZ = 685.756;
    v.dOmegaX = -1.162;
    v.dOmegaY = 2.347;
    v.dOmegaZ = 1.592;
    v.dScaleCorrect = 1.000006342;
    // These seven parameters turn about a fixed point near Korea, as the 1/5,000 model
    // does; turned about the earth's centre they would put positions 10 to 20 m off.
    v.nModelScaleType = MX_MODEL_5000;
    return v;
}

bool CMXGpsConversion::Create()
{
    m_first.ReleaseInstance();
    m_second.ReleaseInstance();
    if (!m_first.CreateInstance() || !m_second.CreateInstance()) {
        m_first.ReleaseInstance();
        m_second.ReleaseInstance();
        return false;
    }
    if (m_first.SetParameter(MXGpsWgs84ToBesselTm()) != S_OK) {
        m_first.ReleaseInstance();
        return false;
    }
    if (m_second.SetParameter(MXGpsBesselTmToGrs80Tm()) != S_OK) {
        m_second.ReleaseInstance();
        return false;
    }
    return true;
}

bool CMXGpsConversion::Convert(double dLongitude, double dLatitude, double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    if (!IsReady())
        return false;
    double tx = 0.0, ty = 0.0;
    if (m_first.CallTransformation2D(dLongitude, dLatitude, &tx, &ty) != S_OK)
        return false;
    double gx = 0.0, gy = 0.0;
    if (m_second.CallTransformation2D(tx, ty, &gx, &gy) != S_OK)
        return false;
    x = gx;
    y = gy;
    return true;
}

/*
 * Turns a conversion choice and a projection origin code into the full set of values that a
 * coordinate transformation is set up with. A conversion is put together from an input side, an
 * output side and a datum shift; both sides start as UTM-K with no shift, and the switch replaces
 * what differs. The result is built in a local and handed over at the end, so a refused request
 * leaves the caller's values untouched.
 */
#include "Utility/MXMapTransformSetup.h"

namespace {

constexpr MXTmOrigin kOrigins[] = {
    {"124 - 126 서부원점", 257, 125.0, 38.0, 200000.0, 500000.0},
    {"126 - 128 중부원점", 258, 127.0, 38.0, 200000.0, 500000.0},
    {"128 - 130 동부원점", 260, 129.0, 38.0, 200000.0, 500000.0},
    {"130 - 132 동해원점", 264, 131.0, 38.0, 200000.0, 500000.0},
    {"제주도 지역", 272, 127.0, 38.0, 200000.0, 550000.0},
};

// The seven parameters between the two datums (metres, arc-seconds, scale factor).
struct Shift
{
    double dX, dY, dZ, rX, rY, rZ, s;
};
constexpr Shift kBesselToGrs80 = {-145.907, 505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342};
// The forward shift with its signs turned and its scale mirrored about 1: 1.000006342 becomes
// 0.999993658. Change the two together, or a map taken there and back will drift.
constexpr Shift kGrs80ToBessel = {145.907, -505.034, -685.756, 1.162, -2.347, -1.592, 0.999993658};
constexpr Shift kNoShift = {0, 0, 0, 0, 0, 0, 1};

// One side of the conversion.
struct Side
{
    int nEllipsoid;
    int nCoord;
    double dLongitude, dLatitude, dAddX, dAddY, dScale;
};

Side Tm(const MXTmOrigin& origin, int nEllipsoid)
{
    return {nEllipsoid, MX_COORD_TM, origin.dLongitude, origin.dLatitude, origin.dFalseEasting, origin.dFalseNorthing,
            1.0};
}

constexpr Side kUtmK = {MX_ELLIPSOID_GRS80, MX_COORD_UTMK, 127.5, 38.0, 1000000.0, 2000000.0, 0.9996};

} // namespace

std::span<const MXTmOrigin> MXTmOrigins()
{
    return kOrigins;
}

// The result points into the constant table above, so the caller may keep it and must not free it.
const MXTmOrigin* MXFindTmOrigin(int nCode)
{
    for (const MXTmOrigin& origin : kOrigins)
        if (origin.nCode == nCode)
            return &origin;
    return nullptr;
}

bool MXMapTransformValues(int nChoice, int nOriginCode, MXCoordalDialogValues& values)
{
    const MXTmOrigin* origin = MXFindTmOrigin(nOriginCode);
    // The range test relies on the choices being numbered without gaps; MX_MAP_TRANSFORM_NONE (-1)
    // falls below it.
    if (!origin || nChoice < MX_MAP_TRANSFORM_BESSEL_TO_GRS80 || nChoice > MX_MAP_TRANSFORM_UTMK_TO_TM)
        return false;
    Side in = kUtmK;
    Side out = kUtmK;
    Shift shift = kNoShift;
    switch (nChoice) {
    case MX_MAP_TRANSFORM_BESSEL_TO_GRS80:
        in = Tm(*origin, MX_ELLIPSOID_BESSEL);
        out = Tm(*origin, MX_ELLIPSOID_GRS80);
        shift = kBesselToGrs80;
        break;
    case MX_MAP_TRANSFORM_GRS80_TO_BESSEL:
        in = Tm(*origin, MX_ELLIPSOID_GRS80);
        out = Tm(*origin, MX_ELLIPSOID_BESSEL);
        shift = kGrs80ToBessel;
        break;
    case MX_MAP_TRANSFORM_TM_TO_UTMK:
        in = Tm(*origin, MX_ELLIPSOID_GRS80);
        break;
    // After the range test this can only be UTM-K to TM, so the input side stays UTM-K.
    default:
        out = Tm(*origin, MX_ELLIPSOID_GRS80);
        break;
    }
    MXCoordalDialogValues v;
    v.nInEllipsoidType = in.nEllipsoid;
    v.nInCoordType = in.nCoord;
    v.dInOriginLongitude = in.dLongitude;
    v.dInOriginLatitude = in.dLatitude;
    v.dInAddX = in.dAddX;
    v.dInAddY = in.dAddY;
    v.dInScale = in.dScale;
    v.nOutEllipsoidType = out.nEllipsoid;
    v.nOutCoordType = out.nCoord;
    v.dOutOriginLongitude = out.dLongitude;
    v.dOutOriginLatitude = out.dLatitude;
    v.dOutAddX = out.dAddX;
    v.dOutAddY = out.dAddY;
    v.dOutScale = out.dScale;
    v.dDeltaX = shift.dX;
    v.dDeltaY = shift.dY;
    v.dDeltaZ = shift.dZ;
    v.dOmegaX = shift.rX;
    v.dOmegaY = shift.rY;
    v.dOmegaZ = shift.rZ;
    v.dScaleCorrect = shift.s;
    // The 1/5,000 model: the datum shift about the fixed rotation centres of the TM belts.
    v.nModelScaleType = MX_MODEL_5000;
    values = v;
    return true;
}

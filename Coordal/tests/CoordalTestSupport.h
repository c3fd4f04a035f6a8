/*
 * Turns short descriptions of a coordinate system and a datum shift into the long positional
 * argument lists of SetParameter and SetParam. A test builds one side for input and one for
 * output, picks a shift preset and hands them to a configuring function, which returns the
 * library's HRESULT unchanged. Nothing is kept here between calls; the set-up lives in the object
 * passed in.
 */
#pragma once
// Set-ups shared by the library's tests: the Korean TM belts and the datum presets.
#include "Coordal/ITransformation.h"

struct MXSideSetup
{
    int nEllipsoid;
    int nCoord;
    double dOriginLongitude;
    double dOriginLatitude;
    double dAddX;
    double dAddY;
    double dScale;
};

struct MXShiftSetup
{
    double dX, dY, dZ, rX, rY, rZ, s;
};

// The scale is a factor, so "no change" is 1 and not 0. The reverse preset flips the six signs and
// mirrors the factor about 1: 2 - 1.000006342 = 0.999993658.
inline constexpr MXShiftSetup BESSEL_TO_GRS80 = {-145.907, 505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342};
inline constexpr MXShiftSetup GRS80_TO_BESSEL = {145.907, -505.034, -685.756, 1.162, -2.347, -1.592, 0.999993658};
inline constexpr MXShiftSetup BESSEL_TO_WGS84 = {-145.873751, 503.347515,  684.741892,      -1.161703177,
                                                 2.346569628, 1.591898159, 1.00000634236068};
inline constexpr MXShiftSetup NO_SHIFT = {0, 0, 0, 0, 0, 0, 1};

inline MXSideSetup Belt(int ellipsoid, double originLongitude)
{
    return {ellipsoid, MX_COORD_TM, originLongitude, 38, 200000, 500000, 1};
}
inline MXSideSetup Geographic(int ellipsoid)
{
    return {ellipsoid, MX_COORD_GEOGRAPHIC, 0, 0, 0, 0, 1};
}
// The origin longitude follows from the zone number: zone 52 gives 52 * 6 - 183 = 129 degrees.
inline MXSideSetup UtmZone(int ellipsoid, int zone)
{
    return {ellipsoid, MX_COORD_UTM, zone * 6.0 - 183.0, 0, 500000, 0, 0.9996};
}
inline MXSideSetup UtmK(int ellipsoid)
{
    return {ellipsoid, MX_COORD_UTMK, 127.5, 38, 1000000, 2000000, 0.9996};
}

inline HRESULT Configure(ITransformation& t, const MXSideSetup& in, const MXSideSetup& out, const MXShiftSetup& shift,
                         int model, int inGrid = 0, int outGrid = 0)
{
    return t.SetParameter(in.nEllipsoid, in.nCoord, in.dOriginLongitude, in.dOriginLatitude, in.dAddX, in.dAddY,
                          in.dScale, 0, out.nEllipsoid, out.nCoord, out.dOriginLongitude, out.dOriginLatitude,
                          out.dAddX, out.dAddY, out.dScale, 0, shift.dX, shift.dY, shift.dZ, shift.rX, shift.rY,
                          shift.rZ, shift.s, inGrid, outGrid, model);
}

inline HRESULT ConfigureWithUserGrid(ITransformation& t, const MXSideSetup& in, const MXSideSetup& out,
                                     const MXShiftSetup& shift, int model, int rows, int columns, double northEdge,
                                     double westEdge, double interval, const double* dx, long long dxCount,
                                     const double* dy, long long dyCount)
{
    // The 0 and 1 before the model ask for grid correction on the output side only. The grid
    // values travel in the pointer and count pairs at the end, so the two plain pointers stay
    // null.
    return t.SetParam(in.nEllipsoid, in.nCoord, in.dOriginLongitude, in.dOriginLatitude, in.dAddX, in.dAddY, in.dScale,
                      0, out.nEllipsoid, out.nCoord, out.dOriginLongitude, out.dOriginLatitude, out.dAddX, out.dAddY,
                      out.dScale, 0, shift.dX, shift.dY, shift.dZ, shift.rX, shift.rY, shift.rZ, shift.s, 0, 1, model,
                      rows, columns, northEdge, westEdge, interval, nullptr, nullptr, dx, dxCount, dy, dyCount);
}

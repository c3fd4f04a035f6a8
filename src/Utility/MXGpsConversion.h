#pragma once
// Turns the WGS84 longitude and latitude of a GPS receiver into GRS80 TM coordinates on
// the central origin (127°E, 38°N, false origin 200,000 / 500,000) with two
// transformation objects: WGS84 geographic to Bessel TM, then Bessel TM to GRS80 TM.
#include "Utility/MXTransformationClient.h"

class CMXGpsConversion
{
public:
    // Makes and sets up both objects; false when either cannot be made or refuses its
    // set-up (that object is then released; a failed first one leaves the second unset).
    bool Create();
    // Both objects are there and set up.
    bool IsReady() const { return static_cast<bool>(m_first) && static_cast<bool>(m_second); }
    // False when an object is missing or refuses the position (x and y are then 0).
    bool Convert(double dLongitude, double dLatitude, double& x, double& y);

private:
    CMXTransformationClient m_first;
    CMXTransformationClient m_second;
};

// The set-ups of the two steps.
MXCoordalDialogValues MXGpsWgs84ToBesselTm();
MXCoordalDialogValues MXGpsBesselTmToGrs80Tm();

/*
 * Computes the box of a text around its reference point in two steps: the alignment bits choose
 * where the unturned box lies, then its corners are turned and enclosed.
 */
#include "Vector/Data/MXTextBox.h"

#include <algorithm>
#include <cmath>

CMXMBR MXAlignedTextBox(double dWidth, double dHeight, std::uint8_t byAlignment, int nAngle)
{
    // Right alignment is the starting case: width 20 spans -20 to 0. LEFT is tested first and wins
    // if H_CENTER is set too.
    double dMinX = -dWidth;
    double dMaxX = 0.0;
    if (byAlignment & MX_TEXT_ALIGN_LEFT) {
        dMinX = 0.0;
        dMaxX = dWidth;
    } else if (byAlignment & MX_TEXT_ALIGN_H_CENTER) {
        dMinX = -dWidth / 2.0;
        dMaxX = dWidth / 2.0;
    }
    double dMinY = 0.0;
    double dMaxY = dHeight;
    if (byAlignment & MX_TEXT_ALIGN_TOP) {
        dMinY = -dHeight;
        dMaxY = 0.0;
    } else if (byAlignment & MX_TEXT_ALIGN_V_CENTER) {
        dMinY = -dHeight / 2.0;
        dMaxY = dHeight / 2.0;
    }

    CMXMBR box;
    if (nAngle == 0) {
        box.SetRect(dMinX, dMinY, dMaxX, dMaxY);
        return box;
    }
    const double dRadians = nAngle * (4.0 * std::atan(1.0)) / 180.0;
    const double dCos = std::cos(dRadians);
    const double dSin = std::sin(dRadians);
    const double corners[4][2] = {{dMinX, dMinY}, {dMaxX, dMinY}, {dMaxX, dMaxY}, {dMinX, dMaxY}};
    // Turning a left-bottom box of 20 by 10 by 90 degrees gives x from -10 to 0 and y from 0 to
    // 20.
    for (const auto& corner : corners)
        box.ExtendXY(corner[0] * dCos - corner[1] * dSin, corner[0] * dSin + corner[1] * dCos);
    return box;
}

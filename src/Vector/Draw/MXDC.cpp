/*
 * Turns a built-in pen style into alternating dash and gap lengths; solid and unknown styles give
 * none.
 */
#include "Vector/Draw/MXDC.h"

std::vector<double> MXDashPattern(int nStyle)
{
    switch (nStyle) {
    case MX_PS_DASH:
        return {18, 6};
    case MX_PS_DOT:
        return {3, 3};
    case MX_PS_DASHDOT:
        return {9, 6, 3, 6};
    case MX_PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

#pragma once
// The national coordinate conversions the whole-map transformation offers: between the
// Bessel and GRS80 TM systems of the 1/5,000 digital maps and between the GRS80 TM belts
// and UTM-K, each on one of the TM projection origins.
#include "Coordal/ITransformation.h"

#include <span>

enum MXMapTransformChoice : int
{
    MX_MAP_TRANSFORM_NONE = -1,
    MX_MAP_TRANSFORM_BESSEL_TO_GRS80 = 0, // Bessel/TM -> GRS80/TM
    MX_MAP_TRANSFORM_GRS80_TO_BESSEL = 1, // GRS80/TM -> Bessel/TM
    MX_MAP_TRANSFORM_TM_TO_UTMK = 2,      // GRS80/TM -> GRS80/UTM-K
    MX_MAP_TRANSFORM_UTMK_TO_TM = 3,      // GRS80/UTM-K -> GRS80/TM
};

// A TM projection origin: its name in the origin list, its code, and the values of the
// belt (degrees and metres; scale 1).
struct MXTmOrigin
{
    const char* pszName;
    int nCode;
    double dLongitude;
    double dLatitude;
    double dFalseEasting;
    double dFalseNorthing;
};

// The five origins in list order: western, central, eastern, East Sea and Jeju.
std::span<const MXTmOrigin> MXTmOrigins();
// The origin of the code; null for an unknown code.
const MXTmOrigin* MXFindTmOrigin(int nCode);

// The set-up of the choice on the origin of the code. False (values untouched) for no
// choice or an unknown origin.
bool MXMapTransformValues(int nChoice, int nOriginCode, MXCoordalDialogValues& values);

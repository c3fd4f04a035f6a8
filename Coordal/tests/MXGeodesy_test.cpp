#include "MXGeodesy.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace MXGeodesy;

namespace {

MXProjectionSide CentralBelt(int ellipsoid)
{
    MXProjectionSide side;
    side.dOriginLatitude = 38;
    side.dOriginLongitude = 127;
    side.dFalseNorthing = 500000;
    side.dFalseEasting = 200000;
    side.dScale = 1;
    SetEllipsoid(side, ellipsoid);
    ComputeArcCoefficients(side);
    PrepareOrigin(side);
    return side;
}

TEST(MXGeodesy, RoundToRoundsPositiveHalvesUpAndNegativeHalvesTowardZero)
{
    const struct
    {
        double x;
        int n;
        double expected;
    } cases[] = {
        {2.5, 0, 3},       {-2.5, 0, -2},        {-2.6, 0, -2},
        {0.125, 2, 0.13},  {-0.125, 2, -0.12},   {0.123456789012, 10, 0.123456789},
        {1e300, 5, 1e300}, {-1e300, 10, -1e300}, {7.0, 20, 7.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundTo(c.x, c.n), c.expected) << c.x << " to " << c.n;
    EXPECT_TRUE(std::isnan(RoundTo(NAN, 3)));
}

TEST(MXGeodesy, AddSecondsSplitsIntoDegreesMinutesSeconds)
{
    EXPECT_DOUBLE_EQ(AddSeconds(127.0, 10.405), 127.0 + 10.405 / 3600);
    EXPECT_DOUBLE_EQ(AddSeconds(127.0, -10.405), 127.0 - 10.405 / 3600);
    // Seconds rounded to 5 decimals reach 60 and carry into minutes and degrees.
    EXPECT_EQ(AddSeconds(37.999999999, 0), 38.0);
    // Only the seconds are rounded: 36°30'15.123456" keeps 15.12346".
    EXPECT_NEAR(AddSeconds(36.0 + 30.0 / 60 + 15.123456 / 3600, 0), 36.0 + 30.0 / 60 + 15.12346 / 3600, 1e-13);
}

TEST(MXGeodesy, ProjectTMAtTheOriginGivesTheFalseOrigin)
{
    for (int ellipsoid : {1, 2, 4}) {
        const MXProjectionSide side = CentralBelt(ellipsoid);
        double northing = 0, easting = 0;
        ProjectTM(side, 38, 127, northing, easting);
        EXPECT_EQ(northing, 500000);
        EXPECT_EQ(easting, 200000);
    }
}

TEST(MXGeodesy, UnprojectTMReversesProjectTMAcrossKorea)
{
    const MXProjectionSide side = CentralBelt(1);
    for (double phi = 33.0; phi <= 38.8; phi += 0.6) {
        for (double lambda = 125.5; lambda <= 128.5; lambda += 0.5) {
            double northing = 0, easting = 0, phiBack = 0, lambdaBack = 0;
            ProjectTM(side, phi, lambda, northing, easting);
            UnprojectTM(side, northing, easting, phiBack, lambdaBack);
            EXPECT_NEAR(phiBack, phi, 1e-9) << phi << " " << lambda; // 0.1 mm
            EXPECT_NEAR(lambdaBack, lambda, 1e-9) << phi << " " << lambda;
        }
    }
}

TEST(MXGeodesy, ShiftDatumWithoutParametersKeepsThePoint)
{
    const MXProjectionSide grs80 = CentralBelt(4);
    const MXDatumShift none;
    double phi = 37.5, lambda = 127.25, h = 100;
    ShiftDatum(grs80, grs80, none, phi, lambda, h);
    EXPECT_NEAR(phi, 37.5, 1e-10);
    EXPECT_NEAR(lambda, 127.25, 1e-12);
    EXPECT_NEAR(h, 100, 1e-3);

    // West of Greenwich the longitude comes back counted eastwards.
    phi = 10;
    lambda = -20;
    h = 0;
    ShiftDatum(grs80, grs80, none, phi, lambda, h);
    EXPECT_NEAR(lambda, 340, 1e-12);
}

} // namespace

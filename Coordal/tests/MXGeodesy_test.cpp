#include "MXGeodesy.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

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

// The degrees and minutes are split off with integer conversions instead of trunc: the
// same values, the sign of a zero included, for every kind of input.
TEST(MXGeodesy, AddSecondsEqualsTheSplitByTrunc)
{
    const auto reference = [](double x, double s) {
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
    };
    const auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    };
    std::vector<double> values = {0.0,   -0.0,   -0.0001, 0.0001,   37.999999999, -37.999999999,
                                  1e300, -1e300, 9.3e18,  INFINITY, -INFINITY,    NAN};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> degrees(-400.0, 400.0);
    for (int i = 0; i < 100000; ++i)
        values.push_back(degrees(random));
    for (double x : values)
        for (double s : {0.0, 10.405, -10.405})
            EXPECT_TRUE(same(AddSeconds(x, s), reference(x, s))) << x << " " << s;
}

// A value AddSeconds returned, rounded again, stays as it is from 0 up (which lets a
// conversion without a datum shift skip the second rounding); below 0 it may move.
TEST(MXGeodesy, SecondsRoundedTwiceStayFromZeroUp)
{
    std::vector<double> values;
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> degrees(0.0, 400.0);
    for (int i = 0; i < 200000; ++i) {
        const double x = degrees(random);
        values.push_back(x);
        // On a minute and just beside it, where the split may find the minute below.
        const double minute = std::round(x * 60.0) / 60.0;
        for (double offset : {0.0, 1e-12, -1e-12, 0.5e-5 / 3600, -0.5e-5 / 3600})
            values.push_back(minute + offset);
    }
    for (double x : values) {
        const double once = AddSeconds(x, 0.0);
        ASSERT_TRUE(SecondsRoundingKeeps(once)) << x;
        EXPECT_EQ(AddSeconds(once, 0.0), once) << x;
    }
    const double negative = AddSeconds(-39.028076924369486, 0.0);
    EXPECT_NE(AddSeconds(negative, 0.0), negative);
    EXPECT_FALSE(SecondsRoundingKeeps(negative));
}

// On the central meridian the inverse gives the footpoint latitude itself: the closed
// form matches fifty Newton steps on the inverse meridian arc to a micrometre, from the
// equator to far north of Korea.
TEST(MXGeodesy, FootpointLatitudeMatchesTheNewtonSolution)
{
    for (int ellipsoid : {1, 2, 4}) {
        const MXProjectionSide side = CentralBelt(ellipsoid);
        const auto arc = [&side](double psi) {
            return side.a * (1.0 - side.e2) *
                   (side.A * psi - side.B / 2.0 * std::sin(2 * psi) + side.C / 4.0 * std::sin(4 * psi) -
                    side.D / 6.0 * std::sin(6 * psi) + side.E / 8.0 * std::sin(8 * psi) -
                    side.F / 10.0 * std::sin(10 * psi));
        };
        const double phi0 = 38 * DegToRad();
        for (double northing = -3700000; northing <= 3000000; northing += 12345.6) {
            const double target = arc(phi0) + (northing - side.dFalseNorthing);
            double psi = phi0;
            for (int step = 0; step < 50; ++step) {
                const double sinPsi = std::sin(psi);
                psi -= (arc(psi) - target) * std::pow(1.0 - side.e2 * sinPsi * sinPsi, 1.5) / (side.a * (1 - side.e2));
            }
            double phi = 0, lambda = 0;
            UnprojectTM(side, northing, side.dFalseEasting, phi, lambda);
            EXPECT_NEAR(phi * DegToRad() * side.a, psi * side.a, 1e-6) << ellipsoid << " " << northing;
            EXPECT_DOUBLE_EQ(lambda, 127);
        }
    }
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

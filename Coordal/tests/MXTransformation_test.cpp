#include "CoordalTestSupport.h"
#include "MXTransformation.h"

#include <gtest/gtest.h>

namespace {

TEST(MXTransformation, BesselTmToGrs80TmWithTheOneToFiveThousandModel)
{
    CMXTransformation t;
    ASSERT_EQ(Configure(t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_5000), S_OK);
    double x = 0, y = 0;
    ASSERT_EQ(t.Transformation2D(200000, 500000, &x, &y), S_OK);
    EXPECT_NEAR(x, 200068.818, 0.0015);
    EXPECT_NEAR(y, 500304.799, 0.0015);
}

TEST(MXTransformation, BasicSmokeCheckOfOutputs)
{
    CMXTransformation t;
    ASSERT_EQ(Configure(t, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_5000), S_OK);
    double x = 0, y = 0;
    t.Transformation2D(200000, 500000, &x, &y);
    printf("%.6f %.6f\n", x, y);
}

} // namespace

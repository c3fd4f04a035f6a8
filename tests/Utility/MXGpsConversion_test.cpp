#include "Utility/MXGpsConversion.h"

#include "Platform/Profile.h"
#include "ProjReference.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Receiver positions (WGS84) come out as GRS80 TM on the central origin where PROJ puts
// them: WGS84 and GRS80 agree to well under a metre; the chain's three-parameter step to
// Bessel is good to a few metres over the country.
TEST(GpsConversion, ReceiverPositionsLandWhereProjPutsThem)
{
    const auto profile =
        std::filesystem::temp_directory_path() / ("kartovia-gpsconv-" + std::to_string(getpid()) + ".ini");
    MXProfile::SetStoragePath(profile.string());
    std::string error;
    ASSERT_TRUE(CMXTransformationClient::RegisterServer(COORDAL_LIBRARY_PATH, &error)) << error;
    CMXGpsConversion conversion;
    ASSERT_TRUE(conversion.Create());
    EXPECT_TRUE(conversion.IsReady());
    const CProjReference proj(ProjTmerc(127.0, 500000, "GRS80"));
    ASSERT_TRUE(proj.IsValid());
    const std::pair<double, double> places[] = {
        {126.995, 37.525}, // Seoul
        {129.075, 35.18},  // Busan
        {126.53, 33.5},    // Jeju
        {128.6, 38.2},     // Sokcho
    };
    for (const auto& [longitude, latitude] : places) {
        SCOPED_TRACE(std::to_string(longitude) + " " + std::to_string(latitude));
        double x = 0, y = 0, expectedX = 0, expectedY = 0;
        ASSERT_TRUE(conversion.Convert(longitude, latitude, x, y));
        ASSERT_TRUE(proj.Forward(longitude, latitude, expectedX, expectedY, true));
        EXPECT_NEAR(x, expectedX, 6.0);
        EXPECT_NEAR(y, expectedY, 6.0);
    }
    // Without its objects the conversion refuses and gives 0, 0.
    CMXGpsConversion none;
    double x = 1, y = 1;
    EXPECT_FALSE(none.Convert(127, 37, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    CMXTransformationClient::UnregisterServer();
    std::filesystem::remove(profile);
}

} // namespace

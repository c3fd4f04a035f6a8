// GDAL comes into the process only when something first asks for it, with every function
// the program calls. This program does not link GDAL, so the load is the table's own.
#include "Platform/MXGdalLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GdalLibrary, LoadsOnFirstUseWithEveryFunctionTheProgramCalls)
{
    ASSERT_FALSE(MXGdalLoaded()) << "GDAL was in the process before anything asked for it";

    const MXGdalApi* gdal = MXGdal();
    ASSERT_NE(gdal, nullptr) << MXGdalError();
    EXPECT_TRUE(MXGdalError().empty());
    EXPECT_TRUE(MXGdalLoaded());
    EXPECT_EQ(MXGdal(), gdal) << "loaded once";
#define MX_EXPECT_FOUND(name) EXPECT_NE(gdal->name, nullptr) << #name;
    MX_GDAL_FUNCTIONS(MX_EXPECT_FOUND)
#undef MX_EXPECT_FOUND

    // The functions are GDAL's own: the drivers register and answer by name.
    gdal->GDALAllRegister();
    EXPECT_NE(gdal->GDALGetDriverByName("GTiff"), nullptr);
    EXPECT_EQ(gdal->GDALGetDriverByName("NoSuchDriver"), nullptr);
    EXPECT_EQ(MXGdalSymbol("NoSuchGdalFunction"), nullptr);
    EXPECT_EQ(MXGdalSymbol("GDALOpenEx"), reinterpret_cast<void*>(gdal->GDALOpenEx));
}

} // namespace

// Test programs of the data core and the window side connect the data core as the
// program does at start, before any test opens a map.
#include "FileIO/MXDataCore.h"
#include "FrameworkData/MXFWDAttributeReader.h"

#include <gtest/gtest.h>

namespace {

class DataCoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        MXInstallDataCore();
        MXInstallFrameworkAttributeReader();
    }
};

[[maybe_unused]] ::testing::Environment* const g_dataCore =
    ::testing::AddGlobalTestEnvironment(new DataCoreEnvironment);

} // namespace

// Test programs of the data core and the window side connect the data core as the
// program does at start, before any test opens a map. Every case starts with the program's
// settings as a fresh process has them, whatever an earlier case of its suite set.
#include "FileIO/MXDataCore.h"
#include "FrameworkData/MXFWDAttributeReader.h"
#include "Platform/MXAppSettings.h"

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

class DefaultSettingsPerCase : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { MXAppSettings() = CMXAppSettings(); }
};

[[maybe_unused]] const bool g_defaultSettings = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DefaultSettingsPerCase);
    return true;
}();

} // namespace

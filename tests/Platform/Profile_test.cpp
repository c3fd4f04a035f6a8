/*
 * Writes settings to a profile file in a temporary folder and reads them back. The storage path
 * belongs to MXProfile as a whole and not to an object, so the fixture sets it before each test
 * and moves it away afterwards.
 */
#include "Platform/Profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(m_dir.isValid());
        m_path = (m_dir.path() + "/profile.ini").toStdString();
        MXProfile::SetStoragePath(m_path);
    }
    // Without this, later profile calls in the same process would still go to this test's file.
    void TearDown() override { MXProfile::SetStoragePath(m_dir.path().toStdString() + "/unused.ini"); }

    QTemporaryDir m_dir;
    std::string m_path;
};

TEST_F(ProfileTest, RoundTripsValuesThroughTheFile)
{
    EXPECT_TRUE(MXProfile::WriteProfileInt("Application", "AutoSaveInterval", 15));
    EXPECT_TRUE(MXProfile::WriteProfileString("Application", "ZRMTablePath", "/maps/표준.tbl"));
    EXPECT_TRUE(MXProfile::WriteProfileDouble("Application", "Tolerance", 0.1 + 0.2));
    // The values must be in the file before the storage path is set again below.
    MXProfile::Flush();

    // A fresh reader of the same file sees what was written.
    MXProfile::SetStoragePath(m_path);
    // The default of 10 differs from the stored 15, so a value that was lost cannot pass
    // unnoticed.
    EXPECT_EQ(MXProfile::GetProfileInt("Application", "AutoSaveInterval", 10), 15);
    EXPECT_EQ(MXProfile::GetProfileString("Application", "ZRMTablePath"), "/maps/표준.tbl");
    EXPECT_DOUBLE_EQ(MXProfile::GetProfileDouble("Application", "Tolerance", 0), 0.1 + 0.2);
    EXPECT_TRUE(MXProfile::HasProfileValue("Application", "ZRMTablePath"));
}

TEST_F(ProfileTest, MissingOrUnreadableValuesGiveTheDefault)
{
    EXPECT_EQ(MXProfile::GetProfileInt("Application", "Nothing", 7), 7);
    EXPECT_EQ(MXProfile::GetProfileString("Application", "Nothing", "x"), "x");
    // The key exists but its text is no number, so the integer reader falls back to the default of
    // 5.
    MXProfile::WriteProfileString("Application", "Setting_DecimalPlace", "abc");
    EXPECT_EQ(MXProfile::GetProfileInt("Application", "Setting_DecimalPlace", 5), 5);
    // Text values that hold a number are read as numbers (older profiles store text).
    MXProfile::WriteProfileString("Application", "Setting_DecimalPlace", " 3");
    EXPECT_EQ(MXProfile::GetProfileInt("Application", "Setting_DecimalPlace", 5), 3);
}

TEST_F(ProfileTest, RemovesValuesAndSections)
{
    MXProfile::WriteProfileInt("DialogPosition", "측정X", 10);
    MXProfile::WriteProfileInt("DialogPosition", "측정Y", 20);
    MXProfile::RemoveProfileValue("DialogPosition", "측정X");
    EXPECT_FALSE(MXProfile::HasProfileValue("DialogPosition", "측정X"));
    EXPECT_TRUE(MXProfile::HasProfileValue("DialogPosition", "측정Y"));
    // An empty key name removes the whole section, including the value that the single removal
    // above left in place.
    MXProfile::RemoveProfileValue("DialogPosition", "");
    EXPECT_FALSE(MXProfile::HasProfileValue("DialogPosition", "측정Y"));
}

} // namespace

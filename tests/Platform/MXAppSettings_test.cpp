/*
 * Checks how the application settings are read from the profile's Application section: the default
 * for a missing key, the conversion of stored text, and the coordinate format derived from the
 * decimal places. Tests that read a profile may first write keys or copy a hand-written file, then
 * call Read, which runs MXReadAppSettings on a settings object that already holds old values. The
 * AppSettingsText tests call the conversion functions directly and need no profile. The storage
 * path is shared by the process, so the fixture sets it before each test and moves it away
 * afterwards.
 */
#include "Platform/MXAppSettings.h"

#include "Platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh temporary directory and a profile.ini path in it that has no file yet,
// so a test that writes nothing reads an empty profile.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = (m_dir.path() + "/profile.ini").toStdString();
        MXProfile::SetStoragePath(m_path);
    }
    // Runs before m_dir is destroyed and its directory deleted, so the process-wide path no longer
    // names this test's profile.ini by then.
    void TearDown() override { MXProfile::SetStoragePath(m_dir.path().toStdString() + "/unused.ini"); }

    // Starts from a copy of a hand-written profile.
    void UseProfile(const char* name)
    {
        const QString source = QString(KARTOVIA_TEST_DATA_DIR) + "/app/" + name;
        // QFile::copy does not overwrite, so this must run before anything has created
        // profile.ini.
        ASSERT_TRUE(QFile::copy(source, QString::fromStdString(m_path)));
        // SetUp set this path while the file did not exist yet; it is set again now that the file
        // is there.
        MXProfile::SetStoragePath(m_path);
    }

    static CMXAppSettings Read()
    {
        CMXAppSettings settings;
        // Values left from an earlier read must not survive.
        settings.SeedFilePath = "/old.kvs";
        // 9 is neither the default 5 nor a value any test here expects, so one left over would
        // show.
        settings.Setting_DecimalPlace = 9;
        MXReadAppSettings(settings);
        return settings;
    }

    QTemporaryDir m_dir;
    std::string m_path;
};

TEST_F(AppSettingsTest, EmptyProfileGivesTheDefaults)
{
    const CMXAppSettings s = Read();
    // The seed file and legend table paths are optional and stay without a value when the key is
    // missing; the other paths become empty text.
    EXPECT_FALSE(s.SeedFilePath.has_value());
    EXPECT_EQ(s.DGNTablePath, "");
    EXPECT_EQ(s.ZRMTablePath, "");
    EXPECT_EQ(s.ZRMPriorityTablePath, "");
    EXPECT_EQ(s.ColorTablePath, "");
    EXPECT_EQ(s.QAGraphicTable, "");
    EXPECT_EQ(s.QAAttributeTable, "");
    EXPECT_FALSE(s.LegendTablePath.has_value());
    EXPECT_EQ(s.m_bWhiteBackground, 0);
    EXPECT_EQ(s.m_nDEMViewType, 0);
    EXPECT_EQ(s.m_nAutoSaveInterval, 10);
    EXPECT_EQ(s.Join_Tol, 0.0);
    EXPECT_DOUBLE_EQ(s.Join_Warning_Tolerance, 0.05);
    EXPECT_EQ(s.Setting_DecimalPlace, 5);
    EXPECT_EQ(s.m_strCoordinateFormat, "%.5f");
    EXPECT_EQ(s.m_nZoomRate, 20);
    EXPECT_EQ(s.m_crSelectColor, 0u);
    for (const MXQAToleranceKey& key : g_arrQAToleranceKeys)
        EXPECT_EQ(s.*key.member, 0.0) << key.name;
    for (const std::string& name : s.m_arrFunctionKeyCommand)
        EXPECT_EQ(name, "");
    EXPECT_EQ(s.m_nQAOption, 1);
    EXPECT_FALSE(s.m_bPrintMode);
}

TEST_F(AppSettingsTest, HandWrittenProfileIsReadIntoEveryValue)
{
    UseProfile("settings.ini");
    const CMXAppSettings s = Read();
    EXPECT_EQ(s.SeedFilePath, std::optional<std::string>("/maps/seed/standard.kvs"));
    EXPECT_EQ(s.DGNTablePath, "");
    EXPECT_EQ(s.ZRMTablePath, "/maps/table/import.tbl");
    EXPECT_EQ(s.ZRMPriorityTablePath, "/maps/table/priority.tbl");
    EXPECT_EQ(s.ColorTablePath, "/maps/table/color.tbl");
    EXPECT_EQ(s.QAGraphicTable, "/maps/qa/graphic.tbl");
    EXPECT_EQ(s.QAAttributeTable, "/maps/qa/attribute.tbl");
    EXPECT_EQ(s.m_bWhiteBackground, 1);
    EXPECT_EQ(s.m_nDEMViewType, 1);
    EXPECT_EQ(s.m_nAutoSaveInterval, 25);
    EXPECT_DOUBLE_EQ(s.Join_Tol, 0.25);
    EXPECT_DOUBLE_EQ(s.Join_Warning_Tolerance, 1.5); // leading blanks and trailing text as strtod reads them
    EXPECT_EQ(s.Setting_DecimalPlace, 3);
    EXPECT_EQ(s.m_strCoordinateFormat, "%.3f");
    EXPECT_EQ(s.m_nZoomRate, 35);
    EXPECT_EQ(s.m_crSelectColor, 255u);
    EXPECT_DOUBLE_EQ(s.QA5000Under_Tol, 0.1);
    EXPECT_DOUBLE_EQ(s.QA1000Area_Tol, 12.5);
    EXPECT_DOUBLE_EQ(s.QAUnderEletroUnder_Tol, -2.0);
    EXPECT_EQ(s.QAUnderWaterSymbolDist_Tol, 0.0); // malformed text reads as 0
    EXPECT_EQ(s.m_arrFunctionKeyCommand[1], "파일_열기");
    EXPECT_EQ(s.m_arrFunctionKeyCommand[4], "편집_객체 삭제");
    // Stored under the name earlier versions cut short: read as the command's whole name.
    EXPECT_EQ(s.m_arrFunctionKeyCommand[5], "편집_객체 정보");
    EXPECT_EQ(s.m_arrFunctionKeyCommand[0], "");
}

// The text values compare exactly; decimal places are taken as stored.
TEST_F(AppSettingsTest, TextFlagsAndDecimalPlacesFollowTheirRules)
{
    // The member pointer lets one loop check different integer settings. Number text that cannot
    // be read gives 0, not the default of 5 that a missing key gives, and a number too large for
    // int stops at INT_MAX.
    struct Case
    {
        const char* key;
        const char* value;
        int CMXAppSettings::*member;
        int expected;
    } cases[] = {
        {"BackGroundColor", "MX_WHITE", &CMXAppSettings::m_bWhiteBackground, 1},
        {"BackGroundColor", "mx_white", &CMXAppSettings::m_bWhiteBackground, 0},
        {"BackGroundColor", "MX_BLACK", &CMXAppSettings::m_bWhiteBackground, 0},
        {"BackGroundColor", "MX_WHITE ", &CMXAppSettings::m_bWhiteBackground, 0},
        {"DEMViewType", "MX_DEM_LEGEND", &CMXAppSettings::m_nDEMViewType, 1},
        {"DEMViewType", "MX_DEM_legend", &CMXAppSettings::m_nDEMViewType, 0},
        {"DEMViewType", "MX_DEM_3D", &CMXAppSettings::m_nDEMViewType, 0},
        // Taken as stored, also outside the 0..10 the settings page offers.
        {"Setting_DecimalPlace", "10", &CMXAppSettings::Setting_DecimalPlace, 10},
        {"Setting_DecimalPlace", "12", &CMXAppSettings::Setting_DecimalPlace, 12},
        {"Setting_DecimalPlace", "-1", &CMXAppSettings::Setting_DecimalPlace, -1},
        {"Setting_DecimalPlace", "x", &CMXAppSettings::Setting_DecimalPlace, 0},
        {"Setting_DecimalPlace", "99999999999999", &CMXAppSettings::Setting_DecimalPlace, INT_MAX},
        {"AutoSaveInterval", "7", &CMXAppSettings::m_nAutoSaveInterval, 7},
        {"ZoomRate", "50", &CMXAppSettings::m_nZoomRate, 50},
    };
    for (const Case& c : cases) {
        MXProfile::RemoveProfileValue("Application", "");
        MXProfile::WriteProfileString("Application", c.key, c.value);
        const CMXAppSettings s = Read();
        EXPECT_EQ(s.*c.member, c.expected) << c.key << "=" << c.value;
    }
}

// The Q/A tolerances under their stored names (spellings as profiles have them).
TEST_F(AppSettingsTest, EveryQAToleranceIsReadFromItsOwnKey)
{
    struct Case
    {
        const char* key;
        double CMXAppSettings::*member;
    } cases[] = {
        {"QA5000Under_Tol", &CMXAppSettings::QA5000Under_Tol},
        {"QA5000Over_Tol", &CMXAppSettings::QA5000Over_Tol},
        {"QA5000Dist_Tol", &CMXAppSettings::QA5000Dist_Tol},
        {"QA5000Angle_Tol", &CMXAppSettings::QA5000Angle_Tol},
        {"QA5000Area_Tol", &CMXAppSettings::QA5000Area_Tol},
        {"QA1000Under_Tol", &CMXAppSettings::QA1000Under_Tol},
        {"QA1000Over_Tol", &CMXAppSettings::QA1000Over_Tol},
        {"QA1000Dist_Tol", &CMXAppSettings::QA1000Dist_Tol},
        {"QA1000Angle_Tol", &CMXAppSettings::QA1000Angle_Tol},
        {"QA1000Area_Tol", &CMXAppSettings::QA1000Area_Tol},
        {"QAUnderUnder_Tol", &CMXAppSettings::QAUnderUnder_Tol},
        {"QAUnderOver_Tol", &CMXAppSettings::QAUnderOver_Tol},
        {"QAUnderWaterOver_Tol", &CMXAppSettings::QAUnderWaterOver_Tol},
        {"QAUnderWaterUnder_Tol", &CMXAppSettings::QAUnderWaterUnder_Tol},
        {"QAUnderWaterAngle_Tol", &CMXAppSettings::QAUnderWaterAngle_Tol},
        {"QAUnderWaterSymbolDist_Tol", &CMXAppSettings::QAUnderWaterSymbolDist_Tol},
        {"QAUnderEletroOver_Tol", &CMXAppSettings::QAUnderEletroOver_Tol},
        {"QAUnderEletroUnder_Tol", &CMXAppSettings::QAUnderEletroUnder_Tol},
    };
    // Each key gets a number of its own, from 1.5 to 18.5, so a key read into the wrong member
    // shows up. The half also shows that fractions are kept.
    for (size_t i = 0; i < std::size(cases); ++i)
        MXProfile::WriteProfileString("Application", cases[i].key, std::to_string(i + 1) + ".5");
    const CMXAppSettings s = Read();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_DOUBLE_EQ(s.*cases[i].member, static_cast<double>(i + 1) + 0.5) << cases[i].key;
}

TEST_F(AppSettingsTest, CoordinateFormatFollowsDecimalPlaces)
{
    CMXAppSettings s;
    s.SetDecimalPlace(10);
    EXPECT_EQ(s.m_strCoordinateFormat, "%.10f");
    s.SetDecimalPlace(0);
    EXPECT_EQ(s.m_strCoordinateFormat, "%.0f");
    s.SetDecimalPlace(12);
    EXPECT_EQ(s.m_strCoordinateFormat, "%.12f");
    // printf has no negative precision: a format that prints whole numbers.
    s.SetDecimalPlace(-1);
    // The number is kept as given and only the format is held at 0 places, so the two differ here.
    EXPECT_EQ(s.Setting_DecimalPlace, -1);
    EXPECT_EQ(s.m_strCoordinateFormat, "%.0f");
}

TEST(AppSettingsText, RealsAreWrittenWithSixDecimalsAndReadBack)
{
    EXPECT_EQ(MXFormatSettingReal(0.05), "0.050000");
    EXPECT_EQ(MXFormatSettingReal(-12.5), "-12.500000");
    // Six decimals are the limit of what is stored: a value under half a millionth is written as
    // zero.
    EXPECT_EQ(MXFormatSettingReal(1e-9), "0.000000");
    EXPECT_DOUBLE_EQ(MXParseSettingReal(MXFormatSettingReal(123.456)), 123.456);
    EXPECT_EQ(MXParseSettingReal(""), 0.0);
    // 1e999 is beyond the range of a double and gives the fallback, 0.0 when none is passed,
    // instead of infinity.
    EXPECT_EQ(MXParseSettingReal("1e999"), 0.0);
    EXPECT_EQ(MXParseSettingInteger(" +42abc"), 42);
}

// Stored tolerances read as the C library's decimal conversion reads them.
TEST(AppSettingsText, RealsReadAsTheCLibraryReadsThem)
{
    // Hexadecimal text is read too: 0X1.8p1 is 1.5 times 2 to the power 1, so 3. Reading keeps the
    // longest valid start, which is 0 for +0x and 0.05 for "0.05 m"; a second sign leaves no
    // number at all.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0x10", 16.0},    {" -0X1.8p1", -3.0}, {"+0x", 0.0}, {"0.05 m", 0.05}, {".5", 0.5},
        {"-2.5e1", -25.0}, {"+-1", 0.0},        {"--1", 0.0}, {"abc", 0.0},     {"inf", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MXParseSettingReal(c.text), c.value) << c.text;
}

// Text that is no finite number is refused and the setting keeps the value it is given.
TEST(AppSettingsText, RealsThatAreNoFiniteNumberAreRefused)
{
    // The second argument is the value returned on refusal. 0.25 differs from 0, so a refusal
    // cannot be mistaken for text that was read as zero.
    for (const char* text : {"inf", "-inf", "INFINITY", "nan", " NaN(1)", "1e999", "abc", ""})
        EXPECT_EQ(MXParseSettingReal(text, 0.25), 0.25) << text;
    EXPECT_EQ(MXParseSettingReal("0.5", 0.25), 0.5);
    // -0 is a finite number, so it is taken and the fallback is not used; zero of either sign
    // compares equal to 0.0.
    EXPECT_EQ(MXParseSettingReal("-0", 0.25), 0.0);
}

TEST_F(AppSettingsTest, AStoredToleranceThatIsNoNumberKeepsItsDefault)
{
    // The fallback is each setting's own default: 0.05 for the warning tolerance and 0.0 for the
    // Q/A one, the same values an empty profile gives.
    MXProfile::WriteProfileString("Application", "Join_Warning_Tolerance", "nan");
    MXProfile::WriteProfileString("Application", "QA5000Under_Tol", "inf");
    const CMXAppSettings s = Read();
    EXPECT_DOUBLE_EQ(s.Join_Warning_Tolerance, 0.05);
    EXPECT_EQ(s.QA5000Under_Tol, 0.0);
}

} // namespace

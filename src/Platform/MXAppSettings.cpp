/*
 * Reads the program's settings from the profile into a CMXAppSettings and converts between their
 * stored text and numbers. MXReadAppSettings fetches the values by key and passes real numbers and
 * the decimal places through the parsers here, which return a fallback or a limit for bad input
 * instead of failing. The QA tolerances are read by walking a table of keys and members.
 * MXAppSettings hands out the one shared object, which reading does not fill by itself:
 * MXReadAppSettings has to be called with it.
 */
#include "Platform/MXAppSettings.h"

#include "Platform/MXCommandCatalog.h"
#include "Platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace {
// from_chars does not skip blanks itself. The cast is needed because isspace is undefined for
// negative char values.
const char* SkipBlanks(const char* first, const char* last)
{
    while (first != last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    return first;
}
} // namespace

std::string MXAppKey::FunctionKey(int n)
{
    return "RegF" + std::to_string(n);
}

// Pairs each profile key with the member it fills. The names must stay as spelled, or values
// already stored under them are no longer found. A new tolerance needs a row and a larger array
// size.
const std::array<MXQAToleranceKey, 18> g_arrQAToleranceKeys = {{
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
}};

// Built on the first call; later calls return the same object, and nothing here locks access to
// it.
CMXAppSettings& MXAppSettings()
{
    static CMXAppSettings settings;
    return settings;
}

// 5 gives "%.5f" and -3 gives "%.0f".
std::string MXCoordinateFormat(int nPlaces)
{
    // printf takes no negative precision, and a hand-edited profile may hold any number.
    return "%." + std::to_string(std::clamp(nPlaces, 0, MX_COORDINATE_FORMAT_PLACES_MAX)) + "f";
}

// Sets the number and its format together; writing the member directly would leave the format
// stale. The number is kept as given, and only the format is clamped.
void CMXAppSettings::SetDecimalPlace(int nPlaces)
{
    Setting_DecimalPlace = nPlaces;
    m_strCoordinateFormat = MXCoordinateFormat(Setting_DecimalPlace);
}

// Text after the number is ignored, so "0.05 m" gives 0.05. Empty text, a number out of range, or
// a second sign as in "+-5" gives the fallback.
double MXParseSettingReal(const std::string& text, double fallback)
{
    const char* last = text.data() + text.size();
    const char* first = SkipBlanks(text.data(), last);
    bool bNegative = false;
    // The sign is taken off by hand because from_chars refuses a plus, and so that "-0x10" reaches
    // the hexadecimal branch and gives -16.
    if (first != last && (*first == '+' || *first == '-')) {
        bNegative = *first == '-';
        ++first;
    }
    double value = 0.0;
    // Starts as a failure, so text that enters neither branch below ends in the fallback.
    std::from_chars_result result{first, std::errc::invalid_argument};
    // Hexadecimal ("0x10") reads as the C library's conversion reads it.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))
        result = std::from_chars(first + 2, last, value, std::chars_format::hex);
    else if (first != last && *first != '+' && *first != '-')
        result = std::from_chars(first, last, value);
    // from_chars accepts "nan" and "inf" as numbers, so they have to be caught separately.
    if (result.ec != std::errc() || !std::isfinite(value))
        return fallback;
    return bNegative ? -value : value;
}

// Text without a number gives 0, and "2.7" gives 2. Numbers too large for an int stop at its
// limits: 3000000000 becomes 2147483647.
int MXParseSettingInteger(const std::string& text)
{
    const char* last = text.data() + text.size();
    const char* first = SkipBlanks(text.data(), last);
    if (first != last && *first == '+')
        ++first;
    long long value = 0;
    const auto result = std::from_chars(first, last, value);
    // Here the number did not even fit a long long and value was left unset, so the sign in the
    // text picks the limit.
    if (result.ec == std::errc::result_out_of_range)
        return (first != last && *first == '-') ? INT_MIN : INT_MAX;
    if (result.ec != std::errc())
        return 0;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string MXFormatSettingReal(double value)
{
    // The longest finite value needs a sign, 309 digits, a point and 6 decimals, 317 characters,
    // so the buffer suffices. 0.05 becomes "0.050000", with a point in any locale.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

void MXReadAppSettings(CMXAppSettings& settings)
{
    using namespace MXAppKey;
    auto text = [](const char* key, const char* defaultValue = "") {
        return MXProfile::GetProfileString(Section, key, defaultValue);
    };

    const std::string seed = text(SeedFilePath);
    // An empty path is kept as no value, so a missing key and an empty entry read alike.
    settings.SeedFilePath = seed.empty() ? std::nullopt : std::optional<std::string>(seed);
    settings.DGNTablePath = text(DGNTablePath);
    settings.ZRMTablePath = text(ZRMTablePath);
    settings.ZRMPriorityTablePath = text(ZRMPriorityTablePath);
    settings.QAGraphicTable = text(QAGraphicTable);
    settings.QAAttributeTable = text(QAAttributeTable);
    settings.ColorTablePath = text(ColorTablePath);
    const std::string legend = text(LegendTablePath);
    settings.LegendTablePath = legend.empty() ? std::nullopt : std::optional<std::string>(legend);
    // Exact, case-sensitive comparisons: anything else is black and shaded relief.
    settings.m_bWhiteBackground = text(BackGroundColor) == White ? 1 : 0;
    settings.m_nDEMViewType = text(DEMViewType) == DemLegend ? 1 : 0;
    settings.m_nAutoSaveInterval = MXProfile::GetProfileInt(Section, AutoSaveInterval, 10);
    // A stored tolerance that is no number ("nan", "inf") is refused: the default holds.
    settings.Join_Tol = MXParseSettingReal(text(JoinTol));
    // The text default serves a missing key, the numeric fallback an entry that cannot be read.
    settings.Join_Warning_Tolerance = MXParseSettingReal(text(JoinWarningTolerance, "0.05"), 0.05);
    // Goes through the setter so that the coordinate format is rebuilt too. An unreadable entry
    // gives 0 places, not 5.
    settings.SetDecimalPlace(MXParseSettingInteger(text(DecimalPlace, "5")));
    settings.m_nZoomRate = MXProfile::GetProfileInt(Section, ZoomRate, 20);
    // The keys count from 1 (RegF1), the array from 0.
    for (int n = 1; n <= MX_FUNCTION_KEY_COUNT; ++n)
        settings.m_arrFunctionKeyCommand[n - 1] = MXCurrentCommandName(text(FunctionKey(n).c_str()));
    for (const MXQAToleranceKey& key : g_arrQAToleranceKeys)
        settings.*key.member = MXParseSettingReal(text(key.name));
    // The colour is read as a signed int; the cast keeps its bits, so a stored -1 becomes
    // 0xFFFFFFFF.
    settings.m_crSelectColor = static_cast<std::uint32_t>(MXProfile::GetProfileInt(Section, SelectColor, 0));
}

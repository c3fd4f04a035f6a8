#pragma once
// The application-wide settings: read once at start from the profile section
// "Application", changed by the settings sheet (which writes both these values and the
// profile) and read by every part of the program, the data core's readers and writers
// included. One instance for the program, reached through MXAppSettings().
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The section and value names of the profile; stored profiles use these spellings.
namespace MXAppKey {
inline constexpr const char* Section = "Application";
inline constexpr const char* SeedFilePath = "seedfilepath";
inline constexpr const char* DGNTablePath = "DGNTablePath";
inline constexpr const char* ZRMTablePath = "ZRMTablePath";
inline constexpr const char* ZRMPriorityTablePath = "ZRMPriorityTablePath";
inline constexpr const char* QAGraphicTable = "QAGraphicTable";
inline constexpr const char* QAAttributeTable = "QAAttributeTable";
inline constexpr const char* ColorTablePath = "ColorTablePath";
inline constexpr const char* LegendTablePath = "LegendTablePath";
inline constexpr const char* BackGroundColor = "BackGroundColor";
inline constexpr const char* DEMViewType = "DEMViewType";
inline constexpr const char* AutoSaveInterval = "AutoSaveInterval";
inline constexpr const char* JoinTol = "Join_Tol";
inline constexpr const char* JoinWarningTolerance = "Join_Warning_Tolerance";
inline constexpr const char* DecimalPlace = "Setting_DecimalPlace";
inline constexpr const char* ZoomRate = "ZoomRate";
inline constexpr const char* SelectColor = "SelectColor";
inline constexpr const char* RecentFile = "RecentFile";
inline constexpr const char* FrameFilePath = "framefilepath";
// Directly under the application's key (empty section name).
inline constexpr const char* SetupPath = "SetupPath";
inline constexpr const char* ClassName = "classname";

inline constexpr const char* White = "MX_WHITE";
inline constexpr const char* Black = "MX_BLACK";
inline constexpr const char* Dem3D = "MX_DEM_3D";
inline constexpr const char* DemLegend = "MX_DEM_LEGEND";
// The function-key value of a key bound to nothing.
inline constexpr const char* EmptyCommand = "Empty";

// "RegF1" .. "RegF10" for n = 1 .. 10.
std::string FunctionKey(int n);
} // namespace MXAppKey

constexpr int MX_DECIMAL_PLACE_MIN = 0;
constexpr int MX_DECIMAL_PLACE_MAX = 10;
// The most decimals a coordinate format prints.
constexpr int MX_COORDINATE_FORMAT_PLACES_MAX = 20;
constexpr int MX_FUNCTION_KEY_COUNT = 10;

struct CMXAppSettings
{
    // The seed file of new data sets; none until a value is stored (an empty stored
    // value also means none at start, while the settings sheet stores an empty path).
    std::optional<std::string> SeedFilePath;
    std::string DGNTablePath;
    std::string ZRMTablePath;
    std::string ColorTablePath;
    std::string ZRMPriorityTablePath;
    // The elevation legend table the operator chose on the settings' Path page; none:
    // the program's own legend table serves.
    std::optional<std::string> LegendTablePath;
    std::string QAGraphicTable;
    std::string QAAttributeTable;

    int m_bWhiteBackground = 0; // 1 white, 0 black
    int m_nDEMViewType = 0;     // 0 shaded relief, 1 legend colours
    int m_nAutoSaveInterval = 10;
    double Join_Tol = 0.0;
    double Join_Warning_Tolerance = 0.0;
    int Setting_DecimalPlace = 5;
    std::string m_strCoordinateFormat = "%.5f";
    int m_nZoomRate = 20;
    std::uint32_t m_crSelectColor = 0; // 0x00BBGGRR

    double QA5000Under_Tol = 0.0;
    double QA5000Over_Tol = 0.0;
    double QA5000Dist_Tol = 0.0;
    double QA5000Angle_Tol = 0.0;
    double QA5000Area_Tol = 0.0;
    double QA1000Under_Tol = 0.0;
    double QA1000Over_Tol = 0.0;
    double QA1000Dist_Tol = 0.0;
    double QA1000Angle_Tol = 0.0;
    double QA1000Area_Tol = 0.0;
    double QAUnderUnder_Tol = 0.0;
    double QAUnderOver_Tol = 0.0;
    double QAUnderWaterOver_Tol = 0.0;
    double QAUnderWaterUnder_Tol = 0.0;
    double QAUnderWaterAngle_Tol = 0.0;
    double QAUnderWaterSymbolDist_Tol = 0.0;
    double QAUnderEletroOver_Tol = 0.0;
    double QAUnderEletroUnder_Tol = 0.0;
    // Read by the Q/A engines; nothing changes it.
    int m_nQAOption = 1;

    // The command names stored for F1 .. F10 ("RegF1" .. "RegF10"), as read at start.
    std::array<std::string, MX_FUNCTION_KEY_COUNT> m_arrFunctionKeyCommand;

    // Set by the "/print" option: no save question on close, the layer controls are
    // left alone when the document is cleared.
    bool m_bPrintMode = false;
    // Connection state of the framework database client.
    bool m_bFrameworkConnected = false;

    // Sets the decimal places as given (the settings page offers 0..10; a profile edited
    // by hand may hold any number, which the rounding and writers bring within 0..10) and
    // the coordinate format built from them.
    void SetDecimalPlace(int nPlaces);
};

// The program's settings.
CMXAppSettings& MXAppSettings();

// Reads every value of section "Application" into the settings, with the defaults of
// missing values. Paths, flags, tolerances and the stored function-key names.
void MXReadAppSettings(CMXAppSettings& settings);

// The printf format of a coordinate with that many decimals ("%.5f" for 5), within 0 to
// MX_COORDINATE_FORMAT_PLACES_MAX.
std::string MXCoordinateFormat(int nPlaces);

// Decimal text as the settings are stored: leading blanks skipped, then the longest
// number, decimal or hexadecimal ("0x10" is 16) as the C library reads it (a point is
// always the decimal separator). Text that is no finite number (empty, malformed, "inf",
// "nan", out of range) is refused: the result is fallback, the value the setting keeps.
double MXParseSettingReal(const std::string& text, double fallback = 0.0);
int MXParseSettingInteger(const std::string& text);
// A real as "%f" writes it (six decimals, a point as separator).
std::string MXFormatSettingReal(double value);

// Q/A tolerance table: profile value name and the member that holds it.
struct MXQAToleranceKey
{
    const char* name;
    double CMXAppSettings::*member;
};
extern const std::array<MXQAToleranceKey, 18> g_arrQAToleranceKeys;

// The profile as the program reads it at start: any bytes as the INI file, then every
// application setting read from it. Whatever is stored, the decimal places stay in
// their range and the coordinate format prints a number.
#include "FuzzFile.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile profile("profile.ini");
    // Each input is a new profile file: the settings object reads it afresh.
    MXProfile::SetStoragePath(std::string());
    if (!profile.Write(data, size))
        return 0;
    MXProfile::SetStoragePath(profile.Path());
    CMXAppSettings settings;
    MXReadAppSettings(settings);
    if (settings.Setting_DecimalPlace < MX_DECIMAL_PLACE_MIN || settings.Setting_DecimalPlace > MX_DECIMAL_PLACE_MAX)
        __builtin_trap();
    char text[64];
    std::snprintf(text, sizeof text, settings.m_strCoordinateFormat.c_str(), 1.5);
    return 0;
}

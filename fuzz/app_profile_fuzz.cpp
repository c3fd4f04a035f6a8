// The profile as the program reads it at start: any bytes as the INI file, then every
// application setting read from it. Whatever is stored, the coordinate format prints a
// number with a precision printf takes.
#include "FuzzFile.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"

#include <algorithm>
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
    // The stored decimal places are taken as they are; the format always has a precision
    // printf takes.
    if (settings.m_strCoordinateFormat !=
        MXCoordinateFormat(std::clamp(settings.Setting_DecimalPlace, 0, MX_COORDINATE_FORMAT_PLACES_MAX)))
        __builtin_trap();
    char text[64];
    std::snprintf(text, sizeof text, settings.m_strCoordinateFormat.c_str(), 1.5);
    return 0;
}

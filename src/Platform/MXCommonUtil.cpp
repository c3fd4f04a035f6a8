/*
 * Rounds by scaling with a table of powers of ten, cuts paths by finding where drive, directory
 * and name end, and locates the program through /proc, which ties that part to Linux.
 */
#include "Platform/MXCommonUtil.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unistd.h>

namespace {
constexpr double kPowersOfTen[11] = {1.0,       10.0,       100.0,       1000.0,       10000.0,      100000.0,
                                     1000000.0, 10000000.0, 100000000.0, 1000000000.0, 10000000000.0};
}

int CMXCommonUtil::RoundToDecimalPlace(double& value, int nDecimalPlace)
{
    const int places = std::clamp(nDecimalPlace, 0, 10);
    const double scaled = value * kPowersOfTen[places];
    // Beyond 2^62 the 64-bit integer step would overflow, and such a value has no
    // fractional digits left to round anyway.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4.0e18)
        return 0;
    // Works on the magnitude so that halves go away from zero: -1.25 at one place scales to -12.5,
    // 12.5 + 0.5 truncates to 13, and the sign comes back with -1.3.
    const auto magnitude = static_cast<std::int64_t>(std::fabs(scaled) + 0.5);
    const double rounded = static_cast<double>(magnitude) / kPowersOfTen[places];
    value = scaled < 0 ? -rounded : rounded;
    return 0;
}

std::string CMXCommonUtil::GetPathPart(const std::string& path, short nParts)
{
    size_t driveEnd = 0;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        driveEnd = 2;
    const size_t lastSeparator = path.find_last_of("/\\");
    const size_t dirEnd =
        (lastSeparator == std::string::npos || lastSeparator < driveEnd) ? driveEnd : lastSeparator + 1;
    const size_t lastDot = path.find_last_of('.');
    // A dot before the name belongs to a folder: "v1.2/sheet" has no extension. For ".shp" the
    // name is empty and the extension is the whole text.
    const size_t nameEnd = (lastDot == std::string::npos || lastDot < dirEnd) ? path.size() : lastDot;

    std::string result;
    if (nParts & MX_PATH_DRIVE)
        result += path.substr(0, driveEnd);
    if (nParts & MX_PATH_DIRECTORY)
        result += path.substr(driveEnd, dirEnd - driveEnd);
    if (nParts & MX_PATH_FILENAME)
        result += path.substr(dirEnd, nameEnd - dirEnd);
    if (nParts & MX_PATH_EXTENSION)
        result += path.substr(nameEnd);
    return result;
}

std::string CMXCommonUtil::GetProgramFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    // readlink writes no terminating zero, so the length it returned bounds the string.
    const std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

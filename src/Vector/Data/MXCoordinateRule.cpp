#include "Vector/Data/MXCoordinateRule.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether a number text that from_chars read whole but could not hold overflowed: the
// place of its first significant digit plus its exponent is above 0. Otherwise it is too
// close to zero to be told from it.
bool Overflows(std::string_view number)
{
    if (!number.empty() && (number.front() == '-' || number.front() == '+'))
        number.remove_prefix(1);
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    std::int64_t order = 0;
    if (const std::size_t first = whole.find_first_not_of('0'); first != std::string_view::npos) {
        order = static_cast<std::int64_t>(whole.size() - first) - 1;
    } else {
        const std::size_t firstInFraction = fraction.find_first_not_of('0');
        if (firstInFraction == std::string_view::npos)
            return false;
        order = -static_cast<std::int64_t>(firstInFraction) - 1;
    }
    std::int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view text = number.substr(e + 1);
        const bool bNegative = !text.empty() && text.front() == '-';
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            text.remove_prefix(1);
        // An exponent too long for 64 bits is far beyond either end of the range.
        if (std::from_chars(text.data(), text.data() + text.size(), exponent).ec != std::errc())
            exponent = std::numeric_limits<std::int32_t>::max();
        exponent = bNegative ? -exponent : exponent;
    }
    return order + exponent > 0;
}

// The text as it may stand in a message: printable ASCII only, and not too long.
std::string Shown(std::string_view text)
{
    constexpr std::size_t kLongest = 32;
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        shown.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    if (text.size() > kLongest)
        shown += "...";
    return shown;
}

} // namespace

MXCoordinateFault MXParseCoordinate(std::string_view text, double& value)
{
    value = 0;
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return MXCoordinateFault::Empty;
    // from_chars takes a minus but no plus.
    std::string_view number = text;
    if (number.front() == '+') {
        number.remove_prefix(1);
        if (number.empty() || number.front() == '-')
            return MXCoordinateFault::NotANumber;
    }
    double read = 0;
    const char* const end = number.data() + number.size();
    const auto [last, error] = std::from_chars(number.data(), end, read);
    if (last != end || error == std::errc::invalid_argument)
        return MXCoordinateFault::NotANumber;
    if (error == std::errc::result_out_of_range) {
        if (!Overflows(number))
            return MXCoordinateFault::None; // nearer to zero than a double holds: 0
        value =
            number.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return MXCoordinateFault::OutOfRange;
    }
    value = read;
    return MXCheckCoordinate(read);
}

std::string MXDescribeCoordinateFault(MXCoordinateFault fault, std::string_view text)
{
    const std::string quoted = "좌표 \"" + Shown(text) + "\"은(는) ";
    switch (fault) {
    case MXCoordinateFault::None:
        return std::string();
    case MXCoordinateFault::Empty:
        return "좌표 값이 비어 있습니다";
    case MXCoordinateFault::NotANumber:
        return quoted + "숫자가 아닙니다";
    case MXCoordinateFault::NotFinite:
        return quoted + "유한한 수가 아닙니다";
    case MXCoordinateFault::OutOfRange:
        return quoted + "허용 범위(±1e12)를 벗어났습니다";
    }
    return std::string();
}

std::string MXDescribeCoordinateFault(MXCoordinateFault fault, double value)
{
    // The shortest text that reads back as the value, whatever the program's locale.
    char text[40];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    return MXDescribeCoordinateFault(fault, std::string_view(text, static_cast<std::size_t>(end - text)));
}

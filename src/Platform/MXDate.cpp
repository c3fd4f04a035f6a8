/*
 * Reads a date in two stages, first its written form and then the calendar, so that a stored value
 * can be kept as digits even where the day does not exist. Dates pass between the functions as
 * eight digits.
 */
#include "Platform/MXDate.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int Number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::string MXDateDigitsAsWritten(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const bool bDashed = text.size() == 10 && text[4] == '-' && text[7] == '-';
    if (!bDashed && text.size() != 8)
        return std::string();
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dashes are skipped only at the two places checked above; one elsewhere fails the digit
        // test.
        if (bDashed && (i == 4 || i == 7))
            continue;
        if (!IsDigit(text[i]))
            return std::string();
        digits += text[i];
    }
    return digits;
}

bool MXIsCalendarDate(std::string_view digits)
{
    if (digits.size() != 8)
        return false;
    for (const char c : digits)
        if (!IsDigit(c))
            return false;
    const int year = Number(digits.substr(0, 4));
    const int month = Number(digits.substr(4, 2));
    const int day = Number(digits.substr(6, 2));
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bLeap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February gains its day in 2000 and 2024 but not in 1900, which divides by 100 and not by
    // 400.
    return day <= kDays[month - 1] + (month == 2 && bLeap ? 1 : 0);
}

std::string MXDateDigits(std::string_view text)
{
    std::string digits = MXDateDigitsAsWritten(text);
    // A text of another form arrives here empty and fails the length test.
    return MXIsCalendarDate(digits) ? digits : std::string();
}

std::string MXDashedDate(std::string_view digits)
{
    // Other lengths, the empty text included, come back unchanged.
    if (digits.size() != 8)
        return std::string(digits);
    return std::string(digits.substr(0, 4)) + '-' + std::string(digits.substr(4, 2)) + '-' +
           std::string(digits.substr(6, 2));
}

#include "Database/MXValueFit.h"

namespace {

constexpr char MSG_TOO_LONG[] =
    "레이어 '%s'의 필드 '%s'는 폭이 %d인데 입력한 값 '%s'의 길이는 %d입니다.\n이 행은 저장하지 않았습니다.";
constexpr char MSG_TOO_MANY_DECIMALS[] = "레이어 '%s'의 필드 '%s'는 소수 %d자리까지 저장하는데 입력한 값 '%s'는 "
                                         "소수 %d자리입니다.\n이 행은 저장하지 않았습니다.";
constexpr char MSG_NOT_NUMBER[] =
    "레이어 '%s'의 필드 '%s'(폭 %d)는 숫자 필드인데 입력한 값 '%s'(길이 %d)는 숫자가 아닙니다.\n이 행은 저장하지 "
    "않았습니다.";
constexpr char MSG_NOT_DATE[] = "레이어 '%s'의 필드 '%s'(폭 %d)는 날짜 필드인데 입력한 값 '%s'(길이 %d)는 "
                                "YYYY-MM-DD 형식이 아닙니다.\n이 행은 저장하지 않았습니다.";

// Fills the pattern's places in order: layer, field, width, value, length (the width
// and the decimals patterns name them in that order too).
std::string FillMisfit(const char* pattern, const std::string& table, const MXValueMisfit& misfit)
{
    std::string text = pattern;
    const std::string parts[] = {table, misfit.field, std::to_string(misfit.width), misfit.value,
                                 std::to_string(misfit.length)};
    std::size_t at = 0;
    for (const std::string& part : parts) {
        at = text.find('%', at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, part);
        at += part.size();
    }
    return text;
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string MXMisfitMessage(const std::string& table, const MXValueMisfit& misfit)
{
    switch (misfit.kind) {
    case MXValueMisfit::Kind::TooLong:
        return FillMisfit(MSG_TOO_LONG, table, misfit);
    case MXValueMisfit::Kind::TooManyDecimals:
        return FillMisfit(MSG_TOO_MANY_DECIMALS, table, misfit);
    case MXValueMisfit::Kind::NotNumber:
        return FillMisfit(MSG_NOT_NUMBER, table, misfit);
    case MXValueMisfit::Kind::NotDate:
        return FillMisfit(MSG_NOT_DATE, table, misfit);
    default:
        return std::string();
    }
}

bool MXParsePlainNumber(std::string_view text, MXPlainNumber& number)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    number = MXPlainNumber();
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number.bNegative = text[i++] == '-';
    const std::size_t integerStart = i;
    while (i < text.size() && IsDecimalDigit(text[i]))
        ++i;
    std::string_view integer = text.substr(integerStart, i - integerStart);
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && IsDecimalDigit(text[i]))
            ++i;
        fraction = text.substr(fractionStart, i - fractionStart);
    }
    if (i != text.size() || (integer.empty() && fraction.empty()))
        return false;
    while (!integer.empty() && integer.front() == '0')
        integer.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    number.integer = integer;
    number.fraction = fraction;
    if (integer.empty() && fraction.empty())
        number.bNegative = false;
    return true;
}

std::string MXFormatPlainNumber(const MXPlainNumber& number, int decimals)
{
    std::string text = number.bNegative ? "-" : "";
    text += number.integer.empty() ? "0" : number.integer;
    if (decimals > 0) {
        std::string fraction = number.fraction.substr(0, static_cast<std::size_t>(decimals));
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        text += "." + fraction;
    }
    return text;
}

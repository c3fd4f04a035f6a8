/*
 * Measures why a value does not fit its field, words the refusal in Korean, and reads and prints
 * plain decimal numbers. The caller sets the misfit's field and width, the measuring and encoding
 * functions add what they find, and the message function picks a pattern by kind and fills its
 * places from the misfit. The number functions work on digit strings alone, so nothing passes
 * through floating point.
 */
#include "Database/MXValueFit.h"

#include "Platform/Encoding.h"

#include <algorithm>

namespace {

// {L} layer, {F} field, {W} width, {V} value, {E} encoding, {N} bytes of the value,
// {C} its characters, {K} how many of them fit; {D} the decimals kept, {G} those given.
constexpr char MSG_TOO_LONG[] =
    "레이어 '{L}'의 필드 '{F}'는 폭이 {W}바이트인데 입력한 값 '{V}'는 {E}로 {N}바이트({C}자)"
    "입니다. 이 필드에는 앞의 {K}자까지만 들어갑니다.\n이 행은 저장하지 않았습니다.";
// {D} is taken from the misfit's width and {G} from its length, which hold digit counts rather
// than bytes for this kind.
constexpr char MSG_TOO_MANY_DECIMALS[] = "레이어 '{L}'의 필드 '{F}'는 소수 {D}자리까지 저장하는데 입력한 값 '{V}'는 "
                                         "소수 {G}자리입니다.\n이 행은 저장하지 않았습니다.";
constexpr char MSG_NOT_NUMBER[] = "레이어 '{L}'의 필드 '{F}'(폭 {W}바이트)는 숫자 필드인데 입력한 값 '{V}'({E}로 "
                                  "{N}바이트, {C}자)는 숫자가 아닙니다.\n이 행은 저장하지 않았습니다.";
constexpr char MSG_NOT_DATE[] = "레이어 '{L}'의 필드 '{F}'(폭 {W}바이트)는 날짜 필드인데 입력한 값 '{V}'({E}로 "
                                "{N}바이트, {C}자)는 YYYY-MM-DD 형식의 날짜가 아니거나 달력에 없는 날짜입니다.\n이 "
                                "행은 저장하지 않았습니다.";
// {X} the character, {U} its code.
constexpr char MSG_UNENCODABLE[] = "레이어 '{L}'의 필드 '{F}'에 입력한 값 '{V}'의 문자 '{X}'({U})는 {E}로 저장할 수 "
                                   "없습니다.\n이 행은 저장하지 않았습니다.";
constexpr char MSG_UNWRITABLE_NAME[] =
    "레이어 '{L}'의 필드 이름 '{F}'의 문자 '{X}'({U})는 {E}로 저장할 수 없습니다.\n필드를 만들지 않았습니다.";

// Copies the pattern, putting a part of the misfit wherever a letter stands in braces: with width
// 5, '{W}바이트' comes out as '5바이트'.
std::string FillMisfit(const char* pattern, const std::string& table, const MXValueMisfit& misfit)
{
    const auto part = [&](char place) {
        switch (place) {
        case 'L':
            return table;
        case 'F':
            return misfit.field;
        case 'W':
        case 'D':
            return std::to_string(misfit.width);
        case 'G':
        case 'N':
            return std::to_string(misfit.length);
        case 'E':
            return misfit.encoding;
        case 'C':
            return std::to_string(misfit.characters);
        case 'K':
            return std::to_string(misfit.fitting);
        case 'X':
            return misfit.character;
        case 'U':
            return misfit.character.empty() ? std::string() : CMXEncoding::CodePointName(misfit.character);
        default:
            return misfit.value;
        }
    };
    // One pass over the pattern: nothing a part holds is taken for a place.
    std::string text;
    for (const char* at = pattern; *at; ++at) {
        // Testing at[1] first keeps at[2] from being read beyond the closing null when a pattern
        // ends in '{'.
        if (at[0] == '{' && at[1] && at[2] == '}') {
            text += part(at[1]);
            at += 2;
        } else {
            text += *at;
        }
    }
    return text;
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Walks the text one UTF-8 character at a time and adds up the encoded bytes. With width 5 and
// '가나다' in CP949 the sum runs 2, 4, 6, so length is 6, characters 3 and fitting 2. Kind, field and
// value stay as the caller set them.
void MXMeasureMisfit(MXValueMisfit& misfit, std::string_view stored, const std::string& encoding,
                     const MXEncodeText& encode)
{
    const auto bytesOf = [&encode](std::string_view text) {
        return encode ? encode(text).size() : CMXEncoding::Cp949Length(text);
    };
    misfit.encoding = encoding;
    misfit.length = static_cast<int>(bytesOf(stored));
    misfit.characters = 0;
    misfit.fitting = 0;
    std::size_t used = 0;
    bool bFits = true;
    for (std::size_t at = 0; at < stored.size();) {
        const std::size_t size = CMXEncoding::Utf8SequenceLength(stored.substr(at));
        ++misfit.characters;
        used += bytesOf(stored.substr(at, size));
        // A negative width counts as 0; cast as it is, it would become a huge size and everything
        // would fit. Once false, bFits stays false, so fitting counts leading characters only.
        bFits = bFits && used <= static_cast<std::size_t>(std::max(misfit.width, 0));
        if (bFits)
            ++misfit.fitting;
        at += size;
    }
}

bool MXCheckEncodable(MXValueMisfit& misfit, std::string_view value, const std::string& encoding,
                      const MXFindUnwritable& unwritable)
{
    std::string character = unwritable ? unwritable(value) : CMXEncoding::FirstNotInCp949(value);
    if (character.empty())
        return true;
    misfit.kind = MXValueMisfit::Kind::Unencodable;
    misfit.value = std::string(value);
    misfit.character = std::move(character);
    misfit.encoding = encoding;
    return false;
}

std::string MXUnwritableNameMessage(const std::string& table, const std::string& field, const std::string& encoding,
                                    const MXFindUnwritable& unwritable)
{
    // The name goes in both as the field and as the value to check, which lets the check for
    // values serve for names.
    MXValueMisfit misfit;
    misfit.field = field;
    if (MXCheckEncodable(misfit, field, encoding, unwritable))
        return std::string();
    return FillMisfit(MSG_UNWRITABLE_NAME, table, misfit);
}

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
    case MXValueMisfit::Kind::Unencodable:
        return FillMisfit(MSG_UNENCODABLE, table, misfit);
    default:
        return std::string();
    }
}

// Splits the text into sign, digits, optional point and digits. ' -012.50 ' gives bNegative,
// integer '12' and fraction '5'. On false the integer and fraction are empty but the sign may
// already be set, so the number is not to be used.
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
    // Text left over, such as the 'e5' of '1e5', refuses the whole. One side of the point may be
    // empty but not both, so '.' and '-' fail.
    if (i != text.size() || (integer.empty() && fraction.empty()))
        return false;
    // Stripping comes after the check above, since '0' strips to nothing and would otherwise look
    // like text without digits.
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
        // substr cuts digits beyond `decimals` without rounding, so the caller has to compare the
        // fraction's length first. resize fills up the rest: fraction '5' with 2 decimals becomes
        // '50'.
        std::string fraction = number.fraction.substr(0, static_cast<std::size_t>(decimals));
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        text += "." + fraction;
    }
    return text;
}

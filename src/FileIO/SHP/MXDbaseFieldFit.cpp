/*
 * Fits field names and number values to what a .dbf column can hold, and asks the operator before
 * anything that does not fit is written. Names are measured and compared as CP949 bytes, so
 * cutting and duplicate checks step through the text by whole characters. Numbers are rounded on
 * their decimal digits; a double is involved only where exponent form has to be spelled out first.
 * No state is kept between calls: the caller gathers the notes and must ask for confirmation
 * before creating its files.
 */
#include "FileIO/SHP/MXDbaseFieldFit.h"

#include "Database/MXValueFit.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// dBase's field names hold ten bytes.
constexpr std::size_t NAME_BYTES = 10;

// CP949 lead bytes start at 0x81; anything below stands alone.
std::size_t CharacterBytes(unsigned char lead)
{
    return lead >= 0x81 ? 2 : 1;
}

// The name as dBase compares it: ASCII letters in one case, the bytes of a double-byte
// character as they are.
std::string NameKey(std::string_view name)
{
    std::string key;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = std::min(CharacterBytes(static_cast<unsigned char>(name[i])), name.size() - i);
        for (std::size_t k = 0; k < n; ++k) {
            // The second byte of a CP949 character can have the value of an ASCII letter, so
            // folding it would make two different characters compare equal.
            const char c = name[i + k];
            key += n == 1 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        i += n;
    }
    return key;
}

// The value as a plain decimal: as written, or a number in exponent form in the
// shortest fixed form that reads back as the same double. Empty for no number.
std::string PlainDecimal(std::string_view value)
{
    MXPlainNumber number;
    // Returning the text untouched keeps digits beyond a double's precision.
    if (MXParsePlainNumber(value, number))
        return std::string(value);
    const std::string text(value);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    while (end && *end == ' ')
        ++end;
    // Trailing blanks are accepted, any other leftover is not; "inf", "nan" and overflow such as
    // 1e999 fail the finite check.
    if (!end || end == text.c_str() || *end != '\0' || !std::isfinite(d))
        return std::string();
    // Room for the longest results: 5e-324 takes 326 characters in fixed form, the largest double
    // 309 digits.
    char fixed[400];
    const auto result = std::to_chars(fixed, fixed + sizeof fixed, d, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(fixed, result.ptr) : std::string();
}

// Adds one to the last digit of the digits, carrying; "999" becomes "1000".
void AddOneAtEnd(std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

// With nMax 5, three double-byte characters are cut to 4 bytes, since the third would end at byte
// 6.
std::string MXCutCp949(std::string_view bytes, std::size_t nMax)
{
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t next = end + CharacterBytes(static_cast<unsigned char>(bytes[end]));
        if (next > nMax)
            break;
        end = next;
    }
    return std::string(bytes.substr(0, std::min(end, bytes.size())));
}

std::vector<std::string> MXDbaseFieldNames(const std::vector<std::string>& names, const std::vector<std::string>& taken)
{
    std::set<std::string> used;
    for (const std::string& name : taken)
        used.insert(NameKey(name));
    std::vector<std::string> written(names.size());
    // First the names that fit as they are, in order, so that a name shortened later
    // never takes the place of one that fits.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = CMXEncoding::ToCp949(names[i]);
        // The insert comes last, so only a name that is kept claims its key; an entry left empty
        // is handled by the second pass.
        if (!name.empty() && name.size() <= NAME_BYTES && used.insert(NameKey(name)).second)
            written[i] = name;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!written[i].empty())
            continue;
        const std::string cut = MXCutCp949(CMXEncoding::ToCp949(names[i]), NAME_BYTES);
        std::string candidate = cut;
        // The insert in the condition both tests and claims the candidate. After "POPULATION_A"
        // has become "POPULATION", "POPULATION_B" becomes "POPULATI_1"; an empty name becomes
        // "_1".
        for (int n = 1; candidate.empty() || !used.insert(NameKey(candidate)).second; ++n) {
            const std::string suffix = "_" + std::to_string(n);
            candidate = MXCutCp949(cut, NAME_BYTES - suffix.size()) + suffix;
        }
        written[i] = candidate;
    }
    return written;
}

std::string MXFieldNameNote(const std::string& table, const std::string& name, const std::string& written)
{
    const std::string own = CMXEncoding::ToCp949(name);
    if (own == written)
        return std::string();
    const std::string as = CMXEncoding::FromCp949(written);
    // Length is tested first, so a name that is both too long and a duplicate is reported as too
    // long.
    if (own.size() > NAME_BYTES)
        return "테이블 " + table + "의 필드 " + name + ": 이름이 10바이트를 넘어 " + as + "(으)로 저장됩니다.";
    return "테이블 " + table + "의 필드 " + name + ": 이름이 다른 필드와 겹쳐 " + as + "(으)로 저장됩니다.";
}

std::string MXDbaseNumberText(std::string_view value, int nDecimals, bool& bRounded)
{
    bRounded = false;
    MXPlainNumber number;
    if (!MXParsePlainNumber(PlainDecimal(value), number))
        return std::string();
    const auto decimals = static_cast<std::size_t>(std::max(nDecimals, 0));
    if (number.fraction.size() > decimals) {
        bRounded = true;
        // The first dropped digit decides. At 5 decimals 9.999996 gives the digits 999999, which
        // carry to 1000000 and split into 10 and an empty fraction.
        const bool bUp = number.fraction[decimals] >= '5';
        std::string digits = number.integer + number.fraction.substr(0, decimals);
        if (bUp)
            AddOneAtEnd(digits);
        const std::string whole = digits.substr(0, digits.size() - decimals);
        std::string fraction = digits.substr(digits.size() - decimals);
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        const std::size_t first = whole.find_first_not_of('0');
        number.integer = first == std::string::npos ? std::string() : whole.substr(first);
        number.fraction = fraction;
        // A value such as -0.000001 rounds to zero at 5 decimals and must not keep its minus sign.
        if (number.integer.empty() && number.fraction.empty())
            number.bNegative = false;
    }
    return MXFormatPlainNumber(number, static_cast<int>(decimals));
}

bool MXConfirmValuesNotHeld(const std::string& path, const std::vector<std::string>& notes)
{
    if (notes.empty())
        return true;
    std::string text = path + "\n.dbf 파일에 그대로 담을 수 없는 값이나 필드 이름이 있습니다.\n";
    for (const std::string& note : notes)
        text += "- " + note + "\n";
    text += "계속 진행하시겠습니까?";
    return MXPromptKeeping(text, MXPromptButtons::OkCancel, MXPromptAnswer::Ok, MXPromptAnswer::Cancel, std::string(),
                           MXPromptIcon::Question) == MXPromptAnswer::Ok;
}

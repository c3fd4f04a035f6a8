/*
 * Resolves what a dBase file declares about its text encoding into one converter name, then moves
 * text between that encoding and UTF-8. FromDeclaration does the resolving and falls back to
 * CP949; the conversions only look at the resulting name. UTF-8 and pure ASCII text is copied,
 * CP949 goes through CMXEncoding, and any other name goes through iconv. The iconv descriptors are
 * cached per thread, because each carries conversion state that two threads must not share.
 */
#include "Database/MXDbaseCodePage.h"

#include "Platform/Encoding.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <map>
#include <memory>

namespace {

constexpr char kCp949[] = "CP949";
constexpr char kUtf8[] = "UTF-8";

// Language-driver bytes of dBase headers and the code pages they stand for. 0x57
// ("ANSI") is the system code page of the machine that wrote the file: CP949 here.
struct LanguageDriver
{
    int nId;
    const char* codePage;
};
// Keyed by the number after "LDID/", which is decimal there and hexadecimal here: "LDID/121" is
// 0x79 and gives CP949.
constexpr LanguageDriver kLanguageDrivers[] = {
    {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x08, "CP865"},  {0x09, "CP437"}, {0x0A, "CP850"},
    {0x0B, "CP437"},  {0x0D, "CP437"},  {0x0E, "CP850"},  {0x0F, "CP437"},  {0x10, "CP850"}, {0x11, "CP437"},
    {0x12, "CP850"},  {0x13, "CP932"},  {0x14, "CP850"},  {0x15, "CP437"},  {0x16, "CP850"}, {0x17, "CP865"},
    {0x18, "CP437"},  {0x19, "CP437"},  {0x1A, "CP850"},  {0x1B, "CP437"},  {0x1C, "CP863"}, {0x1D, "CP850"},
    {0x1F, "CP852"},  {0x22, "CP852"},  {0x23, "CP852"},  {0x24, "CP860"},  {0x25, "CP850"}, {0x26, "CP866"},
    {0x37, "CP850"},  {0x40, "CP852"},  {0x4D, "CP936"},  {0x4E, kCp949},   {0x4F, "CP950"}, {0x50, "CP874"},
    {0x57, kCp949},   {0x58, "CP1252"}, {0x59, "CP1252"}, {0x64, "CP852"},  {0x65, "CP866"}, {0x66, "CP865"},
    {0x67, "CP861"},  {0x6A, "CP737"},  {0x6B, "CP857"},  {0x78, "CP950"},  {0x79, kCp949},  {0x7A, "CP936"},
    {0x7B, "CP932"},  {0x7C, "CP874"},  {0x86, "CP737"},  {0x87, "CP852"},  {0x88, "CP857"}, {0xC8, "CP1250"},
    {0xC9, "CP1251"}, {0xCA, "CP1254"}, {0xCB, "CP1253"}, {0xCC, "CP1257"},
};

std::string Upper(std::string_view text)
{
    // The cast to unsigned char matters: toupper is undefined for the negative values that bytes
    // above 0x7F have where char is signed.
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's text, so it must not outlive that text. It drops the line
// break that may end a .cpg file.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text)
{
    // The empty check is needed because all_of is true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// One converter per direction and code page and thread: opening one is slow.
class CConverter
{
public:
    static iconv_t Get(const std::string& to, const std::string& from)
    {
        thread_local std::map<std::string, std::unique_ptr<CConverter>> converters;
        // The target comes first in the key, as in "UTF-8|CP1252". A descriptor that failed to
        // open is kept as well, so an unknown name costs one iconv_open per thread.
        std::unique_ptr<CConverter>& slot = converters[to + '|' + from];
        if (!slot)
            slot = std::make_unique<CConverter>(to, from);
        return slot->m_cd;
    }
    CConverter(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~CConverter()
    {
        if (m_cd != Invalid())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;
    // What iconv_open returns on failure; such a value must not reach iconv_close.
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    iconv_t m_cd;
};

bool IconvKnows(const std::string& name)
{
    // Probes the reading direction only, and leaves the opened descriptor in the cache for ToUtf8.
    return CConverter::Get(kUtf8, name) != CConverter::Invalid();
}

// Converts with iconv; a sequence that does not convert is skipped one byte at a time
// and stands as `replacement` in the result.
std::string Convert(iconv_t cd, std::string_view in, std::string_view replacement)
{
    std::string out;
    // Without a converter the bytes pass through unchanged.
    if (cd == CConverter::Invalid())
        return std::string(in);
    // The descriptor is shared by successive calls, so shift state left by an earlier text is
    // cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[1024];
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        // E2BIG only means the 1024-byte buffer is full: its content is already appended and the
        // loop goes on with the rest.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An invalid or cut sequence: one byte is dropped and marked.
            out.append(replacement);
            ++src;
            --left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A call without input makes a stateful encoding write its closing shift sequence, which would
    // otherwise be missing from the end.
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    return out;
}

} // namespace

CMXDbaseCodePage CMXDbaseCodePage::Of(DBFHandle hDBF)
{
    // A null handle and a file without a declaration both end up as the empty text, hence CP949.
    const char* declared = hDBF ? DBFGetCodePage(hDBF) : nullptr;
    return FromDeclaration(declared ? declared : "");
}

CMXDbaseCodePage CMXDbaseCodePage::FromDeclaration(std::string_view declared)
{
    CMXDbaseCodePage page;
    const std::string_view text = Trimmed(declared);
    if (text.empty())
        return page;
    const std::string upper = Upper(text);
    if (upper.rfind("LDID/", 0) == 0) {
        // atoi gives 0 for text that is not a number. The table has no 0, so the page stays at its
        // CP949 default, as for any number not listed.
        const int nId = std::atoi(upper.c_str() + 5);
        for (const LanguageDriver& driver : kLanguageDrivers)
            if (driver.nId == nId)
                page.m_strName = driver.codePage;
        return page;
    }
    std::string name;
    if (upper == "UTF-8" || upper == "UTF8" || upper == "65001")
        name = kUtf8;
    else if (upper == "949" || upper == "CP949" || upper == "MS949" || upper == "UHC" || upper == "EUC-KR" ||
             upper == "EUCKR" || upper == "KS_C_5601-1987" || upper == "ANSI")
        name = kCp949;
    else if (AllDigits(upper))
        name = "CP" + upper;
    else if (upper.rfind("8859", 0) == 0) {
        // "8859-1" and "8859_1" both become "ISO-8859-1": the separators after the first four
        // characters are cut and the rest is appended.
        std::string part = upper.substr(4);
        part.erase(0, part.find_first_not_of("-_") == std::string::npos ? part.size() : part.find_first_not_of("-_"));
        name = "ISO-8859-" + part;
    } else
        name = std::string(text);
    // CP949 and UTF-8 need no probe, since their conversions do not use iconv. Any other name must
    // open, or the declaration is kept as unknown and the name stays CP949.
    if (name == kCp949 || name == kUtf8 || IconvKnows(name))
        page.m_strName = name;
    else
        page.m_strUnknown = std::string(text);
    return page;
}

std::string CMXDbaseCodePage::ToUtf8(std::string_view bytes) const
{
    // Must come before the other branches: ASCII bytes are taken to mean the same in each code
    // page, which spares most field names a conversion.
    if (m_strName == kUtf8 || CMXEncoding::IsAscii(bytes))
        return std::string(bytes);
    if (m_strName == kCp949)
        return CMXEncoding::FromCp949(bytes);
    return Convert(CConverter::Get(kUtf8, m_strName), bytes, "\xEF\xBF\xBD");
}

std::string CMXDbaseCodePage::FromUtf8(std::string_view utf8) const
{
    if (m_strName == kUtf8 || CMXEncoding::IsAscii(utf8))
        return std::string(utf8);
    if (m_strName == kCp949)
        return CMXEncoding::ToCp949(utf8);
    return Convert(CConverter::Get(m_strName, kUtf8), utf8, "?");
}

std::string CMXDbaseCodePage::FirstUnwritable(std::string_view utf8) const
{
    if (m_strName == kUtf8 || CMXEncoding::IsAscii(utf8))
        return std::string();
    if (m_strName == kCp949)
        return CMXEncoding::FirstNotInCp949(utf8);
    // Every character that does not convert adds a '?' of its own.
    const std::string converted = FromUtf8(utf8);
    if (std::count(converted.begin(), converted.end(), '?') == std::count(utf8.begin(), utf8.end(), '?'))
        return std::string();
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = CMXEncoding::Utf8SequenceLength(utf8.substr(i));
        const std::string_view character = utf8.substr(i, n);
        if (character != "?" && FromUtf8(character) == "?")
            return std::string(character);
        i += n;
    }
    return std::string();
}

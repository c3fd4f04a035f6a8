#include "Platform/Encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <vector>

namespace CMXEncoding {
namespace {

// A byte from 0x80 up that does not convert from CP949 (a lone or broken byte, or a pair
// that would not convert back to itself) is kept as the private-use character
// U+EF80 + (byte - 0x80), and written back as that byte: names and texts survive a read
// and a save unchanged whatever their bytes.
constexpr unsigned kRawByteFirst = 0xEF80;
constexpr unsigned kRawByteLast = 0xEFFF;

} // namespace

// One converter per direction and thread; iconv_open is far too slow to call per string.
// Not local to this file: the code page decoder declared in the header holds one.
class CConverter
{
public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CConverter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the text; at an invalid or unmappable sequence, appends `replacement`
    // (an empty one: the stand-in of each byte skipped) and skips `skip(rest)` bytes.
    template <typename Skip> std::string Convert(std::string_view input, std::string_view replacement, Skip skip)
    {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            out.assign(input);
            return out;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(input.size() * 2 + 8);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof(buffer);
            const size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated sequence at the end): replace and go on. Without
            // a replacement each skipped byte is kept as its stand-in.
            const size_t n = skip(std::string_view(in, inLeft));
            if (replacement.empty())
                for (size_t k = 0; k < n; ++k)
                    CMXEncoding::AppendStandIn(out, static_cast<unsigned char>(in[k]));
            else
                out.append(replacement);
            in += n;
            inLeft -= n;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

namespace {

// A CP949 lead byte takes its trail byte with it when the pair is broken; a lone
// invalid byte is skipped alone.
size_t Cp949SequenceLength(std::string_view rest)
{
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead >= 0x81 && lead <= 0xFE && rest.size() >= 2 && static_cast<unsigned char>(rest[1]) >= 0x41)
        return 2;
    return 1;
}

// The characters the converters take one by one, looked up in tables filled once from
// iconv itself: CP949 is stateless, so a text made only of such characters converts to
// the concatenation of their conversions, without a call into iconv per string. From
// CP949 the tables take every text (what they do not hold keeps its bytes as stand-ins);
// to CP949 any other text (a sequence iconv refuses, a character outside the tables)
// goes through iconv, so every result stays what iconv gives.
class CTables
{
public:
    static const CTables& Get()
    {
        static const CTables tables;
        return tables;
    }

    // The character of a pair that converts to it and back to the same pair; 0 otherwise.
    char16_t RoundTripCode(unsigned lead, unsigned trail) const
    {
        if (lead < 0x81 || lead > 0xFE)
            return 0;
        const std::size_t pair = (lead - 0x81) * 256 + trail;
        return m_roundTrip[pair] ? m_decode[pair] : 0;
    }

    // Every byte kept: ASCII as it is, pairs that round-trip as their character, any
    // other byte as its private-use stand-in. False when the tables are not usable.
    bool FromCp949(std::string_view cp949, std::string& out) const
    {
        if (!m_bUsable)
            return false;
        out.clear();
        out.reserve(cp949.size() + cp949.size() / 2);
        for (std::size_t i = 0; i < cp949.size();) {
            const auto lead = static_cast<unsigned char>(cp949[i]);
            if (lead < 0x80) {
                out.push_back(static_cast<char>(lead));
                ++i;
                continue;
            }
            const char16_t code =
                i + 1 < cp949.size() ? RoundTripCode(lead, static_cast<unsigned char>(cp949[i + 1])) : 0;
            if (code != 0) {
                AppendUtf8(out, code);
                i += 2;
            } else {
                AppendUtf8(out, kRawByteFirst + (lead - 0x80));
                ++i;
            }
        }
        return true;
    }

    // Every byte ASCII or a pair that converts to a character and back to itself.
    bool RoundTrips(std::string_view cp949) const
    {
        if (!m_bUsable)
            return false;
        for (std::size_t i = 0; i < cp949.size();) {
            const auto lead = static_cast<unsigned char>(cp949[i]);
            if (lead < 0x80) {
                ++i;
                continue;
            }
            if (lead < 0x81 || lead > 0xFE || i + 1 >= cp949.size() ||
                !m_roundTrip[(lead - 0x81) * 256 + static_cast<unsigned char>(cp949[i + 1])])
                return false;
            i += 2;
        }
        return true;
    }

    bool ToCp949(std::string_view utf8, std::string& out) const
    {
        if (!m_bUsable)
            return false;
        out.clear();
        out.reserve(utf8.size());
        const auto continuation = [&utf8](std::size_t i) {
            return i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
        };
        for (std::size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                out.push_back(static_cast<char>(lead));
                ++i;
                continue;
            }
            unsigned code = 0;
            if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1)) {
                code = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
                i += 2;
            } else if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
                code = (lead & 0x0Fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
                       (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
                // Overlong forms and surrogates are left to iconv.
                if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                    return false;
                i += 3;
            } else {
                return false;
            }
            const std::uint16_t pair = m_encode[code];
            if (pair == 0)
                return false;
            out.push_back(static_cast<char>(pair >> 8));
            out.push_back(static_cast<char>(pair & 0xFF));
        }
        return true;
    }

private:
    CTables() : m_decode(126 * 256, 0), m_encode(0x10000, 0), m_roundTrip(126 * 256, false)
    {
        const iconv_t decoder = iconv_open("UTF-8", "CP949");
        const iconv_t encoder = iconv_open("CP949", "UTF-8");
        if (decoder != reinterpret_cast<iconv_t>(-1) && encoder != reinterpret_cast<iconv_t>(-1))
            m_bUsable = Fill(decoder, encoder);
        if (decoder != reinterpret_cast<iconv_t>(-1))
            iconv_close(decoder);
        if (encoder != reinterpret_cast<iconv_t>(-1))
            iconv_close(encoder);
    }

    static void AppendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | code >> 6));
        } else {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }

    // The whole input converted in one call, or nothing.
    static bool ConvertWhole(iconv_t cd, std::string_view input, std::string& output)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[16];
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return false;
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        output.assign(buffer, static_cast<size_t>(outPtr - buffer));
        return true;
    }

    bool Fill(iconv_t decoder, iconv_t encoder)
    {
        std::string output;
        // ASCII must pass through both ways unchanged, as the lookups copy it.
        for (int c = 0; c < 0x80; ++c) {
            const std::string one(1, static_cast<char>(c));
            if (!ConvertWhole(decoder, one, output) || output != one || !ConvertWhole(encoder, one, output) ||
                output != one)
                return false;
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                if (!ConvertWhole(decoder, std::string_view(pair, 2), output))
                    continue;
                std::string check;
                if (output.size() < 2 || output.size() > 3)
                    continue;
                const unsigned code = output.size() == 2 ? ((static_cast<unsigned char>(output[0]) & 0x1Fu) << 6 |
                                                            (static_cast<unsigned char>(output[1]) & 0x3Fu))
                                                         : ((static_cast<unsigned char>(output[0]) & 0x0Fu) << 12 |
                                                            (static_cast<unsigned char>(output[1]) & 0x3Fu) << 6 |
                                                            (static_cast<unsigned char>(output[2]) & 0x3Fu));
                AppendUtf8(check, code);
                if (code >= 0x80 && check == output)
                    m_decode[(lead - 0x81) * 256 + trail] = static_cast<char16_t>(code);
            }
        for (unsigned code = 0x80; code < 0x10000; ++code) {
            if (code >= 0xD800 && code <= 0xDFFF)
                continue;
            std::string utf8;
            AppendUtf8(utf8, code);
            if (ConvertWhole(encoder, utf8, output) && output.size() == 2 &&
                static_cast<unsigned char>(output[0]) >= 0x81)
                m_encode[code] = static_cast<std::uint16_t>(static_cast<unsigned char>(output[0]) << 8 |
                                                            static_cast<unsigned char>(output[1]));
        }
        for (std::size_t pair = 0; pair < m_decode.size(); ++pair)
            m_roundTrip[pair] =
                m_decode[pair] != 0 && m_encode[m_decode[pair]] == ((pair / 256 + 0x81) << 8 | pair % 256);
        // The stand-ins of raw bytes must be no character of the code page.
        for (unsigned code = kRawByteFirst; code <= kRawByteLast; ++code)
            if (m_encode[code] != 0)
                return false;
        return true;
    }

    bool m_bUsable = false;
    std::vector<char16_t> m_decode;
    std::vector<std::uint16_t> m_encode;
    std::vector<bool> m_roundTrip;
};

} // namespace

size_t Utf8SequenceLength(std::string_view rest)
{
    const auto lead = static_cast<unsigned char>(rest[0]);
    size_t n = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    if (n > rest.size())
        return rest.size();
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80)
            return i;
    return n;
}

void AppendStandIn(std::string& out, unsigned char byte)
{
    // U+EF80 + (byte - 0x80), as FromCp949 keeps a byte that does not convert; an ASCII
    // byte stands for itself.
    if (byte < 0x80) {
        out += static_cast<char>(byte);
        return;
    }
    const unsigned code = 0xEF00U + byte;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
}

std::string KeepInvalidUtf8(std::string_view text)
{
    if (IsAscii(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += text[i++];
            continue;
        }
        const std::size_t n = Utf8SequenceLength(text.substr(i));
        const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        bool bValid = lead >= 0xC2 && lead <= 0xF4 && n == expected;
        if (bValid && n >= 3) {
            // No overlong forms, no surrogate halves, nothing beyond U+10FFFF.
            const auto second = static_cast<unsigned char>(text[i + 1]);
            bValid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0) &&
                     !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (bValid) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            AppendStandIn(out, lead);
            ++i;
        }
    }
    return out;
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

namespace {

std::string ToCp949Characters(std::string_view utf8)
{
    std::string fast;
    if (CTables::Get().ToCp949(utf8, fast))
        return fast;
    thread_local CConverter converter("CP949", "UTF-8");
    return converter.Convert(utf8, "?", Utf8SequenceLength);
}

// The byte a private-use stand-in at the start of the text keeps, or -1.
int RawByteAt(std::string_view utf8, std::size_t i)
{
    // U+EF80..U+EFFF are EE BE 80..BF and EE BF 80..BF in UTF-8.
    if (i + 2 >= utf8.size() || static_cast<unsigned char>(utf8[i]) != 0xEE)
        return -1;
    const auto second = static_cast<unsigned char>(utf8[i + 1]);
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    if ((second != 0xBE && second != 0xBF) || (third & 0xC0) != 0x80)
        return -1;
    return 0x80 + ((second & 1) << 6) + (third & 0x3F);
}

} // namespace

std::string ToCp949(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = utf8.find('\xEE'); i != std::string_view::npos; i = utf8.find('\xEE', i + 1)) {
        const int byte = RawByteAt(utf8, i);
        if (byte < 0)
            continue;
        out += ToCp949Characters(utf8.substr(start, i - start));
        out.push_back(static_cast<char>(byte));
        start = i + 3;
        i += 2;
    }
    if (start == 0)
        return ToCp949Characters(utf8);
    out += ToCp949Characters(utf8.substr(start));
    return out;
}

std::string FromCp949(std::string_view cp949)
{
    if (IsAscii(cp949))
        return std::string(cp949);
    std::string converted;
    if (CTables::Get().FromCp949(cp949, converted))
        return converted;
    thread_local CConverter converter("UTF-8", "CP949");
    return converter.Convert(cp949, "\xEF\xBF\xBD", Cp949SequenceLength);
}

bool RoundTripsCp949(std::string_view cp949)
{
    return IsAscii(cp949) || CTables::Get().RoundTrips(cp949);
}

std::string FirstNotInCp949(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string();
    // Every character that does not convert adds a '?' of its own: as many as the text
    // has, and every one converted.
    const std::string converted = ToCp949(utf8);
    if (std::count(converted.begin(), converted.end(), '?') == std::count(utf8.begin(), utf8.end(), '?'))
        return std::string();
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8SequenceLength(utf8.substr(i));
        const std::string_view character = utf8.substr(i, n);
        if (static_cast<unsigned char>(character[0]) >= 0x80 && RawByteAt(utf8, i) < 0 &&
            ToCp949Characters(character) == "?")
            return std::string(character);
        i += n;
    }
    return std::string();
}

std::string CodePointName(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    const std::size_t n = Utf8SequenceLength(character);
    const std::size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char name[16];
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || n != expected) {
        std::snprintf(name, sizeof name, "0x%02X", lead);
        return name;
    }
    unsigned code = expected == 1 ? lead : lead & (0xFFU >> (expected + 1));
    for (std::size_t i = 1; i < n; ++i)
        code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3FU);
    std::snprintf(name, sizeof name, "U+%04X", code);
    return name;
}

std::size_t Cp949Length(std::string_view utf8)
{
    if (IsAscii(utf8))
        return utf8.size();
    return ToCp949(utf8).size();
}

} // namespace CMXEncoding

struct CMXCodePageDecoder::Converter
{
    explicit Converter(const std::string& name) : converter("UTF-8", name.c_str()) {}
    CMXEncoding::CConverter converter;
};

CMXCodePageDecoder::CMXCodePageDecoder(const std::string& iconvName)
    : m_pConverter(std::make_unique<Converter>(iconvName))
{}

CMXCodePageDecoder::~CMXCodePageDecoder() = default;

bool CMXCodePageDecoder::IsKnown() const
{
    return m_pConverter->converter.IsOpen();
}

std::string CMXCodePageDecoder::Decode(std::string_view text)
{
    if (CMXEncoding::IsAscii(text))
        return std::string(text);
    // A byte that does not convert is kept as its stand-in, so that it is written back.
    return m_pConverter->converter.Convert(text, std::string_view(), [](std::string_view) { return std::size_t(1); });
}

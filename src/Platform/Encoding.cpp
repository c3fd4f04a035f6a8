#include "Platform/Encoding.h"

#include <cerrno>
#include <iconv.h>

namespace CMXEncoding {
namespace {

// One converter per direction and thread; iconv_open is far too slow to call per string.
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

    // Converts the text; at an invalid or unmappable sequence, appends `replacement`
    // and skips `skip(rest)` bytes of input.
    template <typename Skip>
    std::string Convert(std::string_view input, std::string_view replacement, Skip skip)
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
            // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
            out.append(replacement);
            const size_t n = skip(std::string_view(in, inLeft));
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

// Length of the UTF-8 sequence that starts the text (1 when the lead byte is invalid).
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

// A CP949 lead byte takes its trail byte with it when the pair is broken; a lone
// invalid byte is skipped alone.
size_t Cp949SequenceLength(std::string_view rest)
{
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead >= 0x81 && lead <= 0xFE && rest.size() >= 2 && static_cast<unsigned char>(rest[1]) >= 0x41)
        return 2;
    return 1;
}

} // namespace

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string ToCp949(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local CConverter converter("CP949", "UTF-8");
    return converter.Convert(utf8, "?", Utf8SequenceLength);
}

std::string FromCp949(std::string_view cp949)
{
    if (IsAscii(cp949))
        return std::string(cp949);
    thread_local CConverter converter("UTF-8", "CP949");
    return converter.Convert(cp949, "\xEF\xBF\xBD", Cp949SequenceLength);
}

std::size_t Cp949Length(std::string_view utf8)
{
    if (IsAscii(utf8))
        return utf8.size();
    return ToCp949(utf8).size();
}

} // namespace CMXEncoding

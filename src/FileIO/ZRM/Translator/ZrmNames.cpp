/*
 * Measures names and texts in CP949 bytes while they are still UTF-8, so a cut fits its file field
 * without splitting a character.
 */
#include "FileIO/ZRM/Translator/ZrmNames.h"

#include "Platform/Encoding.h"

namespace {

// Bytes of the UTF-8 character that starts the text (1 for a stray byte).
std::size_t Utf8CharLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t n = 1;
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    return n < text.size() ? n : text.size();
}

} // namespace

std::string ZrmUpperName(std::string_view utf8)
{
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so the a to z test cannot touch
    // them.
    std::string name(utf8);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::string ZrmCutText(std::string_view utf8, std::size_t maxBytes)
{
    // ASCII takes one byte per character in both encodings, so the limit can be applied directly.
    if (CMXEncoding::IsAscii(utf8))
        return std::string(utf8.substr(0, maxBytes));
    if (CMXEncoding::Cp949Length(utf8) <= maxBytes)
        return std::string(utf8);
    std::size_t bytes = 0;
    std::size_t end = 0;
    while (end < utf8.size()) {
        const std::size_t length = Utf8CharLength(utf8.substr(end));
        const std::size_t cp949 = CMXEncoding::Cp949Length(utf8.substr(end, length));
        // Ten Hangul syllables take 20 CP949 bytes; with a limit of 19 the tenth is refused and
        // nine stay, 18 bytes.
        if (bytes + cp949 > maxBytes)
            break;
        bytes += cp949;
        end += length;
    }
    return std::string(utf8.substr(0, end));
}

std::size_t ZrmCp949CutLength(std::string_view cp949, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < cp949.size()) {
        // A lead byte that ends the input has no partner and counts as one byte.
        const bool doubleByte = static_cast<unsigned char>(cp949[end]) >= 0x81 && end + 1 < cp949.size();
        const std::size_t length = doubleByte ? 2 : 1;
        if (end + length > maxBytes)
            break;
        end += length;
    }
    return end;
}

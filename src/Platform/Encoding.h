#pragma once
// Text inside the program is UTF-8; files of the system code page (seed files, ZRM
// text and attribute files, table files) hold CP949. These convert at the file
// boundary. Invalid input never fails a conversion:
//  - ToCp949: a character that CP949 cannot hold, or a byte that is not valid
//    UTF-8, becomes '?'.
//  - FromCp949: a byte sequence that is not valid CP949 becomes U+FFFD.
// Text made only of ASCII is returned unchanged by both without conversion.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace CMXEncoding {

std::string ToCp949(std::string_view utf8);
std::string FromCp949(std::string_view cp949);
// Number of bytes the text takes in CP949 (file layouts count CP949 bytes).
std::size_t Cp949Length(std::string_view utf8);
bool IsAscii(std::string_view text);
// True when FromCp949 and then ToCp949 give the bytes back unchanged: every byte is
// ASCII or one of a pair that stands for a character CP949 maps back to that pair.
bool RoundTripsCp949(std::string_view cp949);

} // namespace CMXEncoding

// Decodes the text of a code page that iconv knows by name (CP1252, CP936, ...) into
// UTF-8; a byte that does not convert becomes U+FFFD. A name iconv does not know leaves
// IsKnown false, and Decode then gives the bytes back as they are.
class CMXCodePageDecoder
{
public:
    explicit CMXCodePageDecoder(const std::string& iconvName);
    ~CMXCodePageDecoder();
    CMXCodePageDecoder(const CMXCodePageDecoder&) = delete;
    CMXCodePageDecoder& operator=(const CMXCodePageDecoder&) = delete;

    bool IsKnown() const;
    std::string Decode(std::string_view text);

private:
    struct Converter;
    std::unique_ptr<Converter> m_pConverter;
};

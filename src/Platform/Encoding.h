#pragma once
// Text inside the program is UTF-8; files of the system code page (seed files, ZRM
// text and attribute files, table files) hold CP949. These convert at the file
// boundary. Invalid input never fails a conversion, and no byte of a file is lost:
//  - FromCp949: a byte from 0x80 up that does not convert (a lone byte, a lead byte
//    without its trail, a pair that would not convert back to itself) becomes the
//    private-use character U+EF80 + (byte - 0x80).
//  - ToCp949: those private-use characters become their bytes again; a character that
//    CP949 cannot hold, or a byte that is not valid UTF-8, becomes '?'.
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
// Bytes of the UTF-8 character that starts the (non-empty) text: 1 for a byte that
// cannot start one, fewer than its lead byte says where the sequence breaks off.
std::size_t Utf8SequenceLength(std::string_view rest);
// The text with every byte that is not part of a valid UTF-8 sequence (a text of another
// code page read as UTF-8) kept as its private-use stand-in, as FromCp949 keeps one.
std::string KeepInvalidUtf8(std::string_view text);
// Appends the private-use stand-in of a byte from 0x80 up (an ASCII byte as itself).
void AppendStandIn(std::string& out, unsigned char byte);
// The first character of the text that CP949 cannot hold (one ToCp949 writes as '?'),
// as its UTF-8 bytes; empty when it holds every one. A byte's private-use stand-in is
// held (it is that byte again).
std::string FirstNotInCp949(std::string_view utf8);
// "U+1F600" of the UTF-8 character at the start of the (non-empty) text; a byte that
// starts no character is named "0xNN".
std::string CodePointName(std::string_view character);
// True when every byte is ASCII or one of a pair that stands for a character CP949 maps
// back to that pair: FromCp949 then gives text without private-use stand-ins.
bool RoundTripsCp949(std::string_view cp949);

} // namespace CMXEncoding

// Decodes the text of a code page that iconv knows by name (CP1252, CP936, ...) into
// UTF-8; a byte that does not convert becomes its private-use stand-in (as in FromCp949). A name iconv does not know
// leaves IsKnown false, and Decode then gives the bytes back as they are.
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

#pragma once
// Text inside the program is UTF-8; files of the system code page (seed files, ZRM
// text and attribute files, table files) hold CP949. These convert at the file
// boundary. Invalid input never fails a conversion:
//  - ToCp949: a character that CP949 cannot hold, or a byte that is not valid
//    UTF-8, becomes '?'.
//  - FromCp949: a byte sequence that is not valid CP949 becomes U+FFFD.
// Text made only of ASCII is returned unchanged by both without conversion.
#include <cstddef>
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
// True when FromCp949 and then ToCp949 give the bytes back unchanged: every byte is
// ASCII or one of a pair that stands for a character CP949 maps back to that pair.
bool RoundTripsCp949(std::string_view cp949);

} // namespace CMXEncoding

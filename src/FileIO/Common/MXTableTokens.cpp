/*
 * Reads a whole table file into memory, cuts it into raw byte tokens and converts each to UTF-8 as
 * it is appended to the caller's list.
 */
#include "FileIO/Common/MXTableTokens.h"

#include "Platform/Encoding.h"

#include <fstream>
#include <iterator>

bool MXReadTableTokens(const std::string& path, std::vector<std::string>& tokens)
{
    // Binary mode keeps the CR of a CR LF on every platform.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    std::size_t start = 0;
    while (start < text.size()) {
        // Cutting before decoding splits no character: the second byte of a CP949 pair is never
        // ';' or LF.
        const std::size_t end = text.find_first_of(";\n", start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            tokens.push_back(CMXEncoding::FromCp949(std::string_view(text).substr(start, stop - start)));
        // After the last token this lies past the end of the text, which ends the loop.
        start = stop + 1;
    }
    return true;
}

std::string MXWithoutTrailingCr(const std::string& text)
{
    return !text.empty() && text.back() == '\r' ? text.substr(0, text.size() - 1) : text;
}

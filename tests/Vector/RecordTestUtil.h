#pragma once
// Helpers shared by the record tests: hex dumps and whole-record bytes.
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXRecordWriter.h"

#include <cctype>
#include <cstdio>
#include <string>

inline std::string Hex(const std::string& bytes)
{
    std::string out;
    char digits[3];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", c);
        out += digits;
    }
    return out;
}

// Expected hex written with spaces between fields for readability.
inline std::string Packed(const std::string& spaced)
{
    std::string out;
    for (char c : spaced)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

inline std::string RecordBytes(const CMXEntity& entity)
{
    CMXRecordWriter writer;
    entity.Write(writer);
    return writer.Bytes();
}

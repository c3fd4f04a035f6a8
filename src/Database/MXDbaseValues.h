#pragma once
// Values written into a dBase record as its field holds them.
#include <shapefil.h>

#include <cstdio>
#include <string>

// A whole number right-aligned in the field, as the library writes one that fits 32 bits
// (which it cannot do for a wider one); false when its digits do not fit the field.
inline bool MXDbfWriteWholeNumber(DBFHandle hDBF, int nRecord, int nField, long long value)
{
    int width = 0;
    DBFGetFieldInfo(hDBF, nField, nullptr, &width, nullptr);
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%lld", value);
    if (length <= 0 || length > width)
        return false;
    std::string field(static_cast<std::size_t>(width - length), ' ');
    field += digits;
    return DBFWriteAttributeDirectly(hDBF, nRecord, nField, field.data()) != 0;
}

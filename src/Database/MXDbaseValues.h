#pragma once
// Values written into a dBase record as its field holds them.
#include <shapefil.h>

#include <string>
#include <string_view>

// A whole number (an optional '-' and its digits, as MXFormatPlainNumber gives them)
// right-aligned in the field from its own digits, however many: no machine integer
// stands between the value and the file, so nothing is clamped. False when its digits
// do not fit the field.
inline bool MXDbfWriteWholeNumber(DBFHandle hDBF, int nRecord, int nField, std::string_view digits)
{
    int width = 0;
    DBFGetFieldInfo(hDBF, nField, nullptr, &width, nullptr);
    if (digits.empty() || digits.size() > static_cast<std::size_t>(width))
        return false;
    std::string field(static_cast<std::size_t>(width) - digits.size(), ' ');
    field += digits;
    return DBFWriteAttributeDirectly(hDBF, nRecord, nField, field.data()) != 0;
}

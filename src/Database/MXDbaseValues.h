#pragma once
// Values written into a dBase record as its field holds them.
#include <shapefil.h>

#include <string>
#include <string_view>

// A number text ("-12", "3.50": an optional '-', its digits and the decimals the field
// keeps, as MXFormatPlainNumber gives them) right-aligned in the field from its own
// digits, however many: no machine number stands between the value and the file, so
// nothing is clamped or rounded. False when the text does not fit the field.
inline bool MXDbfWriteNumberText(DBFHandle hDBF, int nRecord, int nField, std::string_view text)
{
    int width = 0;
    DBFGetFieldInfo(hDBF, nField, nullptr, &width, nullptr);
    if (text.empty() || text.size() > static_cast<std::size_t>(width))
        return false;
    std::string field(static_cast<std::size_t>(width) - text.size(), ' ');
    field += text;
    return DBFWriteAttributeDirectly(hDBF, nRecord, nField, field.data()) != 0;
}

#pragma once
// Name comparison of the layer and symbol lists.
#include <cstddef>
#include <string_view>

// Equal when the texts differ at most in the case of single-byte letters A-Z; the bytes
// of Korean characters compare as they are.
inline bool MXSameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

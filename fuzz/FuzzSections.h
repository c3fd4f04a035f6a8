#pragma once
// An input that holds several files, each after its length (32 bits, little-endian),
// for readers that take a set of files (a shapefile set, an image and its world file).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The input's first `count` parts; a length beyond what is left takes the rest, a
// missing part is empty.
inline std::vector<std::string> FuzzSections(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        for (int b = 0; b < 4 && at < size; ++b)
            length |= std::uint32_t(data[at++]) << (8 * b);
        const std::size_t taken = std::min<std::size_t>(length, size - at);
        parts.emplace_back(reinterpret_cast<const char*>(data + at), taken);
        at += taken;
    }
    return parts;
}

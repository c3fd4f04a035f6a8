// The standard-code converter's inputs: the bytes up to the first zero as a code table
// file, the rest as a DXF drawing and as a ZRM text whose layers the table renames.
// No name holds a line end or takes more than the 255 bytes of the file; without pairs
// a drawing that is taken comes out byte for byte as it went in.
#include "FuzzFile.h"
#include "Platform/Encoding.h"
#include "conversion/MXCodeConvert.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile table("codes.tbl");
    const CFuzzParts parts(data, size);
    if (!table.Write(parts.first, parts.firstSize))
        return 0;
    MXCodePairArray pairs;
    MXReadCodeTable(table.Path(), pairs);
    for (const MXCodePair& pair : pairs)
        if (pair.strSearch.find('\n') != std::string::npos || pair.strNew.find('\n') != std::string::npos ||
            CMXEncoding::Cp949Length(pair.strSearch) > 255 || CMXEncoding::Cp949Length(pair.strNew) > 255)
            __builtin_trap();
    if (pairs.size() > 200)
        pairs.resize(200);
    for (const MXCodePair& pair : pairs)
        MXApplyCodePairs(pair.strSearch, pairs);

    const std::string drawing(reinterpret_cast<const char*>(parts.second), parts.secondSize);
    std::string output;
    MXRecodeDxfLayers(drawing, pairs, output);
    MXRecodeZrmText(drawing, pairs);
    if (MXRecodeDxfLayers(drawing, {}, output) && output != drawing)
        __builtin_trap();
    if (MXRecodeZrmText(drawing, {}) != drawing)
        __builtin_trap();
    return 0;
}

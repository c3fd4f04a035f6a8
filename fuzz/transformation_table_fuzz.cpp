// The DB Transformation's table file: any bytes as the file, and the same bytes after
// the header line, so that the tokens are reached. A table read has at least one column,
// each of a known type; a refused file appends nothing and names a line of the file.
#include "FrameworkData/MXFWDTransform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool KnownType(int nType)
{
    for (const int code : {MX_FWD_TRANS_INTEGER, MX_FWD_TRANS_DOUBLE, MX_FWD_TRANS_STRING, MX_FWD_TRANS_POINT,
                           MX_FWD_TRANS_POLYLINE, MX_FWD_TRANS_POLYGON, MX_FWD_TRANS_HPOLYGON})
        if (nType == code)
            return true;
    return false;
}

void Check(const std::string& bytes)
{
    // An earlier load's table stays in front of what is appended.
    std::vector<CMXFWDTransTable> tables(1);
    MXFWDTransTableError error;
    if (!MXFWDParseTransTable(bytes, tables, &error)) {
        const long nLines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
        if (tables.size() != 1 || error.reason.empty() || error.nLine < 1 || error.nLine > nLines)
            __builtin_trap();
        return;
    }
    for (std::size_t t = 1; t < tables.size(); ++t) {
        if (tables[t].m_strName.empty() || tables[t].m_ColumnList.empty())
            __builtin_trap();
        for (const MXFWDTransColumn& column : tables[t].m_ColumnList)
            if (column.name.empty() || !KnownType(column.nType))
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    Check(std::string(MX_FWD_TRANS_TABLE_HEADER) + "\n" + bytes);
    return 0;
}

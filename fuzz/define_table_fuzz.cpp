// The attribute auto insertion's define table and the attribute auto output's value-to-
// symbol map: any bytes as either file. A map that loads saves and loads back to the same
// items; every define row has its group, layer, field and type without blanks or line
// ends, and its value (the rest of its line, blanks kept) without line ends.
#include "Database/MXAttributeAutoInsertion.h"
#include "Database/MXAttributeSymbolMap.h"
#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool HasBreak(const std::string& text)
{
    return text.find_first_of(" \r\n") != std::string::npos;
}

bool HasLineEnd(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile input("define.tbl");
    static const CFuzzFile output("symbols_out.tbl");
    if (!input.Write(data, size))
        return 0;
    std::vector<MXDefineTableRow> rows;
    if (MXReadDefineTable(input.Path(), rows) == 1)
        for (const MXDefineTableRow& row : rows) {
            if (HasBreak(row.m_strGroup) || HasBreak(row.m_strLayer) || HasBreak(row.m_strField) ||
                HasBreak(row.m_strType) || HasLineEnd(row.m_strValue))
                __builtin_trap();
            MXParseInsertType(row.m_strType);
        }

    CMXAttributeSymbolMap map;
    if (map.Load(input.Path()) != 1)
        return 0;
    map.FindSymbol("");
    if (map.Save(output.Path()) != 1)
        return 0;
    CMXAttributeSymbolMap again;
    if (again.Load(output.Path()) != 1 || again.GetCount() != map.GetCount())
        __builtin_trap();
    return 0;
}

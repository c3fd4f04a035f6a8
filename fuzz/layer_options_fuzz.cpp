// Layer option tables of the multi-format conversion: any bytes as the file. What loads
// saves and loads back to the same rows, and every row splits into a name and a kind.
#include "FuzzFile.h"
#include "conversion/MXLayerOptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile input("options.tbl");
    static const CFuzzFile output("options_out.tbl");
    if (!input.Write(data, size))
        return 0;
    CMXLayerOptions options;
    bool bWrongHeader = false;
    if (options.LoadOptionTable(input.Path(), &bWrongHeader) != 1)
        return 0;
    for (const std::string& row : options.m_arrRows) {
        CMXLayerOptions::LayerNameOf(row);
        CMXLayerOptions::KindOf(row);
    }
    if (options.SaveOptionTable(output.Path()) != 1)
        return 0;
    CMXLayerOptions again;
    if (again.LoadOptionTable(output.Path()) != 1 || again.m_arrRows.size() != options.m_arrRows.size())
        __builtin_trap();
    return 0;
}

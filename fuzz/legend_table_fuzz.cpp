// Legend table files: any bytes as the file. What loads must save and load back to the
// same number of classes, and the indexed lookup must agree with the walk over the
// classes at every bound.
#include "FuzzFile.h"
#include "ImageEngine/MXLegendTable.h"
#include "Platform/Prompt.h"

#include <cstddef>
#include <cstdint>

namespace {

int FirstMatch(const CMXLegendTable& table, double value)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetMin(i) <= value && value < table.GetMax(i))
            return i;
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    static const CFuzzFile input("legend.tbl");
    static const CFuzzFile output("legend_out.tbl");
    prompts.Clear();
    if (!input.Write(data, size))
        return 0;
    CMXLegendTable table;
    const int loaded = table.Load(input.Path());
    for (int i = 0; i < table.GetCount() && i < 1000; ++i)
        for (double value : {table.GetMin(i), table.GetMax(i)})
            if (table.FindIndex(value) != FirstMatch(table, value))
                __builtin_trap();
    if (loaded != 1)
        return 0;
    if (table.Save(output.Path()) != 1)
        return 0;
    CMXLegendTable again;
    if (again.Load(output.Path()) != 1 || again.GetCount() != table.GetCount())
        __builtin_trap();
    return 0;
}

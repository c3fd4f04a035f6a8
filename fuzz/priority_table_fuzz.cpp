// Layer priority table files: any bytes as the file; every name read must be one
// line of the file.
#include "FuzzFile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPriorityTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    static const CFuzzFile table("priority.tbl");
    prompts.Clear();
    if (!table.Write(data, size))
        return 0;
    if (const auto names = MXReadPriorityTable(table.Path()))
        for (const std::string& name : *names)
            if (name.find('\n') != std::string::npos)
                __builtin_trap();
    return 0;
}

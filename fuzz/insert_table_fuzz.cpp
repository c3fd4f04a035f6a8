// The framework database's Insert Table: any bytes as the table. The count of entries
// matches what was appended, and a text that is no table appends nothing.
#include "FrameworkData/MXFWDInsertFeatures.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<CMXFWDInsertTableEntry> entries;
    const int nRead = MXFWDParseInsertTable(std::string_view(reinterpret_cast<const char*>(data), size), entries);
    if (nRead >= 0 ? static_cast<std::size_t>(nRead) != entries.size() : !entries.empty())
        __builtin_trap();
    return 0;
}

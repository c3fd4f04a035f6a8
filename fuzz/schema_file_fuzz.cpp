// Feeds any bytes to the schema file reader as a .sch file. What is read is written
// and read again twice: the second and third readings must hold the same tables.
#include "Database/MXSchema.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempPath(const char* name)
{
    return "/tmp/kartovia_schema_fuzz_" + std::to_string(getpid()) + "_" + name;
}

std::string Describe(const CMXSchema& schema)
{
    std::string text;
    for (std::int32_t i = 0; i < schema.GetTableCount(); ++i) {
        const CMXSchemaTable& table = *schema.GetTable(i);
        text += table.GetName() + '\n';
        for (std::int16_t f = 0; f < table.GetFieldCount(); ++f)
            text += table.GetFieldName(f) + '\t' + table.GetFieldType(f) + '\n';
    }
    return text;
}

void Again(const CMXSchema& from, CMXSchema& to, const std::string& path)
{
    if (!from.WriteFile(path) || !to.ReadFile(path))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = TempPath("in.sch");
    std::FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;

    CMXSchema first, second, third;
    if (first.ReadFile(input)) {
        const std::string path = TempPath("out.sch");
        Again(first, second, path);
        Again(second, third, path);
        if (Describe(second) != Describe(third))
            std::abort();
        std::remove(path.c_str());
    }
    std::remove(input.c_str());
    return 0;
}

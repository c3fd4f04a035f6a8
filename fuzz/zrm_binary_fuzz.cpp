// Feeds any bytes to the binary ZRM readers, as a .zrb and as a .zrn. Whatever
// reads back whole must also write and read back whole.
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "Platform/Prompt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The process id keeps fuzzer processes running side by side off each other's files; within one
// process a name is reused for every input.
std::string TempPath(const char* name)
{
    return "/tmp/kartovia_zrm_fuzz_" + std::to_string(getpid()) + "_" + name;
}

// The first step that fails skips the rest and gives the result; the stream is closed either way,
// and that close's own result is ignored.
template <typename File> ZrmResult Read(File& file, const std::string& path)
{
    file.SetMode(ZRM_MODE_READ);
    ZrmResult result = file.Open(path);
    if (result == ZrmResult::Done)
        result = file.ReadHeader();
    if (result == ZrmResult::Done)
        result = file.ReadAll();
    file.CloseStream();
    return result;
}

template <typename File> void ReadWriteRead(const std::string& input)
{
    File file;
    if (Read(file, input) != ZrmResult::Done)
        return;
    const std::string output = TempPath("out");
    file.SetMode(ZRM_MODE_WRITE);
    ZrmResult result = file.Open(output);
    if (result == ZrmResult::Done)
        result = file.WriteHeader(false);
    if (result == ZrmResult::Done)
        result = file.WriteAll();
    // The close comes before the re-read below, and here its failure counts as a failed write.
    if (result == ZrmResult::Done)
        result = file.CloseStream();
    File again;
    // Only the result codes are checked; the records of the two reads are not compared.
    if (result != ZrmResult::Done || Read(again, output) != ZrmResult::Done)
        std::abort();
    std::remove(output.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMXScriptedPrompts prompts;
    prompts.Clear();
    const std::string input = TempPath("in");
    std::FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr)
        return 0;
    // Empty input passes too: fwrite returns 0, which equals size, so both readers get an empty
    // file.
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (written) {
        ReadWriteRead<CZrmSpatialFile>(input);
        ReadWriteRead<CZrmAttributeFile>(input);
    }
    std::remove(input.c_str());
    return 0;
}

// The data-set part of a seed file read into a data set that already holds a layer. A
// read that fails must leave the data set as it was and the reader where it began; one
// that succeeds must write a file that reads back and writes the same bytes again.
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstddef>
#include <cstdint>

namespace {

std::string Written(CMXVectorEngine& engine)
{
    CMXRecordWriter writer;
    if (engine.WriteSeed(writer, MX_SEED_VERSION_CURRENT) != MX_RESULT_SUCCESS)
        __builtin_trap();
    return writer.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CMXVectorEngine engine;
    engine.EnsureDefaultLayer();
    const std::string before = Written(engine);

    CMXRecordReader reader;
    reader.AttachBuffer(data, size);
    if (engine.ReadSeed(reader) != MX_RESULT_SUCCESS) {
        if (reader.GetOffset() != 0 || Written(engine) != before)
            __builtin_trap();
        return 0;
    }

    const std::string first = Written(engine);
    CMXVectorEngine back;
    CMXRecordReader again;
    again.AttachBuffer(first.data(), first.size());
    if (back.ReadSeed(again) != MX_RESULT_SUCCESS)
        __builtin_trap();
    const std::string second = Written(back);
    CMXVectorEngine third;
    CMXRecordReader once_more;
    once_more.AttachBuffer(second.data(), second.size());
    if (third.ReadSeed(once_more) != MX_RESULT_SUCCESS || Written(third) != second)
        __builtin_trap();
    return 0;
}

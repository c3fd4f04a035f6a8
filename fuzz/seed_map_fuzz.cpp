// A whole seed file from a path, as the program opens a map: the data-set part, the
// reference section and the trailer (references are skipped, since a fuzzed name may
// name any file). The same bytes are also read as a seed whose layers and styles a new
// data set takes, and opened by extension as a ZRD map.
#include "FuzzFile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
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
    static CMXScriptedPrompts prompts;
    static const CFuzzFile seed("map.kvs");
    static const CFuzzFile zrd("map.zrd");
    prompts.Clear();
    if (!seed.Write(data, size) || !zrd.Write(data, size))
        return 0;

    {
        CMXMapFileSet set;
        const int result = set.OpenSeedWithReferences(seed.Path(), nullptr, true);
        // A file that does not open leaves the set empty; one that does is its only map.
        if (set.GetCount() != (result == MX_RESULT_SUCCESS ? 1 : 0))
            __builtin_trap();
        if (result == MX_RESULT_SUCCESS)
            Written(*set.GetAt(0));
    }

    CMXVectorEngine engine;
    engine.EnsureDefaultLayer();
    const std::string before = Written(engine);
    if (engine.LoadSeedFile(seed.Path()) != MX_RESULT_SUCCESS && Written(engine) != before)
        __builtin_trap();

    CMXMapFileSet zrdSet;
    zrdSet.OpenFile(zrd.Path(), nullptr, true);
    return 0;
}

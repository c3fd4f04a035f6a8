// The ZRM bridge reading a map into a data set with a ZRA attribute engine. An even
// first byte makes the rest a text map: the bytes before the next zero byte are the
// .zrm, those after it the .zra. An odd one makes it a binary map: a 32-bit
// little-endian length, that many bytes of .zrb and the rest as the .zrn. A read that
// fails must leave the data set as it was.
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FuzzFile.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

template <typename Read> void ReadInto(Read read)
{
    CMXVectorEngine dataSet;
    dataSet.EnsureDefaultLayer();
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = &engine;
    const int entities = dataSet.GetEntityCount();
    if (!read(bridge) && dataSet.GetEntityCount() != entities)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    static const CFuzzFile zrm("bridge.zrm");
    static const CFuzzFile zra("bridge.zra");
    static const CFuzzFile zrb("bridge.zrb");
    static const CFuzzFile zrn("bridge.zrn");
    prompts.Clear();
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        const CFuzzParts parts(data + 1, size - 1);
        if (zrm.Write(parts.first, parts.firstSize) && zra.Write(parts.second, parts.secondSize))
            ReadInto([](CMXImportExportZRM& bridge) { return bridge.ReadZrm(zrm.Path()); });
        return 0;
    }
    if (size < 5)
        return 0;
    const std::uint32_t length = static_cast<std::uint32_t>(data[1]) | static_cast<std::uint32_t>(data[2]) << 8 |
                                 static_cast<std::uint32_t>(data[3]) << 16 | static_cast<std::uint32_t>(data[4]) << 24;
    const std::size_t zrbSize = std::min<std::size_t>(length, size - 5);
    if (zrb.Write(data + 5, zrbSize) && zrn.Write(data + 5 + zrbSize, size - 5 - zrbSize))
        ReadInto([](CMXImportExportZRM& bridge) { return bridge.ReadZrb(zrb.Path()); });
    return 0;
}

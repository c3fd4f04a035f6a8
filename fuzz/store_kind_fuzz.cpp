// The kind of an attribute store told by its content (SQLite or Access/Jet): any
// bytes as the store file. The answer must follow the signatures alone.
#include "Database/MXOdbcStore.h"
#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile store("store.mdb");
    if (!store.Write(data, size))
        return 0;
    const MXStoreFormat format = CMXOdbcStore::DetectFormat(store.Path());
    const bool sqlite = size >= 16 && std::memcmp(data, "SQLite format 3", 16) == 0;
    if ((format == MXStoreFormat::Sqlite) != sqlite || format == MXStoreFormat::Missing)
        __builtin_trap();
    return 0;
}

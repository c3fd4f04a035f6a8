// dBase files as the attribute store of a shapefile (storage kind 2): any bytes as the
// .dbf; the catalogue and the first records are read through the store.
#include "Database/MXDbaseStore.h"
#include "FuzzFile.h"
#include "Platform/Prompt.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    static const CFuzzFile dbf("table.dbf");
    prompts.Clear();
    if (!dbf.Write(data, size))
        return 0;
    const CMXDbaseStore store(dbf.Path());
    store.GetTableNames();
    const std::int16_t fields = store.GetFieldCount();
    if (const auto names = store.GetFieldNames()) {
        for (std::int16_t i = 0; i < fields && static_cast<std::size_t>(i) < names->size(); ++i) {
            store.GetFieldType((*names)[static_cast<std::size_t>(i)]);
            store.GetFieldTypeAt((*names)[static_cast<std::size_t>(i)], i);
        }
    }
    const int records = store.GetRecordCount();
    for (int id = -1; id < 4 && id <= records; ++id) {
        store.GetRecordValues(id);
        std::int16_t found = 0;
        store.GetValueByIndex(found, id, 0);
        store.GetValueByIndex(found, id, fields);
    }
    return 0;
}

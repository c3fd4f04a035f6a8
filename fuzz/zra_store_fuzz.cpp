// The ZRA store opened as an attribute engine: the bytes as a text map's .zra (kind 1)
// and as a binary map's .zrn record file (kind 4). An empty .zrm lies beside them, as the
// map a store belongs to: without it the text reader reads no block, and so no record.
// Every table, field and record the engine reports is then read through it.
#include "Database/MXDBEngine.h"
#include "FuzzFile.h"
#include "Platform/Prompt.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadEverything(CMXDBEngine& engine)
{
    const std::unique_ptr<MXStringArray> tables = engine.GetTableNames();
    if (!tables)
        return;
    for (const std::string& table : *tables) {
        const std::unique_ptr<MXStringArray> fields = engine.GetFieldNames(table);
        const auto fieldCount = static_cast<std::int16_t>(engine.GetFieldCount(table));
        if (fields)
            for (const std::string& field : *fields)
                engine.GetFieldType(table, field);
        engine.GetRecordCount(table);
        // The first records by their keys, and a key that is not there.
        std::vector<int> keys = {-1};
        if (const CZrmAttributeTable* zra = engine.m_zraFile.FindTable(table))
            for (std::int32_t i = 0; i < zra->GetRecordCount() && i < 4; ++i)
                keys.push_back(zra->GetRecord(i)->m_nKey);
        for (int id : keys) {
            engine.GetRecordValues(table, id, fieldCount);
            std::int16_t found = 0;
            engine.GetValueByIndex(found, table, id, 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    static const CFuzzFile zra("store.zra");
    static const CFuzzFile zrn("store.zrn");
    static const CFuzzFile zrm("store.zrm");
    static const bool bMapWritten = zrm.Write(nullptr, 0);
    prompts.Clear();
    if (!bMapWritten)
        return 0;
    if (!zra.Write(data, size) || !zrn.Write(data, size))
        return 0;
    const struct
    {
        int kind;
        const CFuzzFile& file;
    } stores[] = {{MX_DBKIND_ZRA, zra}, {MX_DBKIND_ZRN, zrn}};
    for (const auto& store : stores) {
        CMXDBEngine engine;
        engine.m_nKind = store.kind;
        if (engine.Open(store.file.Path(), MX_DRIVER_ZRA, false))
            ReadEverything(engine);
        engine.Close();
    }
    return 0;
}

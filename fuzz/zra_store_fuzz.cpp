// The ZRA store opened as an attribute engine: the bytes as a text map's .zra (kind 1),
// opened beside an empty .zrm, the map a store belongs to (without it the text reader
// reads no block, and so no record); and as a binary map's .zrn record file (kind 4), read
// as opening a binary map reads it, beside a .zrb of one point, so that its records are
// decoded from the file on demand. Every table, field and record the engine reports is
// then read through it.
#include "Database/MXDBEngine.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FuzzFile.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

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

// A binary map of one layer holding one point, beside which the .zrn is read.
bool WriteBinaryMap(const std::string& path)
{
    CZrmSpatialFile spatial;
    CZrmSpatialLayer* layer = spatial.AddLayer("T", 1);
    layer->m_nKindMask = 0x01;
    ZrmSpatialRecord* record = layer->AddRecord(1);
    if (record == nullptr)
        return false;
    record->m_geometry = ZrmMakePoint2D(1.0, 2.0);
    spatial.SetMode(ZRM_MODE_WRITE);
    return spatial.Open(path) == ZrmResult::Done && spatial.WriteHeader(false) == ZrmResult::Done &&
           spatial.WriteAll() == ZrmResult::Done && spatial.CloseStream() == ZrmResult::Done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    static const CFuzzFile zra("store.zra");
    static const CFuzzFile zrn("store.zrn");
    static const CFuzzFile zrm("store.zrm");
    static const CFuzzFile zrb("store.zrb");
    static const bool bMapsWritten = zrm.Write(nullptr, 0) && WriteBinaryMap(zrb.Path());
    prompts.Clear();
    if (!bMapsWritten)
        return 0;
    if (!zra.Write(data, size) || !zrn.Write(data, size))
        return 0;
    {
        CMXDBEngine engine;
        engine.m_nKind = MX_DBKIND_ZRA;
        if (engine.Open(zra.Path(), MX_DRIVER_ZRA, false))
            ReadEverything(engine);
        engine.Close();
    }
    CMXVectorEngine dataSet;
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRN;
    engine.m_strPath = zrn.Path();
    engine.m_strDriver = MX_DRIVER_ZRA;
    CMXImportExportZRM reader;
    reader.m_pVectorEngine = &dataSet;
    reader.m_pDBEngine = &engine;
    if (reader.ReadZrb(zrb.Path()) && engine.IsOpen())
        ReadEverything(engine);
    engine.Close();
    return 0;
}

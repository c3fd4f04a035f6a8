// Feeds any bytes to the readers and writers of a map's .dbf attributes: the input
// holds the .dbf and its .cpg, each after its length (32 bits, little-endian). The
// rows are read as the entity information pane reads them and as an import into a
// table does, and values of every field kind are written back through the store.
#include "Database/MXDBEngine.h"
#include "Database/MXEntityAttributes.h"
#include "Database/MXValueFit.h"
#include "FileIO/SHP/MXShape.h"
#include "FuzzFile.h"
#include "FuzzSections.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CMXScriptedPrompts prompts;
    prompts.Clear();
    const std::vector<std::string> parts = FuzzSections(data, size, 2);
    const CFuzzFile dbf("map.dbf"), cpg("map.cpg");
    std::remove(cpg.Path().c_str());
    if (!dbf.Write(reinterpret_cast<const std::uint8_t*>(parts[0].data()), parts[0].size()) ||
        (!parts[1].empty() && !cpg.Write(reinterpret_cast<const std::uint8_t*>(parts[1].data()), parts[1].size())))
        return 0;

    CMXDBEngine store;
    store.m_nKind = MX_DBKIND_DBASE;
    store.m_strPath = dbf.Path();
    store.m_dbaseSharedRecords[7] = 0;
    for (int id : {-1, 0, 1, 7})
        MXReadEntityAttributes(store, dbf.Path(), id);

    CMXDBEngine table;
    table.m_nKind = MX_DBKIND_ZRA;
    CMXShape shape;
    shape.m_pDBEngine = &table;
    if (shape.OpenAttributeFile(dbf.Path()) == 1) {
        table.CreateTable("map", {"ID"}, {"long"});
        for (int record = 0; record < std::min(shape.m_nRecordCount, 4); ++record) {
            MXValueMisfit misfit;
            shape.ImportAttributeRecord("map", record, record, misfit);
        }
        shape.CloseAttributeFile();
    }

    // Writes of each field kind: text, numbers, dates, letters, and padding past the end.
    if (const auto names = store.GetFieldNames(dbf.Path()))
        for (std::size_t f = 0; f < names->size() && f < 8; ++f)
            for (const char* value : {"가나다", "12.5", "2024-01-31", "T", ""})
                store.UpdateValue(dbf.Path(), (*names)[f], value, 0);
    store.InsertEmptyRecord(dbf.Path(), 3);
    return 0;
}

// Feeds any bytes to the text ZRM readers through the program's parse of a text map:
// the bytes before the first zero byte are the .zrm, those after it the .zra (and the
// whole input is also read as an import table). Whatever is read is written again and
// read back; a map read whole (nothing passed over, dropped or left out) comes back whole,
// with as many records in each layer and rows in each table.
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "FileIO/ZRM/Translator/ZrmTextFile.h"
#include "FileIO/ZRM/Translator/ZrmTextReader.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXReadReport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string TempBase(const char* name)
{
    return "/tmp/kartovia_zrm_text_fuzz_" + std::to_string(getpid()) + "_" + name;
}

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    return written;
}

// The program's own parse of a text map (the .zrm and its .zra), the attribute file read
// in part when it is damaged; `whole` tells whether both were read whole.
bool ReadMap(const std::string& base, CZrmSpatialFile& spatial, CZrmAttributeFile& attributes, bool& whole)
{
    CMXReadReportScope scope;
    MXReadReport attributeReport;
    CMXImportExportZRM bridge;
    const bool read = bridge.ParseTextMap(base + ".zrm", spatial, &attributes, nullptr, &attributeReport);
    whole = read && !scope.Report().IsDamaged() && !attributeReport.IsDamaged();
    return read;
}

// The records of each layer and the rows of each table, in order.
std::vector<std::int32_t> Counts(const CZrmSpatialFile& spatial, const CZrmAttributeFile& attributes)
{
    std::vector<std::int32_t> counts;
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i)
        counts.push_back(spatial.GetLayer(i)->GetRecordCount());
    counts.push_back(-1);
    for (std::int32_t i = 0; i < attributes.GetTableCount(); ++i)
        counts.push_back(attributes.GetTable(i)->GetRecordCount());
    return counts;
}

// False when the map could not be written whole (a name the format cannot print).
bool WriteMap(const std::string& base, CZrmSpatialFile& spatial, CZrmAttributeFile& attributes)
{
    CZrmTextFile file;
    if (!file.Open(base, ZRM_TEXT_WRITE, true))
        return false;
    file.SetDecimals(10);
    for (std::int32_t i = 0; i < spatial.GetLayerCount(); ++i) {
        CZrmSpatialLayer* layer = spatial.GetLayer(i);
        ZrmWriteLayerStart(file, layer->GetId(), layer->GetName(), ZRM_TEXT_GRAPHIC);
        CMXImportExportZRM::WriteLayerHeader(layer, &file);
        file.BeginBlock("DATA", ZRM_TEXT_GRAPHIC);
        if (layer->GetDimension() == 3)
            CMXImportExportZRM::WriteRecords3D(layer, &file);
        else
            CMXImportExportZRM::WriteRecords(layer, &file);
        file.EndBlock(ZRM_TEXT_GRAPHIC);
        file.BeginBlock("LAYER_END", ZRM_TEXT_GRAPHIC);
    }
    for (std::int32_t i = 0; i < attributes.GetTableCount(); ++i) {
        CZrmAttributeTable* table = attributes.GetTable(i);
        ZrmWriteLayerStart(file, table->GetId(), table->GetName(), ZRM_TEXT_ATTRIBUTE);
        CMXImportExportZRM::WriteTableHeader(table, &file);
        file.BeginBlock("DATA", ZRM_TEXT_ATTRIBUTE);
        CMXImportExportZRM::WriteAttributeRows(table, &file);
        file.EndBlock(ZRM_TEXT_ATTRIBUTE);
        file.BeginBlock("LAYER_END", ZRM_TEXT_ATTRIBUTE);
    }
    return file.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMXScriptedPrompts prompts;
    prompts.Clear();
    const std::string base = TempBase("in");
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const size_t rest = split < size ? split + 1 : size;
    if (!WriteBytes(base + ".zrm", data, split) || !WriteBytes(base + ".zra", data + rest, size - rest) ||
        !WriteBytes(base + ".tbl", data, size))
        return 0;

    CMXImportExportZRM bridge;
    bridge.ReadImportTable(base + ".tbl");
    for (std::size_t i = 0; i < bridge.m_ImportTable.GetCount(); ++i)
        bridge.m_ImportTable.GetAt(i)->IsComplete();

    CZrmSpatialFile spatial;
    CZrmAttributeFile attributes;
    const std::string out = TempBase("out");
    bool whole = false;
    if (ReadMap(base, spatial, attributes, whole)) {
        // What was read is written and read again: what was read whole comes back whole.
        const bool written = WriteMap(out, spatial, attributes);
        CZrmSpatialFile spatialAgain;
        CZrmAttributeFile attributesAgain;
        bool wholeAgain = false;
        const bool readAgain = ReadMap(out, spatialAgain, attributesAgain, wholeAgain);
        if (whole && written &&
            (!readAgain || !wholeAgain || Counts(spatial, attributes) != Counts(spatialAgain, attributesAgain)))
            __builtin_trap();
    }

    for (const char* extension : {".zrm", ".zra", ".tbl"}) {
        std::remove((base + extension).c_str());
        std::remove((out + extension).c_str());
    }
    return 0;
}

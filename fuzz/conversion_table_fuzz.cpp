// Conversion table files (DXF layer names, DGN levels, shapefile types) and the drawing
// line reader: any bytes as the file. No token is empty or holds a separator; every
// line read fits its buffer.
#include "FileIO/CAD/MXKitFileServices.h"
#include "FileIO/Common/MXDgnLevelTable.h"
#include "FileIO/Common/MXLayerNameTable.h"
#include "FileIO/Common/MXShapeTypeTable.h"
#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void CheckName(const std::string& name)
{
    if (name.empty() || name.find(';') != std::string::npos || name.find('\n') != std::string::npos)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile table("conversion.tbl");
    if (!table.Write(data, size))
        return 0;
    CMXLayerNameTable names;
    names.Load(table.Path());
    for (const MXLayerNamePair& pair : names.Pairs())
        if (pair.second.find('\n') != std::string::npos || names.FindDxfNameForLayer(pair.first) == nullptr)
            __builtin_trap();
    CMXDgnLevelTable levels;
    levels.Load(table.Path());
    for (const MXDgnLevelRow& row : levels.Rows())
        CheckName(row.name);
    CMXShapeTypeTable types;
    types.LoadImportTable(table.Path());
    types.LoadExportTable(table.Path());
    for (const MXShapeTypeRow& row : types.Rows())
        CheckName(row.name);

    if (std::FILE* stream = MXKitOpenReadFile(table.Path().c_str())) {
        char buffer[8];
        while (MXKitReadLine(buffer, sizeof buffer, stream))
            if (std::strlen(buffer) >= sizeof buffer)
                __builtin_trap();
        MXKitCloseFile(stream);
    }
    return 0;
}

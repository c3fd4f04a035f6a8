// DWG drawings read through GDAL's CAD driver: any bytes as the file. A drawing that is
// refused says why; one that is read gives entities on the layers it lists.
#include "FileIO/CAD/MXDwgSource.h"
#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile file("drawing.dwg");
    if (!file.Write(data, size))
        return 0;
    std::vector<MXDxfLayerEntry> layers;
    std::vector<MXDxfEntity> entities;
    std::string error;
    if (!MXReadDwgThroughGdal(file.Path(), layers, entities, error) && error.empty())
        __builtin_trap();
    return 0;
}

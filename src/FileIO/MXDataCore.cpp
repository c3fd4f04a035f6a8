#include "FileIO/MXDataCore.h"

#include "Database/MXDataSetStores.h"
#include "Database/MXJoinAttributes.h"
#include "FileIO/CAD/MXDxfFormatHandlers.h"
#include "FileIO/DGN/MXDgnFormatHandlers.h"
#include "FileIO/ZRM/MXZrmFormatHandlers.h"
#include "ImageEngine/MXImgEngine.h"
#include "Platform/HeapSettings.h"
#include "Vector/Engine/MXMapImageExport.h"

void MXInstallDataCore()
{
    MXApplyHeapSettings();
    MXInstallDataSetStores();
    MXInstallJoinAttributes();
    MXInstallZrmFormatHandlers();
    MXInstallDxfFormatHandlers();
    MXInstallDgnFormatHandlers();
    // The file set's tif export: a short-lived image engine draws the map and writes it.
    MXSetMapImageExporter([](CMXMapFileSet& fileSet, const std::string& path) {
        CMXImgEngine engine;
        return engine.ExportDrawnMapAsGeoTiff(path, fileSet);
    });
}

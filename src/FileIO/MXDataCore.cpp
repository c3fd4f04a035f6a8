#include "FileIO/MXDataCore.h"

#include "Database/MXDataSetStores.h"
#include "FileIO/CAD/MXDxfFormatHandlers.h"
#include "FileIO/DGN/MXDgnFormatHandlers.h"
#include "FileIO/ZRM/MXZrmFormatHandlers.h"

void MXInstallDataCore()
{
    MXInstallDataSetStores();
    MXInstallZrmFormatHandlers();
    MXInstallDxfFormatHandlers();
    MXInstallDgnFormatHandlers();
}

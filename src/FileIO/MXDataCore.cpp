#include "FileIO/MXDataCore.h"

#include "Database/MXDataSetStores.h"
#include "FileIO/CAD/MXDxfFormatHandlers.h"
#include "FileIO/ZRM/MXZrmFormatHandlers.h"

void MXInstallDataCore()
{
    MXInstallDataSetStores();
    MXInstallZrmFormatHandlers();
    MXInstallDxfFormatHandlers();
}

// Every benchmark program connects the data core as the program does at start, so that
// maps open with their attribute stores and ZRM files through the ZRM bridge.
#include "FileIO/MXDataCore.h"

namespace {

[[maybe_unused]] const bool g_bDataCoreInstalled = [] {
    MXInstallDataCore();
    return true;
}();

} // namespace

/*
 * Holds one process-wide exporter slot that the install, query and run functions share.
 */
#include "Vector/Engine/MXMapImageExport.h"

#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"

namespace {

// Built on first call, so installing during another file's static initialisation still finds it
// constructed.
MXMapImageExporter& Exporter()
{
    static MXMapImageExporter exporter;
    return exporter;
}

} // namespace

void MXSetMapImageExporter(MXMapImageExporter exporter)
{
    Exporter() = std::move(exporter);
}

bool MXHasMapImageExporter()
{
    return static_cast<bool>(Exporter());
}

int MXRunMapImageExporter(CMXMapFileSet& fileSet, const std::string& path)
{
    if (!Exporter()) {
        MXMessageBox("TIF 형식을 처리하는 기능이 아직 없습니다: " + path, std::string(), MXPromptIcon::Warning);
        return MX_RESULT_FAILURE;
    }
    // Every other result, MX_RESULT_CANCELLED included, reaches the caller as failure.
    return Exporter()(fileSet, path) == MX_RESULT_SUCCESS ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

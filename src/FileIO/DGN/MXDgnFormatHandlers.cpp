#include "FileIO/DGN/MXDgnFormatHandlers.h"

#include "FileIO/DGN/MXImportExportDGN.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"

namespace {

int Report(const CMXImportExportDGN& exchange, int nResult)
{
    for (const std::string& line : exchange.m_arrNotice)
        MXFrameServices().AddCommandMessage(line, MX_COMMAND_INFO);
    if (nResult != MX_RESULT_SUCCESS && !exchange.m_strError.empty())
        MXFrameServices().AddCommandMessage(exchange.m_strError, MX_COMMAND_ERROR);
    return nResult;
}

} // namespace

void MXInstallDgnFormatHandlers()
{
    MXSetDefaultFormatHandler(
        MXFormatOperation::Read, "dgn",
        [](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path, const MXFormatOptions& options) {
            CMXImportExportDGN exchange;
            exchange.m_pVectorEngine = &dataSet;
            return Report(exchange, exchange.Import(path, options.levelTablePath));
        });
    MXSetDefaultFormatHandler(
        MXFormatOperation::Export, "dgn",
        [](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path, const MXFormatOptions& options) {
            CMXImportExportDGN exchange;
            exchange.m_pVectorEngine = &dataSet;
            return Report(exchange, exchange.Export(path, options.seedFilePath, options.levelTablePath));
        });
}

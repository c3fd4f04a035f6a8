/*
 * Registers the default handlers that read, write and export DXF and that read and export DWG,
 * keyed by operation and extension. Both DXF output operations, and a DWG export that asks for
 * DXF, go through WriteDxf; reading is passed on to the CAD import functions. Handlers return a
 * result code, and a successful DXF Write also clears the data set's modified mark.
 */
#include "FileIO/CAD/MXDxfFormatHandlers.h"

#include "FileIO/CAD/MXCadImport.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "FileIO/Common/MXExportLosses.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <string>
#include <vector>

namespace {

int WriteDxf(CMXVectorEngine& dataSet, const std::string& path)
{
    // What the file cannot hold is named before anything is written.
    if (!MXConfirmExportLosses(dataSet, path, "DXF", CMXDxfWriter::ExportLosses(dataSet)))
        return MX_RESULT_CANCELLED;
    // The writer takes its data from m_pVectorEngine, so that is set before Write is called.
    CMXDxfWriter writer;
    writer.m_pVectorEngine = &dataSet;
    return writer.Write(path);
}

} // namespace

void MXInstallDxfFormatHandlers()
{
    // The lambda captures operation by value because it runs long after the loop variable is gone.
    // An Export leaves m_bModified as it was, since the map itself has not been saved by it.
    for (MXFormatOperation operation : {MXFormatOperation::Write, MXFormatOperation::Export}) {
        MXSetDefaultFormatHandler(
            operation, "dxf",
            [operation](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path, const MXFormatOptions&) {
                const int nResult = WriteDxf(dataSet, path);
                // A save counts only when the file is whole.
                if (nResult == MX_RESULT_SUCCESS && operation == MXFormatOperation::Write)
                    dataSet.m_bModified = 0;
                return nResult;
            });
    }
    MXSetDefaultFormatHandler(MXFormatOperation::Read, "dxf",
                              [](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path,
                                 const MXFormatOptions&) { return MXImportDxf(dataSet, path, std::string()); });
    MXSetDefaultFormatHandler(MXFormatOperation::Read, "dwg",
                              [](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path,
                                 const MXFormatOptions&) { return MXImportDwg(dataSet, path, std::string()); });
    MXSetDefaultFormatHandler(
        MXFormatOperation::Export, "dwg",
        [](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path, const MXFormatOptions& options) -> int {
            // File type 1 selects DXF although the handler is registered under "dwg"; the path is
            // passed on unchanged.
            if (options.nCadFileType == 1)
                return WriteDxf(dataSet, path);
            MXMessageBox("DWG 파일로 내보내는 기능은 이 플랫폼에서 제공되지 않습니다. DXF로 내보내 주십시오.\n" + path,
                         std::string(), MXPromptIcon::Warning);
            return MX_RESULT_FAILURE;
        });
}

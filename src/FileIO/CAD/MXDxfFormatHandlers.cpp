#include "FileIO/CAD/MXDxfFormatHandlers.h"

#include "FileIO/CAD/MXDxfWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXVectorEngine.h"

void MXInstallDxfFormatHandlers()
{
    for (MXFormatOperation operation : {MXFormatOperation::Write, MXFormatOperation::Export}) {
        MXSetDefaultFormatHandler(
            operation, "dxf",
            [operation](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string& path, const MXFormatOptions&) {
                CMXDxfWriter writer;
                writer.m_pVectorEngine = &dataSet;
                const int nResult = writer.Write(path);
                // A save counts only when the file is whole.
                if (nResult == MX_RESULT_SUCCESS && operation == MXFormatOperation::Write)
                    dataSet.m_bModified = 0;
                return nResult;
            });
    }
}

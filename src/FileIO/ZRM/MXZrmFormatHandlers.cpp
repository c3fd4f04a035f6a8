#include "FileIO/ZRM/MXZrmFormatHandlers.h"

#include "Database/MXDBEngine.h"
#include "FileIO/Common/MXExportLosses.h"
#include "FileIO/Common/MXLayerSettingLosses.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/MXZrmSaveCheck.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXShapelessRecords.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <string>

namespace {

// Reads or writes a pair; the extension is given in lower case. An exchange copy made
// with an attribute engine (Export) carries exactly that engine's fields.
int RunZrm(MXFormatOperation operation, const std::string& extension, CMXVectorEngine& dataSet, CMXDBEngine* engine,
           const std::string& path)
{
    // What a ZRM map cannot hold (curves, lines of user line styles, records without
    // geometry, ...) is named, with how many, before anything is written.
    if (operation != MXFormatOperation::Read && !MXConfirmExportLosses(dataSet, path, "ZRM", MXZrmLosses(dataSet)))
        return MX_RESULT_CANCELLED;
    // The entities the waiting edits made are written with their sources' rows.
    if (operation != MXFormatOperation::Read && engine)
        engine->GiveMadeEntitiesTheirRows();
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    bridge.m_pDBEngine = engine;
    bool ok = false;
    if (operation == MXFormatOperation::Read)
        ok = extension == "zrb" ? bridge.ReadZrb(path) : bridge.ReadZrm(path);
    else if (operation == MXFormatOperation::Export && engine)
        ok = bridge.ExportZrm(path, 2);
    else if (extension == "zrb" && engine)
        ok = bridge.WriteZrbStreaming(path, 2);
    else
        ok = bridge.WriteZrm(path, 2);
    // A ZRM map keeps layer names only: the settings its reader gave are what a save keeps.
    if (ok && operation == MXFormatOperation::Read)
        MXNoteLayerSettingsAsRead(dataSet);
    if (ok && operation == MXFormatOperation::Write) {
        dataSet.m_bModified = 0;
        MXForgetShapelessRecords(dataSet);
    }
    return ok ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

} // namespace

void MXInstallZrmFormatHandlers()
{
    for (const char* extension : {"zrm", "zrb"}) {
        for (MXFormatOperation operation :
             {MXFormatOperation::Read, MXFormatOperation::Write, MXFormatOperation::Export}) {
            MXSetDefaultFormatHandler(
                operation, extension,
                [operation, lower = std::string(extension)](CMXVectorEngine& dataSet, CMXDBEngine* engine,
                                                            const std::string& path, const MXFormatOptions&) {
                    return RunZrm(operation, lower, dataSet, engine, path);
                });
        }
    }
}

#pragma once
// Binding an attribute store to a data set by hand: the working copy of an Access
// store, the save back over the chosen file, and the unbinding. The dialogs collect
// the choices; these functions do the work and never destroy an existing store.
#include <string>

class CMXDBEngine;
class CMXDBEngineArray;

// The path without its last three characters followed by "dbk" (x.mdb -> x.dbk).
std::string MXWorkingCopyPath(const std::string& dbPath);

// Storage kind of a database type text; -1 for a text that names none.
int MXStorageKindOfType(const std::string& typeText);

enum class MXConnectStatus
{
    Connected,
    // No store existed: an empty one was made at the path and at its working copy.
    CreatedEmpty,
    AlreadyConnected,
    // The store exists but does not open: nothing was changed, the message says why.
    OpenFailed
};

// Makes the engine of the data set for the type text and the path, opens it (kind 0
// on a fresh working copy) and appends it to the array. The engine's path and
// driver text name the chosen file and type. The caller sets the data set's
// description. On failure the engine is deleted and the array left as it was.
MXConnectStatus MXConnectStore(CMXDBEngineArray& engines, short nDataSetId, const std::string& dbPath,
                               const std::string& typeText, CMXDBEngine** ppEngine = nullptr,
                               std::string* pMessage = nullptr);

enum class MXSaveBackStatus
{
    Saved,
    // The chosen file is an Access (Jet) file, which is never overwritten.
    RefusedAccessFile,
    // The chosen file is no SQLite store; it is left alone.
    RefusedForeignFile,
    Failed
};

// Copies the working copy over the chosen file: written beside it, then renamed.
MXSaveBackStatus MXSaveBackStore(const std::string& workingPath, const std::string& targetPath);

// Closes and unbinds the data set's engine when it has one with a path, and deletes
// it. 1 when an engine was unbound.
int MXDisconnectStore(CMXDBEngineArray& engines, short nDataSetId);

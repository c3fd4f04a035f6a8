#pragma once
// Binding an attribute store to a data set by hand: the working copy of an Access
// store, the save back over the chosen file, and the unbinding. The dialogs collect
// the choices; these functions do the work and never destroy an existing store.
#include <functional>
#include <string>

class CMXDBEngine;
class CMXDBEngineArray;

// Makes (or replaces) the working copy of a kind-0 store: a SQLite store has its bytes
// copied, an Access (Jet) file is read into a new SQLite store, so edits always happen
// in a store that can be written. The copy is made beside the working path and
// renamed over it only when whole. False with the reason in error otherwise.
bool MXMakeWorkingCopy(const std::string& storePath, const std::string& workingPath, std::string& error);

// Reads an Access (Jet) file into a new SQLite store at a path where no file is. The
// default reads through the MDB Tools driver; an empty function restores it (tests
// that have no Jet file put a stand-in here).
using MXAccessReader =
    std::function<bool(const std::string& accessPath, const std::string& sqlitePath, std::string& error)>;
void MXSetAccessReader(MXAccessReader reader);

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

// A name beside an Access file for a new SQLite store of its attributes that no file
// has yet: "<name>_sqlite.mdb", else "<name>_sqlite2.mdb", "<name>_sqlite3.mdb", ...
std::string MXNewStorePathBeside(const std::string& accessPath);

// MXSaveBackStore; when the chosen file is an Access file, tells the operator and
// offers to save the working copy as a new SQLite store beside it. Saved: newStorePath
// names that store (empty when the chosen file itself was written). Declined or not
// possible: RefusedAccessFile, nothing written.
MXSaveBackStatus MXSaveBackOrOfferNewStore(const std::string& workingPath, const std::string& targetPath,
                                           std::string& newStorePath);

// Closes and unbinds the data set's engine when it has one with a path, and deletes
// it. 1 when an engine was unbound.
int MXDisconnectStore(CMXDBEngineArray& engines, short nDataSetId);

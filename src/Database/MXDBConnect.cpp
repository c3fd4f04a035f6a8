/*
 * Binds attribute stores to data sets, and carries edits between a chosen store and the working
 * copy they are made in. An Access-type store is opened on its working copy while the engine goes
 * on naming the chosen path; the other types are opened at the path itself. Saving looks at the
 * format found in both files before anything is replaced, and an Access target leads to an offer
 * of a new SQLite store beside it. Results come back as status values, with the reason in a text
 * where one is asked for. The array owns an engine from a successful connect until the disconnect
 * deletes it.
 */
#include "Database/MXDBConnect.h"

#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"

#include <filesystem>
#include <memory>
#include <utility>

namespace {

namespace fs = std::filesystem;

constexpr char MSG_CREATE_SCHEMA[] = "스키마를 생성한 후에 데이터베이스를 사용하십시오.";
constexpr char MSG_OPEN_FAILED[] = "데이터베이스를 열 수 없습니다: ";

constexpr char MSG_ACCESS_REFUSED[] = "Access 파일에는 속성을 저장할 수 없습니다: ";
constexpr char MSG_OFFER_NEW_STORE[] = "\n속성을 새 SQLite 저장소로 저장하시겠습니까?\n";
constexpr char MSG_NEW_STORE_FAILED[] = "새 속성 저장소를 만들지 못했습니다: ";

// Used when no reader has been set. A failed open passes on the driver's own error text; a failed
// copy has only a fixed one.
bool ReadAccessThroughDriver(const std::string& accessPath, const std::string& sqlitePath, std::string& error)
{
    CMXOdbcStore source;
    if (!source.Open(accessPath)) {
        error = source.GetLastError();
        return false;
    }
    if (!source.CopyInto(sqlitePath)) {
        error = "copy failed";
        return false;
    }
    return true;
}

// A static inside the function is built at its first use, so a reader may be set at any time. It
// starts empty, which selects the driver route.
MXAccessReader& AccessReader()
{
    static MXAccessReader reader;
    return reader;
}

} // namespace

void MXSetAccessReader(MXAccessReader reader)
{
    AccessReader() = std::move(reader);
}

bool MXMakeWorkingCopy(const std::string& storePath, const std::string& workingPath, std::string& error)
{
    // With equal paths the copy would replace the very store it reads from.
    if (workingPath.empty() || workingPath == storePath) {
        error = "no working copy name";
        return false;
    }
    // The format is detected from the file, not taken from its name: an "mdb" file may well be a
    // SQLite store.
    switch (CMXOdbcStore::DetectFormat(storePath)) {
    case MXStoreFormat::Sqlite:
        if (MXCopyFileReplacing(storePath, workingPath))
            return true;
        error = "copy failed";
        return false;
    case MXStoreFormat::Jet: {
        // The reader needs a path where no file is, so a leftover of an earlier run goes first.
        // The old working copy stays in place until the rename below.
        const std::string temp = workingPath + ".kvtmp";
        std::error_code ec;
        fs::remove(temp, ec);
        const MXAccessReader& reader = AccessReader();
        const bool read = reader ? reader(storePath, temp, error) : ReadAccessThroughDriver(storePath, temp, error);
        // A reader's success is not enough: the result must also be recognised as SQLite before it
        // may replace the working copy.
        if (!read || CMXOdbcStore::DetectFormat(temp) != MXStoreFormat::Sqlite) {
            fs::remove(temp, ec);
            if (error.empty())
                error = "copy failed";
            return false;
        }
        fs::rename(temp, workingPath, ec);
        if (ec) {
            fs::remove(temp, ec);
            error = ec.message();
            return false;
        }
        return true;
    }
    default:
        error = "not a database file";
        return false;
    }
}

int MXStorageKindOfType(const std::string& typeText)
{
    if (typeText == MX_DRIVER_ZRA)
        return MX_DBKIND_ZRA;
    if (typeText == MX_DRIVER_ACCESS)
        return MX_DBKIND_ACCESS;
    if (typeText == MX_DRIVER_DBASE)
        return MX_DBKIND_DBASE;
    return -1;
}

MXConnectStatus MXConnectStore(CMXDBEngineArray& engines, short nDataSetId, const std::string& dbPath,
                               const std::string& typeText, CMXDBEngine** ppEngine, std::string* pMessage)
{
    if (ppEngine)
        *ppEngine = nullptr;
    auto report = [&](const std::string& text) {
        if (pMessage)
            *pMessage = text;
    };
    // Tested before any file is touched, so a second connect cannot replace a working copy that is
    // in use.
    if (engines.FindByDataSetId(nDataSetId))
        return MXConnectStatus::AlreadyConnected;
    const int kind = MXStorageKindOfType(typeText);
    auto engine = std::make_unique<CMXDBEngine>();
    // A type text that names no kind gives the engine the Access kind, while the local kind stays
    // -1. The last branch below then opens the path directly, without a working copy.
    engine->m_nKind = kind < 0 ? MX_DBKIND_ACCESS : kind;
    engine->m_nDataSetId = nDataSetId;

    MXConnectStatus status = MXConnectStatus::Connected;
    std::error_code ec;
    const bool exists = fs::exists(dbPath, ec);
    if (kind == MX_DBKIND_ACCESS) {
        const std::string working = MXWorkingCopyOf(dbPath);
        std::string error;
        if (working.empty()) {
            // A store named like a working copy would be its own copy.
            report(MSG_OPEN_FAILED + dbPath);
            return MXConnectStatus::OpenFailed;
        }
        // The copy must be made before it is opened. When the copy succeeds and only the opening
        // fails, error has no reason and the message ends with the path.
        if (exists) {
            // An existing store that cannot be read is reported and left as it is.
            if (!MXMakeWorkingCopy(dbPath, working, error) || !engine->Open(working, typeText, false)) {
                report(MSG_OPEN_FAILED + dbPath + (error.empty() ? std::string() : " (" + error + ")"));
                return MXConnectStatus::OpenFailed;
            }
        } else {
            // A working copy left by a store that is gone must not supply its old rows to the new
            // one.
            fs::remove(working, ec);
            if (!CMXOdbcStore::CreateEmptyStore(dbPath) || !CMXOdbcStore::CreateEmptyStore(working) ||
                !engine->Open(working, typeText, false)) {
                report(MSG_OPEN_FAILED + dbPath);
                return MXConnectStatus::OpenFailed;
            }
            status = MXConnectStatus::CreatedEmpty;
            MXMessageBox(MSG_CREATE_SCHEMA, std::string(), MXPromptIcon::None);
        }
    } else if (kind == MX_DBKIND_DBASE) {
        // The dBase store works on the file itself; it needs an existing file.
        engine->m_strPath = dbPath;
        // Listing the tables stands in for an open here: a file that yields none is refused.
        if (!exists || engine->GetTableNames()->empty()) {
            report(MSG_OPEN_FAILED + dbPath);
            return MXConnectStatus::OpenFailed;
        }
        engine->m_bOpen = 1;
    } else {
        if (!engine->Open(dbPath, typeText, false)) {
            report(MSG_OPEN_FAILED + dbPath);
            return MXConnectStatus::OpenFailed;
        }
    }
    // Set after Open, which was given the working path for an Access store, so that the chosen
    // path is the one that stands.
    engine->m_strPath = dbPath;
    engine->m_strDriver = typeText;
    if (ppEngine)
        *ppEngine = engine.get();
    // Ownership passes to the array only here; each earlier return lets the unique_ptr delete the
    // engine.
    engines.Add(engine.release());
    return status;
}

MXSaveBackStatus MXSaveBackStore(const std::string& workingPath, const std::string& targetPath)
{
    switch (CMXOdbcStore::DetectFormat(targetPath)) {
    case MXStoreFormat::Jet:
        return MXSaveBackStatus::RefusedAccessFile;
    case MXStoreFormat::Unknown:
        return MXSaveBackStatus::RefusedForeignFile;
    default:
        break;
    }
    // A damaged or missing working copy must not replace a good target.
    if (CMXOdbcStore::DetectFormat(workingPath) != MXStoreFormat::Sqlite)
        return MXSaveBackStatus::Failed;
    return MXCopyFileReplacing(workingPath, targetPath) ? MXSaveBackStatus::Saved : MXSaveBackStatus::Failed;
}

std::string MXNewStorePathBeside(const std::string& accessPath)
{
    // The extension is forced to "mdb" first, so exactly four characters can be cut off:
    // "roads.accdb" becomes "roads.mdb", then "roads_sqlite".
    const std::string base = MXReplaceExtension(accessPath, "mdb");
    const std::string stem = base.substr(0, base.size() - 4) + "_sqlite";
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string candidate = stem + (n == 1 ? std::string() : std::to_string(n)) + ".mdb";
        // The candidate's working copy must be free too, or connecting the new store would replace
        // a copy that belongs to something else.
        if (!fs::exists(candidate, ec) && !fs::exists(MXWorkingCopyOf(candidate), ec))
            return candidate;
    }
}

MXSaveBackStatus MXSaveBackOrOfferNewStore(const std::string& workingPath, const std::string& targetPath,
                                           std::string& newStorePath)
{
    newStorePath.clear();
    const MXSaveBackStatus status = MXSaveBackStore(workingPath, targetPath);
    if (status != MXSaveBackStatus::RefusedAccessFile)
        return status;
    // Without a SQLite working copy there is nothing to save elsewhere, so the operator is told
    // and not asked.
    if (CMXOdbcStore::DetectFormat(workingPath) != MXStoreFormat::Sqlite) {
        MXMessageBox(MSG_ACCESS_REFUSED + targetPath, std::string(), MXPromptIcon::Error);
        return MXSaveBackStatus::RefusedAccessFile;
    }
    const std::string candidate = MXNewStorePathBeside(targetPath);
    // A run without a window keeps the edits: the new file replaces nothing.
    if (MXPrompt(MSG_ACCESS_REFUSED + targetPath + MSG_OFFER_NEW_STORE + candidate, MXPromptButtons::YesNo,
                 MXPromptAnswer::Yes, std::string(), MXPromptIcon::Warning) != MXPromptAnswer::Yes)
        return MXSaveBackStatus::RefusedAccessFile;
    // A failed write returns the same status as a declined offer, and newStorePath stays empty.
    if (!MXCopyFileReplacing(workingPath, candidate)) {
        MXMessageBox(MSG_NEW_STORE_FAILED + candidate, std::string(), MXPromptIcon::Error);
        return MXSaveBackStatus::RefusedAccessFile;
    }
    newStorePath = candidate;
    return MXSaveBackStatus::Saved;
}

// An engine without a path counts as unbound: it stays in the array and the result is 0.
int MXDisconnectStore(CMXDBEngineArray& engines, short nDataSetId)
{
    CMXDBEngine* engine = engines.FindByDataSetId(nDataSetId);
    if (!engine || engine->m_strPath.empty())
        return 0;
    engine->Close();
    // Removal reads the data set id of the engines in the array, so the engine must leave it
    // before it is deleted.
    engines.RemoveByDataSetId(nDataSetId);
    delete engine;
    return 1;
}

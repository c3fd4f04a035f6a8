#include "Database/MXDBConnect.h"

#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Platform/Prompt.h"

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr char MSG_CREATE_SCHEMA[] = "스키마를 생성한 후에 데이터베이스를 사용하십시오.";
constexpr char MSG_OPEN_FAILED[] = "데이터베이스를 열 수 없습니다: ";

// Copies the file to a new name beside the target, then renames it over the target.
bool CopyBesideThenRename(const std::string& source, const std::string& target)
{
    const std::string temp = target + ".tmp";
    std::error_code ec;
    fs::remove(temp, ec);
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec) || ec) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// The working copy of an Access-kind store: a SQLite store of the same content.
bool MakeWorkingCopy(const std::string& dbPath, const std::string& workingPath, std::string& error)
{
    switch (CMXOdbcStore::DetectFormat(dbPath)) {
    case MXStoreFormat::Sqlite:
        if (CopyBesideThenRename(dbPath, workingPath))
            return true;
        error = "copy failed";
        return false;
    case MXStoreFormat::Jet: {
        CMXOdbcStore source;
        if (!source.Open(dbPath)) {
            error = source.GetLastError();
            return false;
        }
        const std::string temp = workingPath + ".tmp";
        std::error_code ec;
        fs::remove(temp, ec);
        if (!source.CopyInto(temp)) {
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

} // namespace

std::string MXWorkingCopyPath(const std::string& dbPath)
{
    if (dbPath.size() < 3)
        return "dbk";
    return dbPath.substr(0, dbPath.size() - 3) + "dbk";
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
    if (engines.FindByDataSetId(nDataSetId))
        return MXConnectStatus::AlreadyConnected;
    const int kind = MXStorageKindOfType(typeText);
    auto engine = std::make_unique<CMXDBEngine>();
    engine->m_nKind = kind < 0 ? MX_DBKIND_ACCESS : kind;
    engine->m_nDataSetId = nDataSetId;

    MXConnectStatus status = MXConnectStatus::Connected;
    std::error_code ec;
    const bool exists = fs::exists(dbPath, ec);
    if (kind == MX_DBKIND_ACCESS) {
        const std::string working = MXWorkingCopyPath(dbPath);
        std::string error;
        if (exists) {
            // An existing store that cannot be read is reported and left as it is.
            if (!MakeWorkingCopy(dbPath, working, error) || !engine->Open(working, typeText, false)) {
                report(MSG_OPEN_FAILED + dbPath + (error.empty() ? std::string() : " (" + error + ")"));
                return MXConnectStatus::OpenFailed;
            }
        } else {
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
    engine->m_strPath = dbPath;
    engine->m_strDriver = typeText;
    if (ppEngine)
        *ppEngine = engine.get();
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
    if (CMXOdbcStore::DetectFormat(workingPath) != MXStoreFormat::Sqlite)
        return MXSaveBackStatus::Failed;
    return CopyBesideThenRename(workingPath, targetPath) ? MXSaveBackStatus::Saved : MXSaveBackStatus::Failed;
}

int MXDisconnectStore(CMXDBEngineArray& engines, short nDataSetId)
{
    CMXDBEngine* engine = engines.FindByDataSetId(nDataSetId);
    if (!engine || engine->m_strPath.empty())
        return 0;
    engine->Close();
    engines.RemoveByDataSetId(nDataSetId);
    delete engine;
    return 1;
}

// The data set's side of its attribute store, and opening and exporting by extension.
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Platform/Prompt.h"
#include "Utility/MXAppSettings.h"
#include "Utility/MXCommonUtil.h"
#include "Vector/Data/MXPriorityTable.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

void SplitBinding(const std::string& description, std::string& store, std::string& driver)
{
    const std::size_t semicolon = description.find(';');
    if (semicolon == std::string::npos) {
        store.clear();
        driver = description;
    } else {
        store = description.substr(0, semicolon);
        driver = description.substr(semicolon + 1);
    }
}

// Opens the engine on the store or on a fresh working copy of it.
bool OpenAccessStore(CMXDBEngine& engine, const std::string& store, const std::string& driver, bool bInPlace)
{
    std::string target = store;
    if (!bInPlace) {
        // An Access file becomes a SQLite working copy, which can take the edits.
        target = MXWorkingCopyOf(store);
        std::string error;
        if (!MXMakeWorkingCopy(store, target, error))
            return false;
    }
    return engine.Open(target, driver, true) != 0;
}

// An Access file is never written: when the operator saved its attributes as a new
// store, the binding record names that store, which then takes the Access file's place.
bool BindingReplacesAccessFile(const std::string& store, const std::string& description)
{
    std::string storedPath;
    std::string storedDriver;
    SplitBinding(description, storedPath, storedDriver);
    return !storedPath.empty() && storedPath != store && FileExists(storedPath) &&
           CMXOdbcStore::DetectFormat(store) == MXStoreFormat::Jet;
}

void ApplyPriorityTable(CMXVectorEngine& dataSet)
{
    const std::string& table = MXAppSettings().ZRMPriorityTablePath;
    if (table.empty())
        return;
    if (auto names = MXReadPriorityTable(table))
        dataSet.ApplyPriorityNames(*names);
}

} // namespace

CMXDBEngine* CMXVectorEngine::CreateDatabaseEngine()
{
    const std::string extension = MXPathExtension(m_pszFilePath);
    int nKind = MX_DBKIND_ACCESS;
    std::string storeExtension;
    const char* pszDriver = nullptr;
    if (extension == "kvs") {
        storeExtension = "mdb";
        pszDriver = MX_DRIVER_ACCESS;
    } else if (extension == "zrm") {
        nKind = MX_DBKIND_ZRA;
        storeExtension = "zra";
        pszDriver = MX_DRIVER_ZRA;
    } else if (extension == "shp") {
        nKind = MX_DBKIND_DBASE;
        storeExtension = "dbf";
        pszDriver = MX_DRIVER_DBASE;
    } else {
        return nullptr;
    }
    auto* engine = new CMXDBEngine();
    engine->m_nKind = nKind;
    engine->m_strPath = MXFindCompanion(m_pszFilePath, storeExtension);
    engine->m_strDriver = pszDriver;
    engine->m_pVectorEngine = this;
    engine->m_nDataSetId = m_nDataSetId;
    SetDescription((engine->m_strPath + ";" + pszDriver).c_str());
    return engine;
}

bool CMXVectorEngine::ConnectDatabase(CMXDBEngine* engine, bool bInPlace)
{
    if (!engine)
        return false;
    if (engine->m_nKind == MX_DBKIND_ZRA)
        return ConnectZraDatabase(engine);
    if (engine->m_nKind == MX_DBKIND_DBASE)
        return ConnectDbaseDatabase(engine);
    return ConnectAccessDatabase(engine, bInPlace);
}

bool CMXVectorEngine::ConnectAccessDatabase(CMXDBEngine* engine, bool bInPlace)
{
    if (!engine)
        return false;
    const std::string store = MXFindCompanion(m_pszFilePath, "mdb");
    if (FileExists(store) && !BindingReplacesAccessFile(store, m_pszDescription)) {
        if (!OpenAccessStore(*engine, store, MX_DRIVER_ACCESS, bInPlace))
            return false;
        engine->m_nDataSetId = m_nDataSetId;
        engine->m_strPath = store;
        engine->m_strDriver = MX_DRIVER_ACCESS;
        SetDescription((store + ";" + MX_DRIVER_ACCESS).c_str());
        return true;
    }
    if (m_pszDescription.empty())
        return false;
    std::string storedPath;
    std::string storedDriver;
    SplitBinding(m_pszDescription, storedPath, storedDriver);
    if (!FileExists(storedPath)) {
        // The record names a store that is gone: forget it without marking a change.
        m_pszDescription.clear();
        return false;
    }
    if (!OpenAccessStore(*engine, storedPath, storedDriver, bInPlace))
        return false;
    engine->m_nDataSetId = m_nDataSetId;
    engine->m_strPath = storedPath;
    engine->m_strDriver = storedDriver;
    return true;
}

namespace {

bool ConnectFileStore(CMXVectorEngine& dataSet, CMXDBEngine* engine, const char* pszExtension, const char* pszDriver)
{
    if (!engine)
        return false;
    const std::string store = MXFindCompanion(dataSet.m_pszFilePath, pszExtension);
    if (!FileExists(store))
        return false;
    engine->m_pVectorEngine = &dataSet;
    if (!engine->Open(store, pszDriver, true))
        return false;
    engine->m_nDataSetId = dataSet.m_nDataSetId;
    engine->m_strPath = store;
    engine->m_strDriver = pszDriver;
    dataSet.SetDescription((store + ";" + pszDriver).c_str());
    return true;
}

} // namespace

bool CMXVectorEngine::ConnectZraDatabase(CMXDBEngine* engine)
{
    return ConnectFileStore(*this, engine, "zra", MX_DRIVER_ZRA);
}

bool CMXVectorEngine::ConnectDbaseDatabase(CMXDBEngine* engine)
{
    return ConnectFileStore(*this, engine, "dbf", MX_DRIVER_DBASE);
}

int CMXVectorEngine::CreateEmptyDatabase(CMXDBEngine* engine)
{
    if (!engine)
        return MX_RESULT_FAILURE;
    return CreateEmptyDatabaseAt(engine, engine->m_strPath);
}

int CMXVectorEngine::CreateEmptyDatabaseAt(CMXDBEngine* engine, const std::string& path)
{
    if (!engine || path.empty())
        return MX_RESULT_FAILURE;
    std::error_code error;
    if (fs::exists(path, error))
        return MX_RESULT_FAILURE; // an existing store is never replaced by an empty one
    // A store the program makes for kind 0 is an empty SQLite database under the
    // store's own path.
    if (engine->m_nKind == MX_DBKIND_ACCESS)
        return CMXOdbcStore::CreateEmptyStore(path) ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
    if (engine->m_nKind != MX_DBKIND_ZRA && engine->m_nKind != MX_DBKIND_DBASE)
        return MX_RESULT_FAILURE;
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return MX_RESULT_FAILURE;
    file.close();
    if (engine->m_nKind == MX_DBKIND_ZRA)
        engine->m_zraFile.Clear();
    return file ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

int CMXVectorEngine::WriteSeedWithDatabase(CMXRecordWriter& writer, CMXDBEngine* engine)
{
    const int nResult = WriteSeed(writer, MX_SEED_VERSION_CURRENT);
    if (nResult != MX_RESULT_SUCCESS || !engine)
        return nResult;
    return SaveStoreBack(engine);
}

namespace {

// Binds the data set to a new store made from the working copy: the binding record
// names it and it gets a working copy of its own. Returns the working copy to open.
std::string RebindToNewStore(CMXVectorEngine& dataSet, const std::string& working, const std::string& newStore,
                             const std::string& driver)
{
    dataSet.SetDescription((newStore + ";" + driver).c_str());
    const std::string newWorking = MXWorkingCopyOf(newStore);
    return MXCopyFileReplacing(working, newWorking) ? newWorking : working;
}

} // namespace

int CMXVectorEngine::SaveStoreBack(CMXDBEngine* engine)
{
    if (!engine)
        return MX_RESULT_SUCCESS;
    engine->ApplyEditHistory();
    if (engine->m_nKind != MX_DBKIND_ACCESS || !engine->IsOpen())
        return MX_RESULT_SUCCESS;
    std::string store;
    std::string ignored;
    SplitBinding(m_pszDescription, store, ignored);
    const std::string driver = engine->m_strDriver;
    std::string bound = engine->m_strPath;
    const std::string working = MXWorkingCopyOf(bound);
    const bool bWorkingCopy = !working.empty() && FileExists(working);
    engine->Close();
    bool ok = true;
    // An engine opened on the store itself has nothing to copy back.
    std::string reopen = bWorkingCopy ? working : bound;
    if (bWorkingCopy && !store.empty()) {
        // Never over an Access file: the operator may take a new SQLite store instead.
        std::string newStore;
        ok = MXSaveBackOrOfferNewStore(working, store, newStore) == MXSaveBackStatus::Saved;
        if (ok && !newStore.empty()) {
            reopen = RebindToNewStore(*this, working, newStore, driver);
            bound = newStore;
        }
    }
    engine->Open(reopen, driver, false);
    // Opening names the file opened; the engine's path keeps naming the store.
    engine->m_strPath = bound;
    engine->m_history.Clear();
    return ok ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
}

namespace {

int ImportZrmLike(CMXVectorEngine& dataSet, CMXDBEngine* engine, const char* pszMapExtension,
                  const char* pszAttributeExtension)
{
    CMXDBEngine* bridgeEngine = nullptr;
    if (engine) {
        const std::string attributes = MXFindCompanion(dataSet.m_pszFilePath, pszAttributeExtension);
        if (FileExists(attributes)) {
            engine->m_pVectorEngine = &dataSet;
            engine->m_nKind = MX_DBKIND_ZRA;
            engine->m_strPath = attributes;
            engine->m_strDriver = MX_DRIVER_ZRA;
            engine->m_nDataSetId = dataSet.m_nDataSetId;
            bridgeEngine = engine;
            if (std::string(pszMapExtension) == "zrm")
                dataSet.SetDescription((attributes + ";" + MX_DRIVER_ZRA).c_str());
        }
    }
    if (MXRunFormatHandler(MXFormatOperation::Read, pszMapExtension, dataSet, bridgeEngine, dataSet.m_pszFilePath) !=
        MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;
    dataSet.RecalcExtent();
    return MX_RESULT_SUCCESS;
}

} // namespace

int CMXVectorEngine::ImportZrm(CMXDBEngine* engine)
{
    return ImportZrmLike(*this, engine, "zrm", "zra");
}

int CMXVectorEngine::ImportZrb(CMXDBEngine* engine)
{
    return ImportZrmLike(*this, engine, "zrb", "zrn");
}

short CMXVectorEngine::OpenByExtension(const std::string& path, CMXDBEngine* engine)
{
    const std::string extension = MXPathExtension(path);
    m_pszFilePath = path;
    if (extension == "zrd" || extension == "kvs") {
        if (engine)
            engine->m_nKind = MX_DBKIND_ACCESS;
        // The file given is read, never whatever another reader has open.
        CMXRecordReader reader;
        if (reader.Open(path) != MX_RESULT_SUCCESS || ReadSeed(reader) != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
        return MX_RESULT_SUCCESS;
    }
    if (extension == "dxf" || extension == "dwg" || extension == "dgn") {
        if (MXRunFormatHandler(MXFormatOperation::Read, extension, *this, nullptr, path) != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
        if (extension == "dgn")
            RecalcExtent();
        return MX_RESULT_SUCCESS;
    }
    if (extension == "zrb" || extension == "zrm") {
        if (engine)
            engine->m_nKind = extension == "zrb" ? MX_DBKIND_ZRN : MX_DBKIND_ZRA;
        const int nResult = extension == "zrb" ? ImportZrb(engine) : ImportZrm(engine);
        if (nResult != MX_RESULT_SUCCESS)
            return MX_RESULT_FAILURE;
        ApplyPriorityTable(*this);
        return MX_RESULT_SUCCESS;
    }
    MXMessageBox("지원하지 않는 확장자 입니다.", std::string(), MXPromptIcon::Warning);
    return MX_RESULT_FAILURE;
}

void CMXVectorEngine::ApplyPriorityNames(const std::vector<std::string>& names)
{
    m_mxPriorityList.RemoveAll();
    for (const std::string& name : names) {
        const std::size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const std::size_t last = name.find_last_not_of(" \t");
        const std::string trimmed = name.substr(first, last - first + 1);
        if (const CMXSystemLayer* layer = FindSystemLayerByName(trimmed.c_str()))
            m_mxPriorityList.AddTail(layer->m_nLayerId);
    }
    CheckLayerPriority();
}

int CMXVectorEngine::ExportByExtension(const std::string& path, CMXDBEngine* engine)
{
    const std::string extension = MXPathExtension(path);
    if (extension == "kvs") {
        MXMessageBox("지원하지 않는 저장 포맷입니다.", std::string(), MXPromptIcon::Warning);
        return MX_RESULT_FAILURE;
    }
    if (extension == "dxf")
        return MXRunFormatHandler(MXFormatOperation::Export, extension, *this, nullptr, path);
    if (extension == "dwg")
        return ExportDwg(path);
    if (extension == "dgn")
        return ExportDgn(path, CMXCommonUtil::GetProgramFolder() + "seed.dgn", MXAppSettings().DGNTablePath);
    if (extension == "zrm" || extension == "zrb") {
        if (!engine && MXPrompt("No Database, Do you continue?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) ==
                           MXPromptAnswer::Cancel)
            return MX_RESULT_FAILURE;
        return MXRunFormatHandler(MXFormatOperation::Export, extension, *this, engine, path);
    }
    return MX_RESULT_FAILURE;
}

namespace {

int ExportThroughCadExchange(CMXVectorEngine& dataSet, const std::string& path, int nFileType)
{
    MXFormatOptions options;
    options.nCadFileType = nFileType;
    return MXRunFormatHandler(MXFormatOperation::Export, "dwg", dataSet, nullptr, path, options);
}

} // namespace

int CMXVectorEngine::ExportDwg(const std::string& path)
{
    return ExportThroughCadExchange(*this, path, 0);
}

int CMXVectorEngine::ExportCadDrawing(const std::string& path)
{
    return ExportThroughCadExchange(*this, path, 1);
}

int CMXVectorEngine::ExportDgn(const std::string& path, const std::string& seedFilePath,
                               const std::string& levelTablePath)
{
    MXFormatOptions options;
    options.seedFilePath = seedFilePath;
    options.levelTablePath = levelTablePath;
    return MXRunFormatHandler(MXFormatOperation::Export, "dgn", *this, nullptr, path, options);
}

// The data set's side of its attribute store: which store a data set has, opening it
// (on a working copy where the store must not be written), creating an empty one,
// saving the working copy back, and moving it along when the map is saved elsewhere.
#include "Database/MXDataSetStores.h"

#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Database/MXStoreMerge.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXStoreLink.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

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

// bInPlace: a dBase store works on the file itself instead of edits over it (batch runs).
bool ConnectFileStore(CMXVectorEngine& dataSet, CMXDBEngine* engine, const char* pszExtension, const char* pszDriver,
                      bool bInPlace)
{
    if (!engine)
        return false;
    const std::string store = MXFindCompanion(dataSet.m_pszFilePath, pszExtension);
    if (!FileExists(store))
        return false;
    engine->m_pVectorEngine = &dataSet;
    // Until the map is saved its .dbf is edited in memory over the file: nothing writes
    // the operator's file between two saves.
    if (engine->m_nKind == MX_DBKIND_DBASE && !engine->BindDbaseFile(store, !bInPlace))
        return false;
    if (!engine->Open(store, pszDriver, true))
        return false;
    engine->m_nDataSetId = dataSet.m_nDataSetId;
    engine->m_strPath = store;
    engine->m_strDriver = pszDriver;
    dataSet.SetDescription((store + ";" + pszDriver).c_str());
    return true;
}

// Binds the data set to a new store made from the working copy: the binding record
// names it and it gets a working copy of its own. Returns the working copy to open.
std::string RebindToNewStore(CMXVectorEngine& dataSet, const std::string& working, const std::string& newStore,
                             const std::string& driver)
{
    dataSet.SetDescription((newStore + ";" + driver).c_str());
    const std::string newWorking = MXWorkingCopyOf(newStore);
    return MXCopyFileReplacing(working, newWorking) ? newWorking : working;
}

// A map written as a seed file keeps its rows in the seed's store beside it: every table
// the engine holds (in memory, or a dBase file) is made there with the rows of the map's
// entities, and the same engine is bound to that store, so that every tool, dialog and
// pane holding it goes on with the store the map now names. A store that cannot be made
// is said; the engine then keeps its tables as they are.
void MoveRowsIntoSeedStore(CMXVectorEngine& dataSet, CMXDBEngine& engine)
{
    engine.GiveMadeEntitiesTheirRows();
    std::vector<std::pair<std::string, int>> entities;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer)
                    for (const CMXEntity* entity : layer->m_mxEntityList)
                        if (entity)
                            entities.emplace_back(group->m_pszName, entity->m_nId);
    const std::string store = MXReplaceExtension(dataSet.m_pszFilePath, "mdb");
    // The store is made beside its place and put there only when whole.
    const std::string made = store + ".kvnew";
    std::error_code error;
    fs::remove(made, error);
    std::string message;
    bool ok = CMXOdbcStore::CreateEmptyStore(made);
    if (ok) {
        CMXDBEngine seedStore;
        seedStore.m_nKind = MX_DBKIND_ACCESS;
        ok = seedStore.Open(made, MX_DRIVER_ACCESS, false) == 1 &&
             MXCopyMapRowsIntoNewStore(engine, seedStore, entities, message);
        seedStore.Close();
    }
    // Never over an Access file, nor over a file that is no store: the operator may take a
    // new store beside an Access file.
    std::string chosen;
    if (ok)
        ok = MXSaveBackOrOfferNewStore(made, store, chosen) == MXSaveBackStatus::Saved;
    fs::remove(made, error);
    if (!ok) {
        MXMessageBox(store + " 속성 저장소를 만들지 못했습니다" + (message.empty() ? "." : ": " + message) +
                         "\n속성은 지도와 함께 열려 있습니다. 이 지도의 속성은 아직 파일에 저장되지 않았습니다.",
                     std::string(), MXPromptIcon::Error);
        return;
    }
    const std::string bound = chosen.empty() ? store : chosen;
    engine.ForgetStore();
    engine.m_nKind = MX_DBKIND_ACCESS;
    engine.m_strDriver = MX_DRIVER_ACCESS;
    engine.m_strPath = bound;
    dataSet.SetDescription((bound + ";" + MX_DRIVER_ACCESS).c_str());
    if (!dataSet.ConnectDatabase(&engine, false))
        MXMessageBox(bound + " 속성 저장소를 열지 못했습니다. 속성은 이 파일에 저장되어 있습니다.", std::string(),
                     MXPromptIcon::Error);
    engine.m_nDataSetId = dataSet.m_nDataSetId;
    engine.m_strPath = bound;
    engine.m_strDriver = MX_DRIVER_ACCESS;
}

class CMXDataSetStores final : public IMXStoreLink
{
public:
    CMXDBEngine* NewEngine() override { return new CMXDBEngine(); }
    void DeleteEngine(CMXDBEngine* engine) override { delete engine; }
    bool IsOpen(const CMXDBEngine& engine) override { return engine.IsOpen(); }

    void AddEngine(CMXDBEngineArray& engines, CMXDBEngine* engine, short nDataSetId) override
    {
        engine->m_nDataSetId = nDataSetId;
        engines.Add(engine);
    }

    CMXDBEngine* FindEngine(const CMXDBEngineArray& engines, int nDataSetId) override
    {
        return engines.FindByDataSetId(nDataSetId);
    }

    CMXDBEngineArray* NewEngineArray() override { return new CMXDBEngineArray(); }

    CMXDBEngine* FirstEngine(const CMXDBEngineArray& engines) override
    {
        return engines.GetSize() > 0 ? engines.GetAt(0) : nullptr;
    }

    void DeleteEngineArray(CMXDBEngineArray* engines, bool bWithEngines) override
    {
        if (!engines)
            return;
        if (bWithEngines)
            for (int i = 0; i < engines->GetSize(); ++i)
                delete engines->GetAt(i);
        delete engines;
    }

    CMXDBEngine* CreateDatabaseEngine(CMXVectorEngine& dataSet) override
    {
        const std::string extension = MXPathExtension(dataSet.m_pszFilePath);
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
        engine->m_strPath = MXFindCompanion(dataSet.m_pszFilePath, storeExtension);
        engine->m_strDriver = pszDriver;
        engine->m_pVectorEngine = &dataSet;
        engine->m_nDataSetId = dataSet.m_nDataSetId;
        dataSet.SetDescription((engine->m_strPath + ";" + pszDriver).c_str());
        return engine;
    }

    bool ConnectDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bInPlace) override
    {
        if (!engine)
            return false;
        if (engine->m_nKind == MX_DBKIND_ZRA)
            return ConnectZraDatabase(dataSet, engine);
        if (engine->m_nKind == MX_DBKIND_DBASE)
            return ConnectFileStore(dataSet, engine, "dbf", MX_DRIVER_DBASE, bInPlace);
        return ConnectAccessDatabase(dataSet, engine, bInPlace);
    }

    bool ConnectAccessDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bInPlace) override
    {
        if (!engine)
            return false;
        const std::string store = MXFindCompanion(dataSet.m_pszFilePath, "mdb");
        if (FileExists(store) && !BindingReplacesAccessFile(store, dataSet.m_pszDescription)) {
            if (!OpenAccessStore(*engine, store, MX_DRIVER_ACCESS, bInPlace))
                return false;
            engine->m_nDataSetId = dataSet.m_nDataSetId;
            engine->m_strPath = store;
            engine->m_strDriver = MX_DRIVER_ACCESS;
            dataSet.SetDescription((store + ";" + MX_DRIVER_ACCESS).c_str());
            return true;
        }
        if (dataSet.m_pszDescription.empty())
            return false;
        std::string storedPath;
        std::string storedDriver;
        SplitBinding(dataSet.m_pszDescription, storedPath, storedDriver);
        if (!FileExists(storedPath)) {
            // The record names a store that is gone: forget it without marking a change.
            dataSet.m_pszDescription.clear();
            return false;
        }
        if (!OpenAccessStore(*engine, storedPath, storedDriver, bInPlace))
            return false;
        engine->m_nDataSetId = dataSet.m_nDataSetId;
        engine->m_strPath = storedPath;
        engine->m_strDriver = storedDriver;
        return true;
    }

    bool ConnectZraDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine) override
    {
        return ConnectFileStore(dataSet, engine, "zra", MX_DRIVER_ZRA, false);
    }

    bool ConnectDbaseDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine) override
    {
        return ConnectFileStore(dataSet, engine, "dbf", MX_DRIVER_DBASE, false);
    }

    int CreateEmptyDatabaseAt(CMXDBEngine* engine, const std::string& given) override
    {
        if (!engine)
            return MX_RESULT_FAILURE;
        const std::string path = given.empty() ? engine->m_strPath : given;
        if (path.empty())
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

    int SaveStoreBack(CMXVectorEngine& dataSet, CMXDBEngine* engine) override
    {
        if (!engine)
            return MX_RESULT_SUCCESS;
        engine->ApplyEditHistory();
        if (engine->m_nKind != MX_DBKIND_ACCESS || !engine->IsOpen())
            return MX_RESULT_SUCCESS;
        std::string store;
        std::string ignored;
        SplitBinding(dataSet.m_pszDescription, store, ignored);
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
                reopen = RebindToNewStore(dataSet, working, newStore, driver);
                bound = newStore;
            }
        }
        engine->Open(reopen, driver, false);
        // Opening names the file opened; the engine's path keeps naming the store.
        engine->m_strPath = bound;
        engine->m_history.Clear();
        return ok ? MX_RESULT_SUCCESS : MX_RESULT_FAILURE;
    }

    CMXDBEngine* PrepareMapPairEngine(CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& mapExtension,
                                      const std::string& attributeExtension) override
    {
        if (!engine)
            return nullptr;
        const std::string attributes = MXFindCompanion(dataSet.m_pszFilePath, attributeExtension);
        if (!FileExists(attributes))
            return nullptr;
        engine->m_pVectorEngine = &dataSet;
        engine->m_nKind = MX_DBKIND_ZRA;
        engine->m_strPath = attributes;
        engine->m_strDriver = MX_DRIVER_ZRA;
        engine->m_nDataSetId = dataSet.m_nDataSetId;
        if (mapExtension == "zrm")
            dataSet.SetDescription((attributes + ";" + MX_DRIVER_ZRA).c_str());
        return engine;
    }

    void SetKindForMapExtension(CMXDBEngine& engine, const std::string& extension) override
    {
        if (extension == "zrb")
            engine.m_nKind = MX_DBKIND_ZRN;
        else if (extension == "zrm")
            engine.m_nKind = MX_DBKIND_ZRA;
        else
            engine.m_nKind = MX_DBKIND_ACCESS;
    }

    void MoveStore(CMXVectorEngine& dataSet, CMXDBEngineArray& engines) override;
    void FollowMovedMap(CMXVectorEngine& dataSet, CMXDBEngineArray& engines) override;

    void TakeWrittenRows(CMXVectorEngine&, CMXDBEngine& engine) override
    {
        if (engine.m_nKind == MX_DBKIND_DBASE && !engine.m_strWrittenDbase.empty() &&
            engine.m_strWrittenDbase == engine.m_strPath)
            engine.BindDbaseFile(engine.m_strPath, engine.DbaseFile() != engine.m_strPath);
    }

    CMXDBEngine* OpenStoreToRead(const std::string& path, const std::string& driver) override
    {
        return MXOpenStoreToRead(path, driver);
    }
    bool MergeStoreTables(CMXDBEngine& source, CMXDBEngine& target, const std::vector<MXStoreRowCopy>& rows,
                          std::string& message, std::vector<std::string>& notes) override
    {
        return MXMergeStoreTables(source, target, rows, message, notes);
    }
    bool CopyStoreRow(CMXDBEngine& source, const std::string& sourceTable, CMXDBEngine& target,
                      const std::string& targetTable, int nSourceId, int nNewId) override
    {
        return MXCopyStoreRow(source, sourceTable, target, targetTable, nSourceId, nNewId);
    }
};

void CMXDataSetStores::MoveStore(CMXVectorEngine& dataSet, CMXDBEngineArray& engines)
{
    CMXDBEngine* oldEngine = engines.FindByDataSetId(dataSet.m_nDataSetId);
    if (!oldEngine)
        return;
    oldEngine->ApplyEditHistory();
    const std::string oldStore = oldEngine->m_strPath;
    const std::string oldWorking = MXWorkingCopyOf(oldStore);
    oldEngine->Close();
    std::string newStore = MXReplaceExtension(dataSet.m_pszFilePath, "mdb");
    std::error_code error;
    const bool bWorkingCopy = !oldWorking.empty() && fs::exists(oldWorking, error);
    const std::string source = bWorkingCopy ? oldWorking : oldStore;
    bool bCopied = false;
    if (!source.empty() && fs::exists(source, error)) {
        if (CMXOdbcStore::DetectFormat(newStore) == MXStoreFormat::Jet && !fs::equivalent(source, newStore, error)) {
            // An Access file is never written over: the operator may take a new store beside it.
            std::string chosen;
            if (MXSaveBackOrOfferNewStore(source, newStore, chosen) != MXSaveBackStatus::Saved || chosen.empty()) {
                // Declined: the data set stays bound to its old store.
                oldEngine->Open(bWorkingCopy ? oldWorking : oldStore, oldEngine->m_strDriver, false);
                oldEngine->m_strPath = oldStore;
                return;
            }
            newStore = chosen;
            bCopied = true;
        } else {
            bCopied = MXCopyFileReplacing(source, newStore);
        }
    }
    if (bCopied && source == oldWorking && oldWorking != MXWorkingCopyOf(newStore))
        fs::remove(oldWorking, error);
    const std::string driver = oldEngine->m_strDriver.empty() ? MX_DRIVER_ACCESS : oldEngine->m_strDriver;
    dataSet.SetDescription((newStore + ";" + driver).c_str());
    // The same engine takes the new store: tools, dialogs and panes that hold it go on
    // with the store the map now names.
    oldEngine->ForgetStore();
    oldEngine->m_nKind = MX_DBKIND_ACCESS;
    if (!dataSet.ConnectDatabase(oldEngine, false))
        MXFrameServices().AddCommandMessage(newStore + " 속성 저장소를 열지 못했습니다.", MX_COMMAND_ERROR);
    oldEngine->m_nDataSetId = dataSet.m_nDataSetId;
    oldEngine->m_strPath = newStore;
    oldEngine->m_strDriver = driver;
}

void CMXDataSetStores::FollowMovedMap(CMXVectorEngine& dataSet, CMXDBEngineArray& engines)
{
    CMXDBEngine* engine = engines.FindByDataSetId(dataSet.m_nDataSetId);
    if (!engine)
        return;
    const std::string extension = MXPathExtension(dataSet.m_pszFilePath);
    if (extension == "kvs" && engine->m_nKind != MX_DBKIND_ACCESS)
        return MoveRowsIntoSeedStore(dataSet, *engine);
    const int nKind = extension == "zrm" ? MX_DBKIND_ZRA : extension == "shp" ? MX_DBKIND_DBASE : -1;
    // A file that keeps no attributes of its own (a drawing) leaves the store as it is:
    // its tables live in memory, or in a store that no map writer writes.
    if (nKind < 0 || engine->m_nKind == nKind) {
        dataSet.ConnectDatabase(engine, false);
        return;
    }
    // The same engine is bound to the file written beside the new path, so that every tool,
    // dialog and pane holding it goes on with the store the map now names; the rows lie
    // where the writer put them (BindDbaseFile).
    engine->ForgetStore();
    engine->m_nKind = nKind;
    if (!dataSet.ConnectDatabase(engine, false)) {
        // No attribute file was written: the map goes on with tables in memory, which its
        // next save writes beside it.
        engine->ForgetStore();
        engine->m_nKind = MX_DBKIND_ZRA;
        engine->m_strPath.clear();
        engine->m_strDriver = MX_DRIVER_ZRA;
        engine->m_pVectorEngine = &dataSet;
        engine->m_zraFile.Init();
        engine->m_bOpen = 1;
        dataSet.m_pszDescription.clear();
    }
    engine->m_nDataSetId = dataSet.m_nDataSetId;
}

} // namespace

void MXInstallDataSetStores()
{
    static CMXDataSetStores stores;
    MXSetStoreLink(&stores);
}

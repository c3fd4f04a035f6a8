#pragma once
// How the data set and the map file set reach the attribute stores. The stores sit
// above the data set (they read its entities and follow its edit history), so this side
// sees only this interface; the database side installs its implementation at start
// (MXInstallDataCore). Until one is installed, maps open without their attributes.
#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXVectorEngine;

// A row a merge copies: the row of the source entity in the table of its layer group,
// and the table of the target that takes it.
struct MXStoreRowCopy
{
    std::string sourceTable;
    std::string targetTable;
    int nSourceId = 0;
};

class IMXStoreLink
{
public:
    virtual ~IMXStoreLink() = default;

    // ---- Engines as opaque handles ----
    // A new engine that is not open yet; null when no stores are installed.
    virtual CMXDBEngine* NewEngine() = 0;
    virtual void DeleteEngine(CMXDBEngine* engine) = 0;
    virtual bool IsOpen(const CMXDBEngine& engine) = 0;
    // Gives the engine the data set's number and adds it to the document's engines.
    virtual void AddEngine(CMXDBEngineArray& engines, CMXDBEngine* engine, short nDataSetId) = 0;
    virtual CMXDBEngine* FindEngine(const CMXDBEngineArray& engines, int nDataSetId) = 0;
    // A scratch list of engines (null when no stores are installed), its first engine
    // (null when empty), and deleting it, with or without the engines it lists.
    virtual CMXDBEngineArray* NewEngineArray() = 0;
    virtual CMXDBEngine* FirstEngine(const CMXDBEngineArray& engines) = 0;
    virtual void DeleteEngineArray(CMXDBEngineArray* engines, bool bWithEngines) = 0;

    // ---- The data set's store binding (CMXVectorEngine's members forward here) ----
    virtual CMXDBEngine* CreateDatabaseEngine(CMXVectorEngine& dataSet) = 0;
    virtual bool ConnectDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bInPlace) = 0;
    virtual bool ConnectAccessDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bInPlace) = 0;
    virtual bool ConnectZraDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine) = 0;
    virtual bool ConnectDbaseDatabase(CMXVectorEngine& dataSet, CMXDBEngine* engine) = 0;
    // An empty path: the engine's own.
    virtual int CreateEmptyDatabaseAt(CMXDBEngine* engine, const std::string& path) = 0;
    virtual int SaveStoreBack(CMXVectorEngine& dataSet, CMXDBEngine* engine) = 0;
    // Readies the engine for reading a ZRM pair (map extension "zrm" or "zrb") when the
    // attribute file beside the map exists; gives the engine to pass to the reader, or
    // null to read the map alone.
    virtual CMXDBEngine* PrepareMapPairEngine(CMXVectorEngine& dataSet, CMXDBEngine* engine,
                                              const std::string& mapExtension,
                                              const std::string& attributeExtension) = 0;
    // The store kind that a map file of the extension brings (zrd/kvs, zrm, zrb).
    virtual void SetKindForMapExtension(CMXDBEngine& engine, const std::string& extension) = 0;
    // After "save as": the data set's store is copied beside its new path and a new
    // engine bound to it replaces the old one in the document's engines.
    virtual void MoveStore(CMXVectorEngine& dataSet, CMXDBEngineArray& engines) = 0;
    // After a map file was written under the data set's new path (Save As, Export): the
    // data set's store becomes the attribute file written beside that path, so that no
    // edit reaches the store of the file it was read from. A store of another kind than
    // the new file's (a .dbf for a ZRM map) is replaced by one of that kind.
    virtual void FollowMovedMap(CMXVectorEngine& dataSet, CMXDBEngineArray& engines) = 0;
    // After a map file was written with the engine's rows under the data set's own path
    // (Save): the store takes its rows where the writer put them (a dBase store works on a
    // fresh copy of the file written, its rows bound as written).
    virtual void TakeWrittenRows(CMXVectorEngine& dataSet, CMXDBEngine& engine) = 0;

    // ---- Merging another map's attributes (the data set's merge) ----
    // A new engine opened on the store as it is (no working copy), to read from; null
    // when it does not open.
    virtual CMXDBEngine* OpenStoreToRead(const std::string& path, const std::string& driver) = 0;
    // Adds to the target every table and field of the source that it lacks, and makes
    // room for every value of the rows to copy. Every name, type and value is checked
    // before anything changes: false, with the message to show and the target unchanged,
    // when one cannot be kept whole. `notes` gets a line for each change made to a table
    // the target had.
    virtual bool MergeStoreTables(CMXDBEngine& source, CMXDBEngine& target, const std::vector<MXStoreRowCopy>& rows,
                                  std::string& message, std::vector<std::string>& notes) = 0;
    // Copies the source row of the entity (table of the source group) into the target
    // table under the new id, field by field by name; false when there is no such row.
    virtual bool CopyStoreRow(CMXDBEngine& source, const std::string& sourceTable, CMXDBEngine& target,
                              const std::string& targetTable, int nSourceId, int nNewId) = 0;
};

// The installed link, or one that binds no store.
IMXStoreLink& MXStoreLink();
// Installs the link (nullptr: none). The caller keeps ownership.
void MXSetStoreLink(IMXStoreLink* link);

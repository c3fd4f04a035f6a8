#pragma once
// The document's loaded data sets: one active data set, which editing acts on, and the
// reference data sets shown beside it. The set numbers its data sets, keeps the union
// of their extents, opens a seed file with the data sets its reference section names,
// and saves, autosaves and exports them by the extension of their files.
//
// Every save writes a complete new file beside the target and renames it over the
// target, so a failed save leaves the previous file as it was and reports
// MX_RESULT_FAILURE. Only seed files (.kvs) carry the reference section and trailer.
//
// One program at a time writes a map: every data set that enters the set takes a hold on
// its map (CMXFileLock). A map another program holds is opened read-only - the operator is
// told who holds it, and it is written only under another name - and before any save the
// files are checked against how they stood when read: a change made since by someone
// else is written over only when the operator says so.
#include "Vector/Data/MXMBR.h"
#include "Vector/Engine/MXDataSetDirectory.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXFileLock;
struct MXMapHold;
class CMXRecordReader;
class CMXRecordWriter;
class CMXUndoManager;
class CMXVectorEngine;

class CMXMapFileSet : public IMXDataSetDirectory
{
public:
    CMXMapFileSet();
    // Frees every data set. Every way a data set leaves the set (the destructor,
    // RemoveById, RemoveAll) announces it first (MXDataSetObserver.h), while it is still
    // whole, so that the windows and tools keeping anything of it let go.
    ~CMXMapFileSet() override;
    CMXMapFileSet(const CMXMapFileSet&) = delete;
    CMXMapFileSet& operator=(const CMXMapFileSet&) = delete;

    // ---- Set management ----

    // Gives the data set the next number, grows the union extent and takes it over. 1.
    int Add(CMXVectorEngine* dataSet);
    // Frees the data set with the number (1 also when there is none), announced first.
    // Its edit records go before it, since they may hold its entities.
    int RemoveById(short nId);
    // Frees every data set, announced first (the edit history is cleared before they
    // go); numbering restarts at 0.
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_dataSets.size()); }
    void MoveFirst() { m_itCursor = m_dataSets.begin(); }
    CMXVectorEngine* GetNext();
    // The data set at the list position; null when the index is out of range.
    CMXVectorEngine* GetAt(short nIndex) const;
    CMXVectorEngine* FindById(short nId) override;
    short GetActiveId() const override { return m_nActiveId; }
    // The first data set whose path equals the text ignoring case.
    CMXVectorEngine* FindByPath(const std::string& path);
    CMXVectorEngine* GetActive() { return FindById(m_nActiveId); }
    // Recomputes every extent bottom-up; returns the number of entities.
    int RecalcExtents();

    // ---- A write from another thread ----

    // While another thread writes into a data set of the set (an import's merge), the
    // window thread neither reads nor changes any of them: every window of the map draws
    // what it drew before, commands are refused and outside input waits. Set and read on
    // the window thread only.
    void SetWriteHeld(bool bHeld) { m_bWriteHeld = bHeld; }
    bool IsWriteHeld() const { return m_bWriteHeld; }

    // ---- One program writing a map ----

    // Notes how the map's files stand before they are read, for a caller that reads a map
    // itself and adds the data set afterwards: a save asks before writing over a change
    // made after this.
    void NoteFilesBeforeRead(const std::string& path);
    // Who holds the data set's map in another program (the map was opened read-only);
    // empty when this program holds it, or when no hold can be taken there.
    std::string HeldElsewhereBy(const CMXVectorEngine& dataSet) const;
    // Before the data set is written under its own path: the map must be this program's
    // (taken now when its holder has gone; otherwise the operator is told who holds it),
    // and files changed on disk since they were read are written over only when the
    // operator agrees (No is the default). MX_RESULT_SUCCESS: write; MX_RESULT_CANCELLED:
    // nothing may be written, the operator knows why.
    int CheckBeforeWrite(CMXVectorEngine& dataSet);
    // The data set's files as they stand now are what it holds: called after a save that
    // wrote them (by the savers here; by a caller that writes the store back itself).
    void NoteFilesWritten(const CMXVectorEngine& dataSet);
    // Takes the maps that this program itself held when they were read (a map opened again
    // while open), once the document that held them has closed.
    void TakeHeldMaps();

    // ---- Opening ----

    // Opens a seed file as a new data set with the data sets its reference section
    // names (unless bSkipReferences); binds an attribute engine when an array is given.
    // A reference that cannot be read is dropped with a message. 1 / 5.
    int OpenSeedWithReferences(const std::string& path, CMXDBEngineArray* engines, bool bSkipReferences);
    // Fills the (empty) data set whose path is exactly the given one, by its file's format
    // (a map of another format with its store, when an array is given); a failure removes
    // that data set. 1 / 5.
    int LoadReference(const std::string& path, CMXDBEngineArray* engines = nullptr);
    // Reads the trailer at the reader's position into the active data set's priority
    // list. 1 / 5 (the list then is unchanged).
    int ReadTrailer(CMXRecordReader& reader);
    // The set's count, the active data set's path and its priority record.
    int WriteTrailer(CMXRecordWriter& writer);
    // The reference section: the other data sets' paths and visibility bytes.
    void WriteReferences(CMXRecordWriter& writer);
    // Opens any supported map file into the set. 1 / 0.
    int OpenFile(const std::string& path, CMXDBEngineArray* engines, bool bSkipReferences);
    // Every shapefile of the folder as a data set of its own with a dBase attribute
    // engine on its .dbf, added to the array (defined with the shapefile exchange). 1.
    int ImportShapeFolder(const std::string& folder, CMXDBEngineArray* engines);
    // Every data set of the set, with the rows of the array's engines, as one ZRM text
    // map; the entities are renumbered from 0 across the set (defined with the ZRM
    // bridge). 1 / 5.
    int WriteAsOneZrm(const std::string& path, CMXDBEngineArray* engines, int nDimension);

    // ---- Saving (1 / 5) ----
    // (bRemap is kept for the callers: the hold on a map no longer depends on its file.)

    int SaveActive(bool bRemap);
    int SaveActiveWithDatabase(CMXDBEngine* engine, bool bRemap);
    int SaveActiveAs(const std::string& newPath, CMXDBEngineArray* engines, short nVersionSelector);
    int SaveActiveAsVersion(const std::string& newPath, short nVersionSelector);
    // Each data set with the engine the array holds for it (none: its map file alone),
    // whose tables a ZRM or shapefile writer writes beside the map, in list order. Each is
    // saved whole before the next (`saved` is called with it once it is written); the
    // first that cannot be saved ends the run, and it and those after it stay as they were:
    // its result is the run's (MX_RESULT_CANCELLED when the operator declined a question
    // about it), and ppStopped, when given, is set to it (null when the run went through).
    int SaveAll(bool bRemap, CMXDBEngineArray* engines = nullptr,
                const std::function<void(CMXVectorEngine&)>& saved = {}, CMXVectorEngine** ppStopped = nullptr);
    // Saves one data set as a stand-alone seed file (no references; the trailer names
    // the active data set).
    int SaveSeedFileOf(CMXVectorEngine* dataSet, bool bRemap);
    // The same; the engine is taken for callers that hold one and is not used: its
    // store is saved back by the caller.
    int SaveSeedFileOf(CMXVectorEngine* dataSet, CMXDBEngine* engine, bool bRemap);
    // Saves one data set of the set by its file's format, with its attribute engine
    // (null: none), reporting a failure.
    int SaveDataSetOf(CMXVectorEngine* dataSet, CMXDBEngine* engine);
    // Writes a complete seed file of the active data set to its ".kvk" companion,
    // whatever the data set's own format; the modified flag stays as it was.
    int Autosave();
    // Writes a copy of the active data set in the format of the path. MX_RESULT_CANCELLED
    // when the operator declined one of the writer's questions (nothing written).
    int ExportActive(const std::string& path, CMXDBEngineArray* engines);

    std::list<CMXVectorEngine*> m_dataSets;
    short m_nActiveId = 0;
    std::list<CMXVectorEngine*>::iterator m_itCursor = m_dataSets.end();
    CMXMBR m_mxUnionMBR;
    short m_nNextDataSetId = 0;
    // The document's edit history (not owned); cleared before a data set is freed.
    CMXUndoManager* m_pUndoManager = nullptr;

private:
    // The read-only question; false when the operator declines. Afterwards the file
    // is writable.
    static bool ConfirmOverwrite(const std::string& path);
    // The seed file of a data set: its data-set part, then the reference section (all
    // other data sets, or none) and the trailer, written beside the path and renamed.
    int WriteSeedFile(CMXVectorEngine& dataSet, const std::string& path, short nVersionSelector, bool bWithReferences,
                      bool bKeepModified);
    // Saves one data set by the extension of its path (WriteDataSet), over a file read
    // only in part only when the operator agrees.
    int SaveDataSet(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bWithReferences, bool bMessage);
    int WriteDataSet(CMXVectorEngine& dataSet, CMXDBEngine* engine, bool bWithReferences, bool bMessage);
    // The one writer of a map file with its rows under the data set's own path (ZRM,
    // shapefile): the format's writer writes the map and the store's rows, then the store
    // takes its rows where the writer put them. 1 / 5 / MX_RESULT_CANCELLED.
    int WriteMapAndRows(CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path);
    // The same under a new path (Save As into another format, Export to ZRM): the data set
    // takes the new path, and its engine (the same one, never replaced) is bound to what
    // was written beside it; the map is unmodified afterwards. A failure leaves the data
    // set under its old path and its store as it was.
    int WriteUnderNewPath(CMXVectorEngine& dataSet, CMXDBEngineArray* engines, const std::string& newPath,
                          short nVersionSelector);
    // Before the data set is written over a file it read only in part: unedited, nothing
    // is written (1); edited, the operator is asked, and No gives MX_RESULT_CANCELLED.
    // -1: write.
    static int KeepPartlyReadFile(CMXVectorEngine& dataSet, const std::string& path);
    // Moves the active data set's attribute store along with a Save As.
    void MoveStore(CMXVectorEngine& dataSet, CMXDBEngineArray& engines);
    void FreeDataSets();

    // The hold of a data set entering the set: its map taken, or the operator told who
    // holds it.
    void HoldMapOf(CMXVectorEngine& dataSet);
    void ReleaseMapOf(short nId);
    // Tells the operator that another program holds the data set's map.
    void TellReadOnly(const CMXVectorEngine& dataSet, const std::string& holder) const;
    // Before a write to a path other than the data set's own (Save As, Export): a map that
    // another program holds there is not written. The hold taken on the path is given back
    // in `target` (none when the path is the data set's own, or no hold can be taken).
    int HoldTarget(CMXVectorEngine& dataSet, const std::string& path, std::unique_ptr<CMXFileLock>& target);
    // The data set now lives under the path its target hold stands for.
    void MoveHold(CMXVectorEngine& dataSet, std::unique_ptr<CMXFileLock> target);

    std::map<short, std::unique_ptr<MXMapHold>> m_holds;
    // How maps' files stood before a read, until the data set read from them is added.
    std::map<std::string, std::unique_ptr<MXMapHold>> m_holdsBeforeRead;
    bool m_bWriteHeld = false;
};

// The .dbf of a shapefile map saved without a store (its store disconnected, or none that
// the shapefile writer takes): a save would replace it by a table of no attributes. Empty
// when there is none, or when the map is no shapefile map.
std::string MXUnboundDbaseOf(const CMXVectorEngine& dataSet, const CMXDBEngine* engine);
// The operator's text for that: the map, its .dbf, and that both were left as they are.
std::string MXUnboundDbaseText(const std::string& path, const std::string& dbf);
// The operator's text for a write over a file the data set read only in part: the file
// and what reading left out of it, which the write would lose.
std::string MXPartlyReadLossText(const std::string& path, const std::string& leftOut);

#pragma once
// The one map document: the open map as a map file set (the active data set and its
// references), the editing managers that work on it and one attribute engine per data
// set. Only one document exists at a time: the main frame closes the open one before
// it opens another.
//
// The document opens a file by its extension (seed files, CAD, DGN and shapefile
// imports, the ZRM pairs), or, when the frame asked for a new map, makes the map from
// the seed file and saves it at once under the chosen name.

#include "Control/MXModelessDialogs.h"
#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Database/MXMadeEntityRows.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXSnap.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"

#include <string>
#include <vector>

class CMainFrame;
class CMXSystemLayer;
class CMXVectorEngine;
class QWidget;

class CKartoviaDoc;

// What the document asks of each map view once a map is open: forget the view
// history, take the document's map file set and start picking single entities. The
// map view implements it; a view without it is only asked to show the whole map.
class IMXDocumentView
{
public:
    virtual ~IMXDocumentView() = default;
    virtual void OnDocumentOpened(CKartoviaDoc& document) = 0;
    // A data set of the document is about to be freed (still whole): the tool started on
    // it ends, and picks of its entities are dropped. Every view says what it lets go.
    virtual void OnDataSetLeaving(CMXVectorEngine&) = 0;
    // The document is being freed (still whole) while the view points into it: the view
    // lets go of it and of everything it holds of it, and never reaches it again.
    virtual void OnDocumentGone(CKartoviaDoc&) {}
};

class CKartoviaDoc : public IMXMapDocument
{
public:
    // pFrame: the main frame whose panes and services follow the document (null: a
    // document without windows, as in a batch run; it then opens files as mode 0).
    explicit CKartoviaDoc(CMainFrame* pFrame = nullptr);
    // Frees the data sets and every attribute engine the document holds.
    ~CKartoviaDoc() override;
    CKartoviaDoc(const CKartoviaDoc&) = delete;
    CKartoviaDoc& operator=(const CKartoviaDoc&) = delete;

    CMXMapFileSet& GetMapFileSet() { return m_mapFileSet; }
    CMXSelect& GetSelect() override { return m_select; }
    CMXSnap& GetSnap() { return m_snap; }
    CMXUndoManager& GetUndoManager() { return m_undoManager; }
    CMXDBEngineArray& GetDBEngines() { return m_dbEngines; }
    // The map file set's active data set; null when none.
    CMXVectorEngine* GetActiveVectorEngine() { return m_mapFileSet.GetActive(); }
    const std::string& GetPathName() const { return m_strPath; }
    short GetAutosaveDataSet() const { return m_nAutosaveDataSet; }
    std::uint32_t GetBackground() const { return m_crBackground; }

    // A document for a new, unnamed map: the path becomes the frame's title.
    bool OnNewDocument();
    // Opens the map at the path by its extension; false leaves nothing loaded.
    bool OnOpenDocument(const std::string& path);
    // The two halves of an open. ReadDocument reads the file into the document
    // without touching the frame or any view (nOpenMode 1 makes a new map from the
    // seed file); a file that cannot be read is reported, naming it and why, and
    // gives false. ShowDocument then hands the read map to the frame and the views
    // and reports a partly read file.
    bool ReadDocument(const std::string& path, int nOpenMode);
    bool ShowDocument();
    // Asks the frame's close question (unless the whole application is closing) and
    // resets the frame's services. false: the operator kept the document open.
    bool OnCloseDocument();
    // Lets the frame clear its document controls (not in print mode).
    void DeleteContents();
    // Save As (57604): asks for a new name of the active data set's format; true when
    // the map was saved under it.
    bool OnFileSaveAs();
    // Save (57603): the active data set by its format, with its attribute store. A map
    // read only in part is not written over its file: unedited nothing is written,
    // edited the operator hears what would be lost and may save it under another name.
    // Save all (30002): every data set by its format, then every attribute store.
    // Each empties the edit history and removes the autosave file once the map is
    // on disk; false when a save failed (reported in an error box naming the file that
    // failed, the map stays as it is) or the operator declined or cancelled it (said in
    // a command-window line).
    bool SaveActive();
    bool SaveAll();
    // File Export (30004) of the active data set to the path. An export to a ZRM map
    // moves the map there, its attribute store with it, as Save As does: the document
    // takes the new name and the edits up to the export are its saved state. The file
    // set's result (1 or 5).
    int ExportActive(const std::string& path);
    // Any data set with changes not yet saved.
    bool IsModified() const;
    // Removes the active data set's autosave file (".kvk"), which has no use once
    // the map on disk is up to date.
    void RemoveAutosaveFile();
    // Makes the layer the active data set's active layer and gives its attributes to
    // the drawing attributes and the frame.
    void SetActiveSystemLayer(CMXSystemLayer* pActiveLayer);
    // bAddToRecent also puts the path on top of the frame's recent files.
    void SetPathName(const std::string& path, bool bAddToRecent = true);

    // The map views of the document's windows, first window first.
    std::vector<QWidget*> Views() const override;
    // A view that points into the document says so while it does. The document tells
    // each one still attached when it goes: a window whose deletion is still posted
    // when the map closes outlives the document.
    void AttachView(IMXDocumentView* pView);
    void DetachView(IMXDocumentView* pView);
    // Whether a view other than this one points into the document.
    bool HasOtherView(const IMXDocumentView* pView) const;

private:
    // Save and Save As without their closing line: MX_RESULT_SUCCESS, MX_RESULT_FAILURE
    // (reported) or MX_RESULT_CANCELLED (the operator declined; nothing written).
    int SaveActiveResult();
    int SaveAsResult();
    // A new data set made from the seed file; bSeedMissing tells that the seed could
    // not be read and the default layer was made instead. Null when even that failed.
    CMXVectorEngine* CreateFromSeed(const std::string& path, bool& bSeedMissing);
    // Reads a file other than a seed file into the data set by its extension. A failed
    // import is reported; false when nothing was read (the map is refused), true when
    // the map opens with what was read.
    bool ImportByExtension(CMXVectorEngine& dataSet, const std::string& extension);
    // The layer the open map starts with, made when the data set has none; null when
    // no layer can be found.
    CMXSystemLayer* FindStartLayer(CMXVectorEngine& dataSet);

    CMainFrame* m_pFrame;
    std::vector<IMXDocumentView*> m_attachedViews;
    CMXMapFileSet m_mapFileSet;
    CMXSelect m_select;
    CMXUndoManager m_undoManager;
    CMXDBEngineArray m_dbEngines;
    // Steps the attribute change histories with Undo and Redo.
    CMXAttributeHistoryFollower m_attributeFollower{m_dbEngines};
    // Gives the entities an edit makes from others their sources' rows as it is recorded.
    CMXMadeEntityRows m_madeRows{m_dbEngines, m_mapFileSet};
    CMXSnap m_snap;
    std::string m_strPath;
    // What ReadDocument leaves for ShowDocument.
    CMXSystemLayer* m_pStartLayer = nullptr;
    bool m_bNewMap = false;
    bool m_bSeedMissing = false;
    std::string m_strOpenWarning;
    // Why an attribute file beside the map could not be used; part of the open warning.
    std::string m_strStoreWarning;
    // The data set whose attribute engine the autosave handles.
    short m_nAutosaveDataSet = 0;
    std::uint32_t m_crBackground = 0xFFFFFF;
};

// The extension the document opens a file by: the text after the last dot (the whole
// path when there is none), lower-cased.
std::string MXDocumentExtension(const std::string& path);

// Brings the engine's tables in line with the edit history and, for a store used
// through a working copy, copies that copy over the store the engine is connected to
// (never a path named by file contents), then opens the engine on the copy again.
// false when the store could not be written. The engine goes on naming the store.
bool MXWriteBackStore(CMXDBEngine& engine);

// After a save of a data set that has no store in the engines (its store disconnected, or
// one that could not be used): the attribute file beside its map (a .zra, .zrn or .mdb),
// which the save did not write, is named to the operator as left as it is.
void MXTellAttributeFileLeft(const CMXVectorEngine& dataSet, const CMXDBEngineArray& engines);

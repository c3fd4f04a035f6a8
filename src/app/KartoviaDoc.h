#pragma once
// The one map document: the open map as a map file set (the active data set and its
// references), the editing managers that work on it and one attribute engine per data
// set. Only one document exists at a time.

#include "Database/MXDBEngine.h"
#include "Vector/MXMapFileSet.h"
#include "Vector/MXSelect.h"
#include "Vector/MXSnap.h"
#include "Vector/MXUndoManager.h"

#include <string>

class CMXVectorEngine;

class CKartoviaDoc
{
public:
    CKartoviaDoc();
    ~CKartoviaDoc();
    CKartoviaDoc(const CKartoviaDoc&) = delete;
    CKartoviaDoc& operator=(const CKartoviaDoc&) = delete;

    CMXMapFileSet& GetMapFileSet() { return m_mapFileSet; }
    CMXSelect& GetSelect() { return m_select; }
    CMXSnap& GetSnap() { return m_snap; }
    CMXUndoManager& GetUndoManager() { return m_undoManager; }
    CMXDBEngineArray& GetDBEngines() { return m_dbEngines; }
    // The map file set's active data set; null when none.
    CMXVectorEngine* GetActiveVectorEngine() { return m_mapFileSet.GetActive(); }
    const std::string& GetPathName() const { return m_strPath; }

private:
    CMXMapFileSet m_mapFileSet;
    CMXSelect m_select;
    CMXUndoManager m_undoManager;
    CMXDBEngineArray m_dbEngines;
    CMXSnap m_snap;
    std::string m_strPath;
    // The data set whose attribute engine the autosave handles.
    short m_nAutosaveDataSet = 0;
    std::uint32_t m_crBackground = 0xFFFFFF;
};

#pragma once
// The history of the layers' on/off states behind the layer docking bar: every change of
// visibility is preceded by a snapshot of all layers' states, so that Undo steps back
// exactly one change and Redo steps forward again; named snapshots can be stored and
// restored. Layers are identified by data-set number and layer number, never by
// pointer, so a snapshot outlives layers that are deleted meanwhile (they are skipped).
#include <vector>

class CMXMapFileSet;

// One layer's on/off state.
class CMXViewOnOffRecord
{
public:
    CMXViewOnOffRecord() = default;
    CMXViewOnOffRecord(short nDataSetId, short nLayerId, int nState)
        : m_nDataSetId(nDataSetId), m_nLayerId(nLayerId), m_nState(nState)
    {}
    virtual ~CMXViewOnOffRecord() = default;
    CMXViewOnOffRecord(const CMXViewOnOffRecord&) = default;
    CMXViewOnOffRecord& operator=(const CMXViewOnOffRecord&) = default;

    short m_nDataSetId = 0;
    short m_nLayerId = 0;
    int m_nState = 0;
};

using MXViewOnOffRecordList = std::vector<CMXViewOnOffRecord>;

class MXViewOnOffMemento
{
public:
    MXViewOnOffMemento() = default;
    virtual ~MXViewOnOffMemento() = default;

    // Sets the current record and appends a copy to the working list.
    void AddRecord(short nDataSetId, short nLayerId, int nState);
    // A record for every layer of every data set, in file-set order.
    void AddRecords(CMXMapFileSet& fileSet);
    // The working list becomes the newest undo step; the redo steps no longer apply.
    void SaveState();
    // Snapshot of the states as they are, then SaveState: called before each change.
    void RecordState(CMXMapFileSet& fileSet);
    // Back one step: the states as they are go to the redo list, the newest undo step
    // is applied. False when there is nothing to undo.
    bool Undo(CMXMapFileSet& fileSet);
    bool Redo(CMXMapFileSet& fileSet);
    // The working list becomes a new stored state (its index is the stored count - 1).
    void StoreState();
    // Applies the stored state of the index; false (nothing changed) for an index out of
    // range.
    bool RestoreStored(int nIndex, CMXMapFileSet& fileSet);

    // Sets each listed layer's on flag; records of a data set or layer that no longer
    // exists are skipped.
    static void Apply(const MXViewOnOffRecordList& records, CMXMapFileSet& fileSet);

    int GetUndoCount() const { return static_cast<int>(m_listUndo.size()); }
    int GetRedoCount() const { return static_cast<int>(m_listRedo.size()); }
    int GetStoredCount() const { return static_cast<int>(m_listStored.size()); }

    CMXViewOnOffRecord m_current;
    MXViewOnOffRecordList m_listWorking;
    std::vector<MXViewOnOffRecordList> m_listUndo;
    std::vector<MXViewOnOffRecordList> m_listRedo;
    std::vector<MXViewOnOffRecordList> m_listStored;
};

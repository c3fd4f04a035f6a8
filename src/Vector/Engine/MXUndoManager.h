#pragma once
// The edit history of the document. Every edit of entities is recorded as one record;
// Undo and Redo step through the records by unlinking and linking the recorded entity
// objects in their system layers, never copying them. The records are also the change
// log from which the attribute tables and the framework database catch up with the
// edits, after which the history is cleared.
//
// Ownership: the manager owns its records. An entity a record points to belongs to its
// data set while it is linked into a layer, and to the history while it is not: the
// 'before' entities of the records on the undo stack and the 'after' entities of the
// records on the redo stack are outside the model, and the history frees exactly those.
#include "Vector/Data/MXCursorList.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class CMXVectorEngine;
class IMXDataSetDirectory;

// Kinds of a record.
enum MXUndoKind : int
{
    MX_UNDO_ADDED = 1,
    MX_UNDO_DELETED = 2,
    MX_UNDO_MODIFIED = 3,
};

class CMXUndoRecord
{
public:
    // The data set whose layers hold the change's entities (else the active one).
    short m_nDataSetId = 0;
    int m_nKind = 0;
    // The deleted entities (kind 2) or the old versions (kind 3).
    CMXCursorList m_mxBeforeList;
    // The added entities (kind 1) or the new versions (kind 3).
    CMXCursorList m_mxAfterList;
    // Kind 1 only, for operations whose new entities take over their source's
    // attributes: the entities the added ones were made from. Not used by undo or redo.
    CMXCursorList m_mxExtraList;
    // The view mode code of the tool that made the change.
    short m_nOperation = 0;
    // Where the follower's own history stood when the record was pushed, and how many
    // steps undoing the record took it back (IMXUndoFollower).
    int m_nFollowerMark = -1;
    int m_nFollowerSteps = 0;
};

// What steps back and forward with the edit history besides the entities: the attribute
// change history that the edits of a data set leave. The document installs it.
class IMXUndoFollower
{
public:
    virtual ~IMXUndoFollower() = default;
    // A record of the data set was pushed: where the follower's history stands now (a
    // negative mark: it has none).
    virtual int Mark(short nDataSetId) = 0;
    // The record is undone: the data set's history steps back to the mark. Returns the
    // number of steps taken.
    virtual int StepBack(short nDataSetId, int nMark) = 0;
    // The record is redone: as many steps forward again.
    virtual void StepForward(short nDataSetId, int nSteps) = 0;
};

// What gives the entities an edit made their rows as the edit is recorded: an entity
// made from another takes its source's row at that moment. The document installs it.
class IMXMadeEntityRows
{
public:
    virtual ~IMXMadeEntityRows() = default;
    // The record was just pushed.
    virtual void GiveRows(const CMXUndoRecord& record) = 0;
};

// A window that shows the map follows the history: every record made, and every record
// undone or redone, tells it which entities came and went. Each window of a map follows
// it on its own (what it caches of the layers is its own).
class IMXUndoWatcher
{
public:
    virtual ~IMXUndoWatcher() = default;
    // A new record was pushed: the change it names has been made.
    virtual void OnRecordAdded(const CMXUndoRecord& record) = 0;
    // The record was undone (bForward false) or redone. bExact: the step took out of the
    // layers exactly the entity objects the record names (LastStepWasExact).
    virtual void OnRecordStepped(const CMXUndoRecord& record, bool bForward, bool bExact) = 0;
};

class CMXUndoManager
{
public:
    CMXUndoManager() = default;
    // Clear.
    ~CMXUndoManager();
    CMXUndoManager(const CMXUndoManager&) = delete;
    CMXUndoManager& operator=(const CMXUndoManager&) = delete;

    // Records kind 1 (the entities go to 'after', the sources to 'extra' when the
    // operation's new entities take over their source's attributes), kind 2 (the
    // entities go to 'before') or any other kind (nothing kept). The record belongs to
    // its entities' data set. The lists stay the caller's: their pointers are copied (which
    // moves their cursors to the end). A new record ends what can be redone: the redo
    // stack is emptied and the entities only it held are freed. Returns 1.
    int AddRecord(int nKind, CMXCursorList* pEntities, short nOperation, CMXCursorList* pSources = nullptr);
    // Records kind 3: the old versions to 'before', the new ones to 'after'. Returns 1.
    int AddModifyRecord(CMXCursorList* pOldEntities, CMXCursorList* pNewEntities, short nOperation);
    // Reverse the newest record / apply the newest undone record again; nothing when
    // that stack is empty. Only the layers' entity lists change. Return 1.
    int Undo();
    int Redo();
    // Frees the entities that only the history holds, then every record.
    void Clear();
    // Whether the last Undo or Redo took out of the layers exactly the entity objects its
    // record names (not, for want of them, others found by id or by a walk of the layer).
    bool LastStepWasExact() const { return m_bLastStepExact; }
    // Drops the records of one data set (which is about to go) from both stacks, freeing
    // the entities only they hold; the records of the other data sets stay, in order.
    void ForgetDataSet(short nDataSetId);
    // As Clear, but for the undo records fnKeep names, which stay, in order (edits that
    // could not be carried over yet): the others and the redo stack go, and so do the
    // entities outside the model that no kept record names.
    void ClearExcept(const std::function<bool(const CMXUndoRecord&)>& fnKeep);

    // The records, oldest first, for the tables that catch up with the edits.
    const std::vector<std::unique_ptr<CMXUndoRecord>>& GetUndoList() const { return m_undoList; }
    const std::vector<std::unique_ptr<CMXUndoRecord>>& GetRedoList() const { return m_redoList; }
    bool CanUndo() const { return !m_undoList.empty(); }
    bool CanRedo() const { return !m_redoList.empty(); }

    // The document's map file set (not owned); without one, records belong to data set 0
    // and undo and redo touch no layer.
    IMXDataSetDirectory* m_pMapFileSet = nullptr;
    // Steps with undo and redo (not owned); none: nothing else steps.
    IMXUndoFollower* m_pFollower = nullptr;
    // Gives made entities their rows as they are recorded (not owned); none: the rows are
    // given with the next save.
    IMXMadeEntityRows* m_pMadeRows = nullptr;
    // Told of every record made and every step, in the order they were added (not owned;
    // a watcher removes itself before it goes). Adding one twice adds it once.
    void AddWatcher(IMXUndoWatcher* watcher);
    void RemoveWatcher(IMXUndoWatcher* watcher);

private:
    short GetActiveDataSetId() const;
    CMXVectorEngine* FindDataSet(short nId) const;
    void PushRecord(std::unique_ptr<CMXUndoRecord> record);
    // Takes the newest record of one stack, applies it (redo) or reverses it (undo) and
    // pushes it on the other.
    using Records = std::vector<std::unique_ptr<CMXUndoRecord>>;
    void MoveNewest(Records& from, Records& to, bool bForward);
    // Frees the entities that only the redo records hold and empties the redo stack.
    void DiscardRedo();
    // Every entity an undo record names, before or after its change.
    std::unordered_set<CMXEntity*> EntitiesOfUndoRecords() const;
    template <typename Tell> void TellWatchers(Tell tell);

    // Records, oldest first.
    std::vector<std::unique_ptr<CMXUndoRecord>> m_undoList;
    std::vector<std::unique_ptr<CMXUndoRecord>> m_redoList;
    bool m_bLastStepExact = true;
    std::vector<IMXUndoWatcher*> m_watchers;
};

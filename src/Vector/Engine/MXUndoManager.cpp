#include "Vector/Engine/MXUndoManager.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXChangeKind.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using Records = std::vector<std::unique_ptr<CMXUndoRecord>>;

// Finds each entity's system layer in one data set by the entity's layer number,
// reusing the last layer while consecutive entities carry the same number.
class LayerFinder
{
public:
    explicit LayerFinder(CMXVectorEngine* dataSet) : m_pDataSet(dataSet) {}

    CMXSystemLayer* Find(const CMXEntity& entity)
    {
        if (!m_pDataSet)
            return nullptr;
        if (!m_bHaveLast || entity.m_nLayerId != m_nLastId) {
            m_pLast = m_pDataSet->FindSystemLayerById(entity.m_nLayerId);
            m_nLastId = entity.m_nLayerId;
            m_bHaveLast = true;
        }
        return m_pLast;
    }

private:
    CMXVectorEngine* m_pDataSet;
    CMXSystemLayer* m_pLast = nullptr;
    short m_nLastId = 0;
    bool m_bHaveLast = false;
};

enum class LinkStep
{
    Link,         // append at the end of the layer
    Unlink,       // every occurrence of the pointer
    UnlinkSameId, // the first entity with the same id
};

// What applying a record (forward, as recorded or redone) or reversing it (undone) does:
// the entities of one list leave their layers, those of the other come back at the end.
// A modification's old and new versions are told apart by id, since an edit inserts the
// new version with the old version's id.
struct Movement
{
    const CMXCursorList* leaving = nullptr;
    const CMXCursorList* arriving = nullptr;
    bool bById = false;
};

Movement MovementOf(const CMXUndoRecord& record, bool bForward)
{
    Movement movement;
    switch (record.m_nKind) {
    case MX_UNDO_ADDED:
        (bForward ? movement.arriving : movement.leaving) = &record.m_mxAfterList;
        break;
    case MX_UNDO_DELETED:
        (bForward ? movement.leaving : movement.arriving) = &record.m_mxBeforeList;
        break;
    case MX_UNDO_MODIFIED:
        movement.leaving = bForward ? &record.m_mxBeforeList : &record.m_mxAfterList;
        movement.arriving = bForward ? &record.m_mxAfterList : &record.m_mxBeforeList;
        movement.bById = true;
        break;
    default:
        break;
    }
    return movement;
}

// The number of the data set whose layer the entity names as its own (its layer pointer is
// that data set's layer of the entity's layer number); -1 when none is, or when the
// directory is not a map file set. Only the pointer is compared: the layer may be gone.
short OwnerOf(IMXDataSetDirectory* directory, const CMXEntity& entity)
{
    auto* set = dynamic_cast<CMXMapFileSet*>(directory);
    if (!set || !entity.m_pSystemLayer)
        return -1;
    for (CMXVectorEngine* dataSet : set->m_dataSets)
        if (dataSet && dataSet->FindSystemLayerById(entity.m_nLayerId) == entity.m_pSystemLayer)
            return dataSet->m_nDataSetId;
    return -1;
}

// The data set a new record belongs to: the one whose layers hold the entities the change
// put into the model, else those it took out; a tool may have changed a data set that is
// not the active one by now. A few entities tell (one change lies in one data set), so a
// large record costs nothing more; entities that do not tell leave the active data set.
short DataSetIdOf(IMXDataSetDirectory* directory, const CMXUndoRecord& record)
{
    const short nActive = directory ? directory->GetActiveId() : 0;
    int nAsked = 0;
    for (const CMXCursorList* list : {&record.m_mxAfterList, &record.m_mxBeforeList})
        for (CMXEntity* entity : *list) {
            if (!entity || !entity->m_pSystemLayer)
                continue;
            if (const short nId = OwnerOf(directory, *entity); nId >= 0)
                return nId;
            if (++nAsked == 8)
                return nActive;
        }
    return nActive;
}

// Whether the entity belongs to another data set of the directory than the one numbered:
// its layer pointer is a layer of that other one. Such an entity never goes into or out of
// this data set's layers, whatever the record says.
bool BelongsElsewhere(IMXDataSetDirectory* directory, short nDataSetId, const CMXEntity& entity,
                      const CMXSystemLayer* layer)
{
    if (!directory || !entity.m_pSystemLayer || entity.m_pSystemLayer == layer)
        return false;
    const short nOwner = OwnerOf(directory, entity);
    return nOwner >= 0 && nOwner != nDataSetId;
}

// True when every entity that left its layer was the very object named, taken from where
// the layer keeps it.
bool ApplyStep(IMXDataSetDirectory* directory, short nDataSetId, CMXVectorEngine* dataSet,
               const CMXCursorList& entities, LinkStep step)
{
    // An entity linked in its layer leaves from where the layer keeps it, so a step costs
    // what the record holds whatever the layers' lengths; the layer's other entities keep
    // their order. Only the others (an entity not linked there, a version standing for
    // another by its id) are gathered, and each layer they name is walked once.
    std::unordered_map<CMXSystemLayer*, std::unordered_set<CMXEntity*>> pointers;
    std::unordered_map<CMXSystemLayer*, std::unordered_map<int, int>> ids;
    // Whoever holds picks re-checks them: an undone entity may soon be freed.
    if (step != LinkStep::Link && entities.GetCount() > 0)
        MXNotifyObjectsLeaving();
    LayerFinder finder(dataSet);
    for (CMXEntity* entity : entities) {
        if (!entity)
            continue; // group separators
        CMXSystemLayer* layer = finder.Find(*entity);
        if (!layer || BelongsElsewhere(directory, nDataSetId, *entity, layer))
            continue;
        switch (step) {
        case LinkStep::Link:
            layer->m_mxEntityList.AddTail(entity);
            break;
        case LinkStep::Unlink:
        case LinkStep::UnlinkSameId:
            if (layer->m_mxEntityList.UnlinkAtPlace(entity)) {
                // As after a walk that removed something.
                layer->m_mxEntityList.ParkCursor();
            } else if (step == LinkStep::Unlink) {
                pointers[layer].insert(entity);
            } else {
                ++ids[layer][entity->m_nId];
            }
            break;
        }
    }
    for (auto& [layer, set] : pointers)
        MXRemoveEach(layer->m_mxEntityList, set);
    for (auto& [layer, counts] : ids)
        MXRemoveByIdCounts(layer->m_mxEntityList, counts);
    return pointers.empty() && ids.empty();
}

// Whether each entity the records name is in the model after the history as it
// stands: the undo records applied in order, the redo records applied and then undone.
// This follows the pointers themselves, so a record that names one object as both its
// old and its new version keeps it alive.
class PresenceMap
{
public:
    PresenceMap(const Records& undoList, const Records& redoList)
    {
        for (const auto& record : undoList)
            Apply(MovementOf(*record, true));
        for (auto it = redoList.rbegin(); it != redoList.rend(); ++it)
            Apply(MovementOf(**it, true));
        for (const auto& record : redoList)
            Apply(MovementOf(*record, false));
    }

    bool IsOutside(CMXEntity* entity) const
    {
        const auto it = m_present.find(entity);
        return it != m_present.end() && !it->second;
    }

private:
    void Mark(const CMXCursorList* entities, bool bPresent)
    {
        if (entities)
            for (CMXEntity* entity : *entities)
                if (entity)
                    m_present[entity] = bPresent;
    }
    void Apply(const Movement& movement)
    {
        Mark(movement.leaving, false);
        Mark(movement.arriving, true);
    }

    std::unordered_map<CMXEntity*, bool> m_present;
};

// Frees, once each, the entities of the records' 'before' and 'after' lists that are
// outside the model and not in the kept set.
void FreeOutside(const Records& records, const PresenceMap& presence, std::unordered_set<CMXEntity*>& done)
{
    for (const auto& record : records)
        for (const CMXCursorList* list : {&record->m_mxBeforeList, &record->m_mxAfterList})
            for (CMXEntity* entity : *list)
                if (entity && presence.IsOutside(entity) && done.insert(entity).second)
                    MXDestroyEntity(entity);
}

// The snapshots a record owns: a snapshot record's, or the one a modify record keeps of
// settings changed together with its entities.
template <typename Visit> void ForEachSnapshot(const CMXUndoRecord& record, Visit visit)
{
    if (!MXIsSnapshotKind(record.m_nKind) && record.m_nKind != MX_UNDO_MODIFIED)
        return;
    for (CMXEntity* entity : record.m_mxExtraList)
        if (auto* snapshot = dynamic_cast<CMXUndoSnapshot*>(entity))
            visit(snapshot);
}

void FreeSnapshots(const Records& records)
{
    for (const auto& record : records)
        ForEachSnapshot(*record, [](CMXUndoSnapshot* snapshot) { delete snapshot; });
}

// Frees what only these records hold: the entities outside the model and the stand-ins.
void FreeHeld(const Records& undoList, const Records& redoList)
{
    const PresenceMap presence(undoList, redoList);
    std::unordered_set<CMXEntity*> done;
    FreeOutside(undoList, presence, done);
    FreeOutside(redoList, presence, done);
    FreeSnapshots(undoList);
    FreeSnapshots(redoList);
}

} // namespace

const CMXUndoRecord* MXAddSnapshotRecord(CMXUndoManager& undo, std::unique_ptr<CMXUndoSnapshot> snapshot,
                                         short nDataSetId, short nOperation, int nKind, const CMXCursorList* pNamed)
{
    CMXCursorList kept;
    kept.AddTail(snapshot.release());
    undo.AddRecord(nKind, nullptr, nOperation, &kept);
    CMXUndoRecord* record = undo.GetUndoList().back().get();
    record->m_nDataSetId = nDataSetId;
    if (pNamed) {
        // Removals name what left the model, in-place changes what was changed.
        CMXCursorList& names = nKind == MX_UNDO_STRUCTURE ? record->m_mxBeforeList : record->m_mxAfterList;
        for (CMXEntity* entity : *pNamed)
            names.AddTail(entity);
    }
    return record;
}

CMXUndoManager::~CMXUndoManager()
{
    Clear();
}

short CMXUndoManager::GetActiveDataSetId() const
{
    return m_pMapFileSet ? m_pMapFileSet->GetActiveId() : 0;
}

CMXVectorEngine* CMXUndoManager::FindDataSet(short nId) const
{
    return m_pMapFileSet ? m_pMapFileSet->FindById(nId) : nullptr;
}

template <typename Tell> void CMXUndoManager::TellWatchers(Tell tell)
{
    // A watcher may add or remove watchers while it is told: the others are told from a
    // copy, and one removed meanwhile is left out.
    for (IMXUndoWatcher* watcher : std::vector<IMXUndoWatcher*>(m_watchers))
        if (std::find(m_watchers.begin(), m_watchers.end(), watcher) != m_watchers.end())
            tell(*watcher);
}

void CMXUndoManager::PushRecord(std::unique_ptr<CMXUndoRecord> record)
{
    DiscardRedo();
    if (m_pFollower)
        record->m_nFollowerMark = m_pFollower->Mark(record->m_nDataSetId);
    m_undoList.push_back(std::move(record));
    if (m_pMadeRows)
        m_pMadeRows->GiveRows(*m_undoList.back());
    const CMXUndoRecord& pushed = *m_undoList.back();
    TellWatchers([&pushed](IMXUndoWatcher& watcher) { watcher.OnRecordAdded(pushed); });
}

void CMXUndoManager::AddWatcher(IMXUndoWatcher* watcher)
{
    if (watcher && std::find(m_watchers.begin(), m_watchers.end(), watcher) == m_watchers.end())
        m_watchers.push_back(watcher);
}

void CMXUndoManager::RemoveWatcher(IMXUndoWatcher* watcher)
{
    std::erase(m_watchers, watcher);
}

int CMXUndoManager::AddRecord(int nKind, CMXCursorList* pEntities, short nOperation, CMXCursorList* pSources)
{
    auto record = std::make_unique<CMXUndoRecord>();
    record->m_nKind = nKind;
    record->m_nOperation = nOperation;
    if (nKind == MX_UNDO_ADDED) {
        if (pEntities)
            record->m_mxAfterList.AppendList(*pEntities);
        if (pSources && (MXFWDGetChangeKind(static_cast<std::uint16_t>(nOperation)) & CT_USE_ATTRIBUTE))
            record->m_mxExtraList.AppendList(*pSources);
    } else if (nKind == MX_UNDO_DELETED) {
        if (pEntities)
            record->m_mxBeforeList.AppendList(*pEntities);
    } else if (MXIsSnapshotKind(nKind)) {
        if (pSources)
            record->m_mxExtraList.AppendList(*pSources);
    }
    record->m_nDataSetId = DataSetIdOf(m_pMapFileSet, *record);
    PushRecord(std::move(record));
    return 1;
}

int CMXUndoManager::AddModifyRecord(CMXCursorList* pOldEntities, CMXCursorList* pNewEntities, short nOperation)
{
    auto record = std::make_unique<CMXUndoRecord>();
    record->m_nKind = MX_UNDO_MODIFIED;
    record->m_nOperation = nOperation;
    if (pOldEntities)
        record->m_mxBeforeList.AppendList(*pOldEntities);
    if (pNewEntities)
        record->m_mxAfterList.AppendList(*pNewEntities);
    record->m_nDataSetId = DataSetIdOf(m_pMapFileSet, *record);
    PushRecord(std::move(record));
    return 1;
}

int CMXUndoManager::Undo()
{
    MoveNewest(m_undoList, m_redoList, false);
    return 1;
}

int CMXUndoManager::Redo()
{
    MoveNewest(m_redoList, m_undoList, true);
    return 1;
}

void CMXUndoManager::MoveNewest(Records& from, Records& to, bool bForward)
{
    if (from.empty())
        return;
    std::unique_ptr<CMXUndoRecord> record = std::move(from.back());
    from.pop_back();
    CMXVectorEngine* dataSet = FindDataSet(record->m_nDataSetId);
    const Movement movement = MovementOf(*record, bForward);
    const short nId = record->m_nDataSetId;
    m_bLastStepExact = true;
    if (movement.leaving)
        m_bLastStepExact = ApplyStep(m_pMapFileSet, nId, dataSet, *movement.leaving,
                                     movement.bById ? LinkStep::UnlinkSameId : LinkStep::Unlink);
    if (movement.arriving)
        ApplyStep(m_pMapFileSet, nId, dataSet, *movement.arriving, LinkStep::Link);
    ForEachSnapshot(*record, [dataSet](CMXUndoSnapshot* snapshot) { snapshot->Exchange(dataSet); });
    if (m_pFollower && bForward)
        m_pFollower->StepForward(record->m_nDataSetId, record->m_nFollowerSteps);
    else if (m_pFollower)
        record->m_nFollowerSteps = m_pFollower->StepBack(record->m_nDataSetId, record->m_nFollowerMark);
    to.push_back(std::move(record));
    const CMXUndoRecord& stepped = *to.back();
    const bool bExact = m_bLastStepExact;
    TellWatchers(
        [&stepped, bForward, bExact](IMXUndoWatcher& watcher) { watcher.OnRecordStepped(stepped, bForward, bExact); });
}

void CMXUndoManager::Clear()
{
    FreeHeld(m_undoList, m_redoList);
    m_undoList.clear();
    m_redoList.clear();
}

void CMXUndoManager::ForgetDataSet(short nDataSetId)
{
    // A data set's entities stand only in its own records: those records alone tell
    // which of them are outside the model.
    const auto ofDataSet = [nDataSetId](const std::unique_ptr<CMXUndoRecord>& record) {
        return record && record->m_nDataSetId == nDataSetId;
    };
    Records undo, redo;
    for (Records* list : {&m_undoList, &m_redoList})
        for (auto& record : *list)
            if (ofDataSet(record))
                (list == &m_undoList ? undo : redo).push_back(std::move(record));
    if (undo.empty() && redo.empty())
        return;
    std::erase_if(m_undoList, [](const std::unique_ptr<CMXUndoRecord>& record) { return !record; });
    std::erase_if(m_redoList, [](const std::unique_ptr<CMXUndoRecord>& record) { return !record; });
    FreeHeld(undo, redo);
}

std::unordered_set<CMXEntity*> CMXUndoManager::EntitiesOfUndoRecords() const
{
    std::unordered_set<CMXEntity*> entities;
    for (const auto& record : m_undoList)
        for (const CMXCursorList* list : {&record->m_mxBeforeList, &record->m_mxAfterList})
            for (CMXEntity* entity : *list)
                if (entity)
                    entities.insert(entity);
    return entities;
}

void CMXUndoManager::ClearExcept(const std::function<bool(const CMXUndoRecord&)>& fnKeep)
{
    const PresenceMap presence(m_undoList, m_redoList);
    Records gone;
    for (auto& record : m_undoList)
        if (record && !fnKeep(*record))
            gone.push_back(std::move(record));
    for (auto& record : m_redoList)
        gone.push_back(std::move(record));
    m_redoList.clear();
    std::erase_if(m_undoList, [](const std::unique_ptr<CMXUndoRecord>& record) { return !record; });
    std::erase_if(gone, [](const std::unique_ptr<CMXUndoRecord>& record) { return !record; });
    // Entities the kept records name stay with them.
    std::unordered_set<CMXEntity*> done = EntitiesOfUndoRecords();
    FreeOutside(gone, presence, done);
    FreeSnapshots(gone);
}

void CMXUndoManager::DiscardRedo()
{
    if (m_redoList.empty())
        return;
    const PresenceMap presence(m_undoList, m_redoList);
    // Entities the remaining records name stay with them.
    std::unordered_set<CMXEntity*> done = EntitiesOfUndoRecords();
    FreeOutside(m_redoList, presence, done);
    FreeSnapshots(m_redoList);
    m_redoList.clear();
}

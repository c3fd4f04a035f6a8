/*
 * Keeps attribute tables in step with layer groups when a group or layer is renamed or entities
 * change group, and lets both be undone. For a rename, the table is checked and renamed first,
 * then the old settings are recorded, then the new ones applied, so a refusal leaves the settings
 * as they were. For a move, CMXRowCarrier collects the entities, can ask about fields that would
 * be lost, and finally creates lacking tables and shifts the rows. Undo snapshots swap their kept
 * state with the present one, so the same Exchange serves undo and redo.
 */
#include "Database/MXGroupTables.h"

#include "Database/MXDBEngine.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXOdbcStore.h"
#include "Database/MXValueFit.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXUndoSnapshot.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <map>

namespace {

// Both names are compared in their ZRM element form, so two spellings that give the same element
// name count as one name.
bool SameName(const std::string& a, const std::string& b)
{
    return ZrmElementName(a) == ZrmElementName(b);
}

bool IsIdName(const std::string& name)
{
    return ZrmElementName(name) == "ID";
}

// A table's row of an entity as it stands: the table's fields and the row's values.
struct RowState
{
    // True only when the store returned values for the entity. The names can be filled while this
    // is false, which is how a table without a row for the entity still tells its fields.
    bool bRow = false;
    std::vector<std::string> names;
    std::vector<std::string> values;
};

RowState ReadRow(CMXDBEngine& engine, const std::string& table, int nId)
{
    RowState state;
    const std::unique_ptr<MXStringArray> names = engine.GetFieldNames(table);
    if (!names)
        return state;
    state.names = *names;
    const std::unique_ptr<MXStringArray> values =
        engine.GetRecordValues(table, nId, static_cast<std::int16_t>(names->size()));
    // A null list and an empty one both mean there is no row.
    state.bRow = values && !values->empty();
    if (state.bRow)
        state.values = *values;
    return state;
}

// The value of the field of the name in the row; false when the row has no such field.
bool ValueNamed(const RowState& row, const std::string& name, std::string& value)
{
    // Stops at the shorter list, so a field beyond the values read counts as not found and leaves
    // the caller's value untouched.
    for (std::size_t i = 0; i < row.names.size() && i < row.values.size(); ++i)
        if (SameName(row.names[i], name)) {
            value = row.values[i];
            return true;
        }
    return false;
}

// The entity's row in the table takes the values of `source` by field name; the table's
// other fields keep what its row held (nothing for a new row, the id in an id field).
bool WriteRowByNames(CMXDBEngine& engine, const std::string& table, int nId, const RowState& source)
{
    // The target's present row is the starting point and matching source values are laid over it.
    // With target fields ID, NAME, AREA and a source holding only ID and NAME, AREA keeps its
    // present value, or stays empty for a new row.
    const RowState target = ReadRow(engine, table, nId);
    std::vector<std::string> values = target.bRow ? target.values : std::vector<std::string>(target.names.size());
    values.resize(target.names.size());
    std::vector<std::string> types;
    for (std::size_t i = 0; i < target.names.size(); ++i) {
        types.push_back(engine.GetFieldType(table, target.names[i]));
        if (!ValueNamed(source, target.names[i], values[i]) && i == 0 && engine.HasKeyField(table))
            values[i] = std::to_string(nId);
    }
    // In a table with a key field the first value is the entity's id, whatever the source row held
    // under that name.
    if (engine.HasKeyField(table) && !values.empty())
        values[0] = std::to_string(nId);
    MXValueMisfit misfit;
    // Only a result of 1 counts as written. Callers learn no more than that the row was refused.
    return engine.WriteEntityRow(table, nId, target.names, types, values, misfit) == 1;
}

// Puts the table's row of the entity back as it was (gone when it had none).
void PutRowBack(CMXDBEngine& engine, const std::string& table, int nId, const RowState& kept)
{
    // Having had no row is a state to restore too: a row that exists now is deleted, and nothing
    // is done when there is none.
    if (!kept.bRow) {
        if (ReadRow(engine, table, nId).bRow)
            engine.DeleteRecord(table, nId);
        return;
    }
    WriteRowByNames(engine, table, nId, kept);
}

// The rows of the moved entities in both their tables, exchanged with the store's.
class CRowMovesSnapshot : public CMXUndoSnapshot
{
public:
    // Holds the state both tables are to have after the next Exchange. CarryRows fills it with the
    // rows as they were before the move.
    struct Entry
    {
        MXRowMove move;
        RowState from;
        RowState to;
    };

    CRowMovesSnapshot(CMXDBEngine& engine, const CMXDBEngineArray* pEngines, short nDataSetId,
                      std::vector<Entry> entries)
        : m_engine(engine), m_pEngines(pEngines), m_nDataSetId(nDataSetId), m_entries(std::move(entries))
    {}

    void Exchange(CMXVectorEngine*) override
    {
        // With an engine list, the engine is looked up again by data set id rather than through
        // the reference, as a record in the history can be exchanged long after it was made. When
        // the list no longer has it, nothing is exchanged.
        CMXDBEngine* engine = m_pEngines ? m_pEngines->FindByDataSetId(m_nDataSetId) : &m_engine;
        if (!engine)
            return;
        // A form that shows a row would show values that are no longer there.
        MXNotifyObjectsLeaving();
        const bool bTransaction = engine->BeginTrans() == 1;
        for (Entry& entry : m_entries) {
            // Both present rows must be read before either is written, or the state for the
            // opposite step would be lost. After moving entity 7 from table A to B, undo reads A
            // without a row and B with one, restores A, clears B and keeps what it read for redo.
            RowState from = ReadRow(*engine, entry.move.fromTable, entry.move.nId);
            RowState to = ReadRow(*engine, entry.move.toTable, entry.move.nId);
            PutRowBack(*engine, entry.move.toTable, entry.move.nId, entry.to);
            PutRowBack(*engine, entry.move.fromTable, entry.move.nId, entry.from);
            entry.from = std::move(from);
            entry.to = std::move(to);
        }
        // Commits only a transaction that was begun here; a store that did not start one is
        // written directly.
        if (bTransaction)
            engine->CommitTrans();
    }

private:
    CMXDBEngine& m_engine;
    const CMXDBEngineArray* m_pEngines;
    short m_nDataSetId;
    std::vector<Entry> m_entries;
};

// Settings of groups and layers (found by number) with the group's table named as the
// group is, exchanged with the data set's.
class CLayerSettingsSnapshot : public CMXUndoSnapshot
{
public:
    struct Entry
    {
        // Tells whether the number below is looked up among the groups or among the system layers.
        bool bGroup = false;
        short nLayerId = 0;
        MXLayerSettings kept;
    };

    CLayerSettingsSnapshot(CMXDBEngine* engine, const CMXDBEngineArray* pEngines, short nDataSetId,
                           std::vector<Entry> entries)
        : m_pEngine(engine), m_pEngines(pEngines), m_nDataSetId(nDataSetId), m_entries(std::move(entries))
    {}

    void Exchange(CMXVectorEngine* pDataSet) override
    {
        if (!pDataSet)
            return;
        CMXDBEngine* engine = m_pEngines ? m_pEngines->FindByDataSetId(m_nDataSetId) : m_pEngine;
        // Entries are found by number because the name is one of the things being exchanged. An
        // entry whose group or layer is gone is skipped.
        for (Entry& entry : m_entries) {
            if (entry.bGroup) {
                CMXUserLayer* group = pDataSet->FindUserLayerById(entry.nLayerId);
                if (!group)
                    continue;
                const MXLayerSettings now = MXSettingsOf(*group);
                // The table is renamed while the group still bears its present name, since that
                // name is what finds the table.
                if (engine && now.name != entry.kept.name) {
                    std::string reason;
                    CMXGroupTables(*engine, m_pEngines).RenameTable(now.name, entry.kept.name, reason);
                }
                MXApplySettings(*group, entry.kept);
                // The settings just replaced become the kept ones, which turns this undo entry
                // into a redo entry and back.
                entry.kept = now;
            } else if (CMXSystemLayer* layer = pDataSet->FindSystemLayerById(entry.nLayerId)) {
                const MXLayerSettings now = MXSettingsOf(*layer);
                MXApplySettings(*layer, entry.kept);
                entry.kept = now;
            }
        }
        pDataSet->SetModified();
    }

private:
    CMXDBEngine* m_pEngine;
    const CMXDBEngineArray* m_pEngines;
    short m_nDataSetId;
    std::vector<Entry> m_entries;
};

// The table in memory under the new name (upper-cased, as every table there): a copy of
// its fields and of its records byte for byte. False when another table has the name.
bool RenameTableInMemory(CZrmAttributeFile& file, const std::string& table, const std::string& newName)
{
    CZrmAttributeTable* found = file.FindTable(table);
    // A new name that finds the very same table is no conflict, as when only the letter case
    // changes.
    const CZrmAttributeTable* other = file.FindTable(newName);
    if (!found || (other && other != found))
        return false;
    // Removal goes by index, so the position is noted before the copy is added. This relies on
    // AddTable leaving the positions of existing tables as they are and the found table readable
    // while it is copied.
    std::int32_t index = 0;
    while (file.GetTable(index) != found)
        ++index;
    CZrmAttributeTable* renamed = file.AddTable(newName, found->GetId());
    for (std::int32_t i = 0; i < found->GetFieldCount(); ++i)
        renamed->AddField(*found->GetField(i));
    for (std::int32_t i = 0; i < found->GetRecordCount(); ++i) {
        const ZrmAttributeRecord* record = found->GetRecord(i);
        const std::vector<std::uint8_t> area = record->FieldArea();
        renamed->AddRecord(record->m_nKey, area);
    }
    return file.RemoveTableAt(index);
}

std::string RenameRefusal(const std::string& groupName, const std::string& newName, const std::string& why)
{
    return "레이어 그룹 \"" + groupName + "\"의 이름을 \"" + newName + "\"(으)로 바꿀 수 없습니다.\n" + why;
}

// Null without an engine list or when the list has no engine for the data set; callers take that
// as having no attribute tables to look after.
CMXDBEngine* EngineOf(const CMXVectorEngine& dataSet, const CMXDBEngineArray* pEngines)
{
    return pEngines ? pEngines->FindByDataSetId(dataSet.m_nDataSetId) : nullptr;
}

// The group's table follows it to the new name: false, with the reason shown, when it
// cannot.
bool RenameGroupTable(const CMXVectorEngine& dataSet, const std::string& groupName, const std::string& newName,
                      const CMXDBEngineArray* pEngines)
{
    CMXDBEngine* engine = EngineOf(dataSet, pEngines);
    if (!engine || groupName == newName)
        return true;
    CMXGroupTables tables(*engine, pEngines);
    // CheckRename returns a complete message, while RenameTable gives only a bare reason, which is
    // why just the latter is wrapped in the refusal text.
    std::string why = tables.CheckRename(groupName, newName);
    if (why.empty() && !tables.RenameTable(groupName, newName, why))
        why = RenameRefusal(groupName, newName,
                            "속성 저장소 " + engine->m_strPath + "의 테이블 이름을 바꾸지 못했습니다: " + why);
    if (why.empty())
        return true;
    MXMessageBox(why, std::string(), MXPromptIcon::Warning);
    return false;
}

// The entries must already hold the settings from before the change, since they are what undo
// restores. Without an undo manager they are dropped and the change is simply not undoable.
void RecordSettings(CMXVectorEngine& dataSet, const CMXDBEngineArray* pEngines, CMXUndoManager* pHistory,
                    std::vector<CLayerSettingsSnapshot::Entry> entries)
{
    if (!pHistory)
        return;
    MXAddSnapshotRecord(*pHistory,
                        std::make_unique<CLayerSettingsSnapshot>(EngineOf(dataSet, pEngines), pEngines,
                                                                 dataSet.m_nDataSetId, std::move(entries)),
                        dataSet.m_nDataSetId, 0, MX_UNDO_STRUCTURE);
}

} // namespace

CMXGroupTables::CMXGroupTables(CMXDBEngine& engine, const CMXDBEngineArray* pEngines)
    : m_engine(engine), m_pEngines(pEngines)
{}

// Returns the name in the store's own spelling, or an empty text when there is no engine, no group
// name or no such table. An exact match anywhere in the list wins over the element form, so the
// two passes must not be merged into one.
std::string CMXGroupTables::TableOf(CMXDBEngine* engine, const std::string& groupName)
{
    if (!engine || groupName.empty())
        return std::string();
    const std::unique_ptr<MXStringArray> names = engine->GetTableNames();
    if (!names)
        return std::string();
    for (const std::string& name : *names)
        if (name == groupName)
            return name;
    // A ZRA store keeps its table names in the upper-case form of the ZRM element names.
    const std::string elementName = ZrmElementName(groupName);
    for (const std::string& name : *names)
        if (name == elementName)
            return name;
    return std::string();
}

// Tells whether a row has to be moved at all. Two tables that are both the dBase file itself share
// their rows. An empty source has nothing to move, but an empty target still counts as separate.
bool CMXGroupTables::SeparateTables(const std::string& fromTable, const std::string& toTable) const
{
    if (m_engine.IsDbaseFileTable(fromTable) && m_engine.IsDbaseFileTable(toTable))
        return false;
    return !fromTable.empty() && fromTable != toTable;
}

// Returns an empty text when the rename may go ahead, otherwise the whole message to show. Nothing
// is changed here, and a group without a table needs no check.
std::string CMXGroupTables::CheckRename(const std::string& groupName, const std::string& newName)
{
    const std::string table = TableOf(&m_engine, groupName);
    if (table.empty() || m_engine.IsDbaseFileTable(table))
        return std::string();
    if (m_engine.m_nKind == MX_DBKIND_ZRN)
        return RenameRefusal(groupName, newName,
                             "속성 파일 " + m_engine.m_strPath +
                                 "은(는) 테이블 이름을 바꿀 수 없어, 바꾸면 그룹의 속성이 그룹에서 떨어집니다.");
    const std::unique_ptr<MXStringArray> names = m_engine.GetTableNames();
    // The group's own table is left out of the comparison, so a new name that differs only in
    // spelling does not collide with itself.
    for (const std::string& name : names ? *names : MXStringArray())
        if (name != table && SameName(name, newName))
            return RenameRefusal(groupName, newName,
                                 "속성 저장소 " + m_engine.m_strPath + "에 같은 이름의 테이블 \"" + name +
                                     "\"이(가) 이미 있습니다.");
    return std::string();
}

bool CMXGroupTables::RenameTable(const std::string& groupName, const std::string& newName, std::string& reason)
{
    const std::string table = TableOf(&m_engine, groupName);
    // A dBase file's own table is the file whatever the group's name.
    if (table.empty() || m_engine.IsDbaseFileTable(table))
        return true;
    if (m_engine.m_nKind == MX_DBKIND_ACCESS) {
        // Both names are quoted as identifiers, so spaces or quotes in a group name do not break
        // the statement.
        if (m_engine.ExecuteSQL("ALTER TABLE " + CMXOdbcStore::QuoteName(table) + " RENAME TO " +
                                CMXOdbcStore::QuoteName(newName)) == 1)
            return true;
        reason = m_engine.GetLastError();
        return false;
    }
    if (m_engine.m_nKind == MX_DBKIND_ZRA || MXDbaseHasSideTable(m_engine, table)) {
        if (RenameTableInMemory(m_engine.m_zraFile, table, newName)) {
            // The layout is keyed by table name and has to follow the table. Extracting the map
            // node allows the key to change without copying the layout; the new key takes the
            // element form, as the table names in memory do.
            if (auto layouts = m_engine.m_sourceLayouts.extract(table); !layouts.empty()) {
                layouts.key() = ZrmElementName(newName);
                m_engine.m_sourceLayouts.insert(std::move(layouts));
            }
            return true;
        }
        reason = "테이블 \"" + table + "\"";
        return false;
    }
    // A store of any other kind cannot rename, and the reason names just the table concerned.
    reason = "테이블 \"" + table + "\"";
    return false;
}

// Lists the source fields whose values a move would drop. An unreadable source gives an empty
// list; an unreadable target makes each source field except the id count as missing.
std::vector<std::string> CMXGroupTables::FieldsMissingIn(const std::string& fromTable, const std::string& toTable)
{
    std::vector<std::string> missing;
    const std::unique_ptr<MXStringArray> from = m_engine.GetFieldNames(fromTable);
    const std::unique_ptr<MXStringArray> to = m_engine.GetFieldNames(toTable);
    for (const std::string& name : from ? *from : MXStringArray()) {
        // The id field holds the entity's number, which the row keeps in any table.
        if (IsIdName(name))
            continue;
        const bool bHeld = to && std::any_of(to->begin(), to->end(),
                                             [&name](const std::string& each) { return SameName(each, name); });
        if (!bHeld)
            missing.push_back(name);
    }
    return missing;
}

std::unique_ptr<CMXUndoSnapshot> CMXGroupTables::CarryRows(const std::vector<MXRowMove>& moves, short nDataSetId)
{
    std::vector<CRowMovesSnapshot::Entry> entries;
    const bool bTransaction = m_engine.BeginTrans() == 1;
    for (const MXRowMove& move : moves) {
        if (!SeparateTables(move.fromTable, move.toTable))
            continue;
        // Both rows are read before anything is written, because the undo snapshot needs the
        // target's earlier row as much as the source's.
        CRowMovesSnapshot::Entry entry{move, ReadRow(m_engine, move.fromTable, move.nId),
                                       ReadRow(m_engine, move.toTable, move.nId)};
        if (!entry.from.bRow)
            continue;
        // A row that its new table cannot take stays where it is.
        if (!WriteRowByNames(m_engine, move.toTable, move.nId, entry.from))
            continue;
        // The old row goes only after the new one is written, so a refused write cannot cost the
        // entity its values.
        m_engine.DeleteRecord(move.fromTable, move.nId);
        entries.push_back(std::move(entry));
    }
    if (bTransaction)
        m_engine.CommitTrans();
    // Null tells the caller that no row moved and no undo record is needed.
    if (entries.empty())
        return nullptr;
    return std::make_unique<CRowMovesSnapshot>(m_engine, m_pEngines, nDataSetId, std::move(entries));
}

CMXRowCarrier::CMXRowCarrier(const CMXVectorEngine& dataSet, const CMXDBEngineArray* pEngines)
    : m_pEngine(EngineOf(dataSet, pEngines)), m_pEngines(pEngines), m_nDataSetId(dataSet.m_nDataSetId)
{}

void CMXRowCarrier::Add(int nId, const CMXUserLayer* from, const CMXUserLayer* to)
{
    if (!m_pEngine || !from || !to || from == to)
        return;
    const std::string fromTable = CMXGroupTables::TableOf(m_pEngine, from->m_pszName);
    const std::string toTable = CMXGroupTables::TableOf(m_pEngine, to->m_pszName);
    // A group without a table of its own gets one; a dBase file holds every group's rows.
    if (fromTable.empty() ||
        (toTable.empty() ? m_pEngine->IsDbaseFileTable(fromTable)
                         : !CMXGroupTables(*m_pEngine, m_pEngines).SeparateTables(fromTable, toTable)))
        return;
    // The target is kept as a group name, not a table name, since its table may not exist until
    // Carry creates it.
    m_moves.push_back({nId, fromTable, to->m_pszName});
}

bool CMXRowCarrier::ConfirmMissingFields(const std::string& what)
{
    if (!m_pEngine)
        return true;
    CMXGroupTables tables(*m_pEngine, m_pEngines);
    // Many entities usually share one pair of tables, so each pair is examined once and named once
    // in the question.
    std::map<std::pair<std::string, std::string>, bool> asked;
    std::string lines;
    for (const GroupMove& move : m_moves) {
        const std::string toTable = CMXGroupTables::TableOf(m_pEngine, move.toGroup);
        // A target without a table loses nothing: Carry gives it the fields of the source table.
        if (toTable.empty() || !asked.emplace(std::make_pair(move.fromTable, toTable), true).second)
            continue;
        std::string names;
        for (const std::string& field : tables.FieldsMissingIn(move.fromTable, toTable))
            names += (names.empty() ? "" : ", ") + field;
        if (!names.empty())
            lines += "- " + names + " (테이블 " + move.fromTable + " → " + toTable + ")\n";
    }
    // When no field would be lost the move is confirmed without asking.
    if (lines.empty())
        return true;
    const std::string text = what + "\n옮겨 갈 그룹의 테이블에 다음 필드가 없어, 옮기면 이 필드의 값은 버려집니다.\n" +
                             lines + "\n옮기시겠습니까?\n예: 이 값을 버리고 옮깁니다   아니요: 옮기지 않습니다";
    // Only an explicit Yes allows the move; any other answer refuses it.
    return MXPromptKeeping(text, MXPromptButtons::YesNo, MXPromptAnswer::No, MXPromptAnswer::No, "속성 경고") ==
           MXPromptAnswer::Yes;
}

std::unique_ptr<CMXUndoSnapshot> CMXRowCarrier::Carry()
{
    if (!m_pEngine || m_moves.empty())
        return nullptr;
    std::vector<MXRowMove> moves;
    for (const GroupMove& move : m_moves) {
        // The table is looked up anew for each move, so the first move to a group without one
        // creates it and the following moves find it.
        std::string toTable = CMXGroupTables::TableOf(m_pEngine, move.toGroup);
        if (toTable.empty()) {
            // Laid out as the table the rows come from; a store that cannot make it keeps
            // them there.
            const std::unique_ptr<MXStringArray> names = m_pEngine->GetFieldNames(move.fromTable);
            MXStringArray types;
            for (const std::string& name : names ? *names : MXStringArray())
                types.push_back(m_pEngine->GetFieldType(move.fromTable, name));
            // Without field names or a created table the move is skipped and the row stays in its
            // present table.
            if (!names || m_pEngine->CreateTable(move.toGroup, *names, types) != 1)
                continue;
            toTable = CMXGroupTables::TableOf(m_pEngine, move.toGroup);
        }
        moves.push_back({move.nId, move.fromTable, toTable});
    }
    return CMXGroupTables(*m_pEngine, m_pEngines).CarryRows(moves, m_nDataSetId);
}

namespace {

// Lets several snapshots stand as one undo step. They run in the same order for undo and for redo,
// so none may depend on another having been exchanged before it.
class CJoinedSnapshots : public CMXUndoSnapshot
{
public:
    explicit CJoinedSnapshots(std::vector<std::unique_ptr<CMXUndoSnapshot>> snapshots)
        : m_snapshots(std::move(snapshots))
    {}
    void Exchange(CMXVectorEngine* pDataSet) override
    {
        for (const std::unique_ptr<CMXUndoSnapshot>& snapshot : m_snapshots)
            snapshot->Exchange(pDataSet);
    }

private:
    std::vector<std::unique_ptr<CMXUndoSnapshot>> m_snapshots;
};

} // namespace

std::unique_ptr<CMXUndoSnapshot> MXJoinSnapshots(std::vector<std::unique_ptr<CMXUndoSnapshot>> snapshots)
{
    // Null entries are allowed, since Carry returns null when it moved nothing. With none left the
    // result is null, and a single snapshot is handed back without a wrapper.
    std::erase(snapshots, nullptr);
    if (snapshots.empty())
        return nullptr;
    if (snapshots.size() == 1)
        return std::move(snapshots.front());
    return std::make_unique<CJoinedSnapshots>(std::move(snapshots));
}

bool MXApplyGroupSettings(CMXVectorEngine& dataSet, CMXUserLayer& group, const MXLayerSettings& settings,
                          const CMXDBEngineArray* pEngines, CMXUndoManager* pHistory)
{
    // The table comes first because it is the step that can be refused; at this point nothing has
    // been recorded or changed in the group.
    if (!RenameGroupTable(dataSet, group.m_pszName, settings.name, pEngines))
        return false;
    std::vector<CLayerSettingsSnapshot::Entry> entries = {{true, group.m_nLayerId, MXSettingsOf(group)}};
    // A group's only layer that bears its name (a layer of a ZRM or shapefile map, where
    // layer and group are one thing) takes the new name with it.
    CMXSystemLayer* layer = group.m_mxSystemLayerList.GetCount() == 1 ? *group.m_mxSystemLayerList.begin() : nullptr;
    // Decided while both still bear their old names, because SetName and MXApplySettings below
    // change what is compared.
    const bool bLayerFollows = layer && settings.name != group.m_pszName && SameName(layer->m_pszName, group.m_pszName);
    // The layer's settings join the group's in one record, so a single undo restores both names.
    if (bLayerFollows)
        entries.push_back({false, layer->m_nLayerId, MXSettingsOf(*layer)});
    RecordSettings(dataSet, pEngines, pHistory, std::move(entries));
    if (bLayerFollows)
        layer->SetName(settings.name.c_str());
    MXApplySettings(group, settings);
    dataSet.SetModified();
    return true;
}

bool MXApplyLayerSettings(CMXVectorEngine& dataSet, CMXSystemLayer& layer, const MXLayerSettings& settings,
                          const CMXDBEngineArray* pEngines, CMXUndoManager* pHistory)
{
    std::vector<CLayerSettingsSnapshot::Entry> entries = {{false, layer.m_nLayerId, MXSettingsOf(layer)}};
    CMXUserLayer* group = layer.m_pUserLayer;
    // The reverse of the group case: the group follows only if this is its single layer, both
    // names match and the name really changes. Otherwise the group and its table are left alone.
    const bool bGroupFollows = group && settings.name != layer.m_pszName &&
                               group->m_mxSystemLayerList.GetCount() == 1 &&
                               SameName(group->m_pszName, layer.m_pszName);
    if (bGroupFollows) {
        // Looked up before the table is touched, so that two groups do not end up with one name.
        // Finding the group itself is no conflict.
        if (const CMXUserLayer* other = dataSet.FindUserLayerByName(settings.name.c_str()); other && other != group) {
            MXMessageBox(RenameRefusal(group->m_pszName, settings.name, "같은 이름의 레이어 그룹이 이미 있습니다."),
                         std::string(), MXPromptIcon::Warning);
            return false;
        }
        if (!RenameGroupTable(dataSet, group->m_pszName, settings.name, pEngines))
            return false;
        // The group's name is still the old one here although its table is already renamed; undo
        // compares that kept name with the present one to rename the table back.
        entries.push_back({true, group->m_nLayerId, MXSettingsOf(*group)});
    }
    RecordSettings(dataSet, pEngines, pHistory, std::move(entries));
    if (bGroupFollows)
        group->SetName(settings.name.c_str());
    MXApplySettings(layer, settings);
    dataSet.SetModified();
    return true;
}

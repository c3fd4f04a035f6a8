#include "FrameworkData/MXFWDModifyFeatures.h"

#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXChangeKind.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <strings.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

CMXFrameworkSession& Session()
{
    return CMXFrameworkSession::Instance();
}

// Whether the server refused a statement while one step ran: every refusal is recorded
// as the session's last error.
class CRefusalCheck
{
public:
    CRefusalCheck() { Session().m_lastError.clear(); }
    bool Refused() const { return !Session().m_lastError.empty(); }
    void Report(MXFWDApplyProblems* pProblems) const
    {
        if (pProblems && Refused())
            pProblems->bRefused = true;
    }
};

// Something with no framework rows (a text, a layer that is no class): logged only.
void LogPassedOver(const std::string& what, const std::string& why)
{
    MXAppendFrameworkLog("errlog.txt", what + " : " + why);
}

// A feature that cannot be sent for a reason of its own: logged and named to the
// operator; the run goes on.
void Skip(MXFWDApplyProblems* pProblems, const std::string& table, const std::string& ufid, const std::string& why)
{
    MXAppendFrameworkLog("errlog.txt", table + " : " + why + " (\"" + ufid + "\")");
    if (pProblems)
        pProblems->skipped.push_back(table + " \"" + ufid + "\": " + why);
}

// A feature whose row was not found as it was read: another user changed or deleted it,
// or the database passed over the write (a trigger or a rule).
struct MissedRow
{
    // The geometry table of the row (one of the three), and the class it is named by.
    std::string geometryTable;
    std::string table;
    std::string ufid;
    // The entity the edit was made on: how the row was read.
    const CMXEntity* pReadAs = nullptr;
};

// What became of the missed rows, in their order: one statement for them all. Empty when
// the server could not be asked (the refusal is recorded).
std::vector<CMXSpatialDB::RowState> StateOf(const std::vector<MissedRow>& missed)
{
    std::vector<CMXSpatialDB::RemovedRow> rows;
    rows.reserve(missed.size());
    for (const MissedRow& row : missed)
        rows.push_back({row.pReadAs, row.geometryTable, row.ufid});
    std::vector<CMXSpatialDB::RowState> states;
    if (!CMXSpatialDB().StateOfRows(rows, states))
        states.clear();
    return states;
}

constexpr char kPassedOver[] =
    "데이터베이스가 이 변경을 건너뛰었습니다(트리거나 규칙, 다른 사용자가 바꾼 것이 아닙니다)";

// Names the features whose rows were not found as they were read, in their order: still
// there as read (the database passed over the write), still there otherwise (another
// user changed them), else deleted.
void NameConflicts(MXFWDApplyProblems* pProblems, const std::vector<MissedRow>& missed,
                   const std::vector<CMXSpatialDB::RowState>& states)
{
    if (missed.empty())
        return;
    std::string log;
    for (std::size_t i = 0; i < missed.size(); ++i) {
        const MissedRow& row = missed[i];
        const CMXSpatialDB::RowState state = i < states.size() ? states[i] : CMXSpatialDB::RowState();
        const bool bPassedOver = state.bRemains && state.bAsRead;
        const char* why = bPassedOver      ? kPassedOver
                          : state.bRemains ? "다른 사용자가 바꾸었습니다"
                                           : "다른 사용자가 지웠습니다";
        log += (log.empty() ? "" : "\r\n") + row.table + " " + row.ufid + " : " + why;
        if (pProblems)
            (bPassedOver ? pProblems->passedOver : pProblems->conflicts)
                .push_back(row.table + " " + row.ufid + ": " + why);
    }
    MXAppendFrameworkLog("errlog.txt", log);
}

// Names them, having asked for them all at once what became of their rows, so that a send
// refused for thousands of features costs no more round trips than one refused for one.
void Conflicts(MXFWDApplyProblems* pProblems, const std::vector<MissedRow>& missed)
{
    if (missed.empty())
        return;
    const CRefusalCheck check;
    const std::vector<CMXSpatialDB::RowState> states = StateOf(missed);
    if (check.Refused()) {
        check.Report(pProblems);
        return;
    }
    NameConflicts(pProblems, missed, states);
}

void Conflict(MXFWDApplyProblems* pProblems, const char* geometryTable, const std::string& table,
              const std::string& ufid, const CMXEntity* pReadAs)
{
    Conflicts(pProblems, {{geometryTable, table, ufid, pReadAs}});
}

constexpr char kWrongLength[] = "UFID가 34자가 아닙니다";

// The counter of one send: read (and locked) by the first new feature, counted up here
// and written back once before the commit, so that a send of many new features costs the
// counter row one read and one write, whatever their number.
struct SendCounter
{
    bool bActive = false;
    bool bRead = false;
    int nValue = 0;
};
SendCounter g_sendCounter;

bool SameName(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

const char* GeometryTable(int nTypeCode)
{
    switch (nTypeCode) {
    case MX_ENTITY_POINT:
        return "점객체";
    case MX_ENTITY_LINE:
        return "선객체";
    case MX_ENTITY_POLYGON:
        return "면객체";
    default:
        return nullptr;
    }
}

bool HasFrameworkGeometry(const CMXEntity& entity)
{
    return GeometryTable(entity.GetType()) != nullptr;
}

std::string QuotedIdentifier(const std::string& name)
{
    char* quoted = PQescapeIdentifier(Session().Connection(), name.c_str(), name.size());
    if (!quoted)
        return std::string();
    std::string text(quoted);
    PQfreemem(quoted);
    return text;
}

// Where the entities of one edit record are found.
class CRecordContext
{
public:
    CRecordContext(const CMXUndoManager& undo, const CMXUndoRecord& record)
        : m_pDataSet(undo.m_pMapFileSet ? undo.m_pMapFileSet->FindById(record.m_nDataSetId) : nullptr)
    {}

    // The class table of the entity's layer; false when the data set or the layer is gone.
    bool TableOf(const CMXEntity* entity, std::string& table) const
    {
        if (!entity || !m_pDataSet)
            return false;
        const CMXSystemLayer* layer = m_pDataSet->FindSystemLayerById(entity->m_nLayerId);
        if (!layer)
            return false;
        table = MXFWDTableOfLayer(layer->m_pszName);
        return true;
    }

private:
    CMXVectorEngine* m_pDataSet;
};

// The geometry row of one new feature, the single way.
bool InsertSingle(CMXSpatialDB& db, CMXEntity& entity, const std::string& table, const std::string& ufid)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        return db.InsertPoint(MX_FWD_POINT, "점객체", table, entity, ufid, false);
    case MX_ENTITY_LINE:
        return db.InsertPolyline(MX_FWD_POLYLINE, "선객체", table, static_cast<const CMXLine&>(entity), ufid);
    default:
        return CMXSpatialDB::IsHPolygonStore()
                   ? db.InsertHPolygon(MX_FWD_HPOLYGON, "면객체", table, static_cast<const CMXPolygon&>(entity), ufid)
                   : db.InsertPolygon(MX_FWD_POLYGON, "면객체", table, static_cast<const CMXPolygon&>(entity), ufid);
    }
}

// A new feature of a send: its entity, its class and the UFID of the feature whose
// attribute row it copies (empty: none).
struct MadeFeature
{
    CMXEntity* entity = nullptr;
    std::string table;
    std::string sourceUFID;
};

// New features, many at once: their UFIDs are checked against their classes in a few
// statements, their geometry rows written in a few more, and the attribute rows of
// copies copied from their sources a class at a time. Each gets the UFID and UGID the
// single way would give it.
void CreateBatch(const std::vector<MadeFeature>& made, MXFWDApplyProblems* pProblems)
{
    if (made.empty())
        return;
    const CRefusalCheck check;
    CMXSpatialDB db;
    // Only features of classes the database has; the others are passed over as single.
    std::vector<MadeFeature> features;
    for (const MadeFeature& feature : made) {
        const std::string& table = feature.table;
        if (Session().FindClass(table)) {
            features.push_back(feature);
            continue;
        }
        if (check.Refused()) {
            check.Report(pProblems);
            return;
        }
        LogPassedOver(table, "no such framework class");
    }
    if (features.empty())
        return;
    SendCounter& counter = g_sendCounter;
    if (!counter.bRead) {
        bool bRead = false;
        counter.nValue = std::max(db.GetMaxSoid(&bRead), 0);
        if (!bRead) {
            if (pProblems)
                pProblems->bRefused = true;
            return;
        }
        counter.bRead = true;
    }
    // UFIDs free in their classes: candidates are made, the taken ones found in one
    // statement per class and a few hundred candidates, and made anew.
    std::vector<std::string> ufids(features.size());
    std::unordered_set<std::string> used;
    used.reserve(features.size());
    std::map<std::string, std::vector<std::size_t>> pending;
    for (std::size_t i = 0; i < features.size(); ++i)
        pending[features[i].table].push_back(i);
    for (int attempt = 0; attempt < 100 && !pending.empty(); ++attempt) {
        std::map<std::string, std::vector<std::size_t>> retry;
        for (const auto& [table, indices] : pending) {
            const auto found = Session().FindClass(table);
            std::vector<std::string> candidates;
            candidates.reserve(indices.size());
            for (const std::size_t i : indices) {
                do
                    ufids[i] = MakeUFID(features[i].sourceUFID);
                while (!used.insert(ufids[i]).second);
                candidates.push_back(ufids[i]);
            }
            std::set<std::string> takenSet;
            if (!found || !db.FindTakenUfids(*found, candidates, &takenSet)) {
                if (pProblems)
                    pProblems->bRefused = true;
                return;
            }
            for (const std::size_t i : indices)
                if (takenSet.count(ufids[i]))
                    retry[table].push_back(i);
        }
        pending = std::move(retry);
    }
    std::vector<CMXSpatialDB::NewRow> rows;
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (std::find_if(pending.begin(), pending.end(), [i](const auto& entry) {
                return std::find(entry.second.begin(), entry.second.end(), i) != entry.second.end();
            }) != pending.end()) {
            Skip(pProblems, features[i].table, features[i].sourceUFID.substr(0, 18),
                 "이 머리글로 쓸 수 있는 UFID가 남아 있지 않습니다");
            continue;
        }
        features[i].entity->m_strUFID = ufids[i];
        rows.push_back({features[i].entity, features[i].table, ufids[i], ++counter.nValue});
        sources.push_back(features[i].sourceUFID);
    }
    std::vector<CMXSpatialDB::BatchOutcome> outcomes;
    if (!db.InsertGeometryRows(rows, outcomes)) {
        if (pProblems)
            pProblems->bRefused = true;
        return;
    }
    // Copies by class: an attribute row only for a feature whose geometry row was written.
    std::map<std::string, std::vector<CMXSpatialDB::CopiedRow>> copies;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        bool bWritten = outcomes[i] == CMXSpatialDB::BatchOutcome::Written;
        if (!bWritten) {
            CMXEntity& entity = *const_cast<CMXEntity*>(rows[i].entity);
            CMXSpatialDB::SetCurrentUGID(rows[i].nUGID);
            bWritten = InsertSingle(db, entity, rows[i].className, rows[i].ufid);
            if (!bWritten && check.Refused())
                break;
            if (!bWritten)
                Skip(pProblems, rows[i].className, rows[i].ufid,
                     "도형을 저장할 수 없습니다(좌표가 없거나 숫자가 아닙니다)");
        }
        if (bWritten && !sources[i].empty())
            copies[rows[i].className].push_back({sources[i], rows[i].ufid, rows[i].nUGID});
    }
    CMXSpatialDB::SetCurrentUGID(counter.nValue);
    for (const auto& [className, copied] : copies) {
        if (check.Refused())
            break;
        if (!db.CopyAttributeRows(className, copied) && pProblems)
            pProblems->bRefused = true;
    }
    check.Report(pProblems);
}

// Deleted features of a send: their geometry rows go under the version test in a few
// statements (features never read from the database one by one, by their geometry), and
// their attribute rows a class at a time after them. A feature another user changed or
// deleted keeps its rows and is named.
struct RemovedFeature
{
    const CMXEntity* pReadAs = nullptr;
    std::string table;
    // A delete sent again after its commit was left unknown: a row already gone counts as
    // deleted (another server of the database did it), not as another user's change.
    bool bGoneIsDone = false;
};

void DeleteBatch(const std::vector<RemovedFeature>& removed, MXFWDApplyProblems* pProblems)
{
    std::vector<CMXSpatialDB::RemovedRow> rows;
    std::vector<const RemovedFeature*> features;
    std::vector<const RemovedFeature*> single;
    std::set<std::pair<std::string, std::string>> seen;
    for (const RemovedFeature& feature : removed) {
        const std::string& ufid = feature.pReadAs->m_strUFID;
        if (ufid.empty())
            continue;
        if (MXFWDUfidLength(ufid) != MX_UFID_LENGTH) {
            Skip(pProblems, feature.table, ufid, std::string("지운 객체의 ") + kWrongLength);
            continue;
        }
        const char* geometry = GeometryTable(feature.pReadAs->GetType());
        if (geometry && seen.insert({geometry, ufid}).second) {
            rows.push_back({feature.pReadAs, geometry, ufid});
            features.push_back(&feature);
        } else {
            single.push_back(&feature);
        }
    }
    const CRefusalCheck check;
    CMXSpatialDB db;
    std::vector<CMXSpatialDB::BatchOutcome> outcomes;
    std::vector<std::string> rowClasses;
    if (!db.DeleteGeometryRows(rows, outcomes, &rowClasses)) {
        check.Report(pProblems);
        if (pProblems)
            pProblems->bRefused = true;
        return;
    }
    // The attribute rows go with their geometry: those of the class the row named and of
    // the layer's class, and of other classes holding the UFID only where no remaining
    // geometry carries it.
    std::vector<CMXSpatialDB::RemovedFeatureRows> deleted;
    std::vector<MissedRow> missed;
    std::vector<const RemovedFeature*> missedFeatures;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (outcomes[i] == CMXSpatialDB::BatchOutcome::Written) {
            deleted.push_back({rows[i].ufid, {rowClasses[i], features[i]->table}});
        } else if (outcomes[i] == CMXSpatialDB::BatchOutcome::Missed) {
            missed.push_back({rows[i].table, features[i]->table, rows[i].ufid, rows[i].pReadAs});
            missedFeatures.push_back(features[i]);
        } else {
            single.push_back(features[i]);
        }
    }
    const std::vector<CMXSpatialDB::RowState> states = StateOf(missed);
    if (!missed.empty() && states.empty()) {
        check.Report(pProblems);
        if (pProblems)
            pProblems->bRefused = true;
        return;
    }
    std::vector<MissedRow> conflicts;
    std::vector<CMXSpatialDB::RowState> conflictStates;
    for (std::size_t k = 0; k < missed.size(); ++k) {
        if (missedFeatures[k]->bGoneIsDone && !states[k].bRemains) {
            deleted.push_back({missed[k].ufid, {missed[k].table}});
        } else {
            conflicts.push_back(missed[k]);
            conflictStates.push_back(states[k]);
        }
    }
    NameConflicts(pProblems, conflicts, conflictStates);
    if (!db.DeleteAttributeRowsOf(deleted) && pProblems)
        pProblems->bRefused = true;
    check.Report(pProblems);
    for (const RemovedFeature* feature : single) {
        if (pProblems && pProblems->bRefused)
            return;
        DeleteRecord(feature->pReadAs->m_strUFID, feature->table, feature->pReadAs->GetType(), pProblems,
                     feature->pReadAs, feature->bGoneIsDone);
    }
}

// The edits of consecutive records of one kind wait here and go to the server
// together: a drawing tool that records one feature per record costs no more
// statements per feature than one record of many. A record of another kind, or a change
// of a feature already waiting, sends what waits first, so that the edits reach the
// database in the order they were made.
class CPendingEdits
{
public:
    explicit CPendingEdits(MXFWDApplyProblems* pProblems) : m_pProblems(pProblems) {}

    void AddMade(MadeFeature feature)
    {
        Switch(Kind::Made);
        m_madeEntities.insert(feature.entity);
        m_made.push_back(std::move(feature));
        FlushWhenFull(m_made.size());
    }
    // Whether the entity is a new feature still waiting (it has no UFID yet).
    bool IsWaiting(const CMXEntity* entity) const { return m_madeEntities.count(entity) > 0; }
    void AddRemoved(RemovedFeature feature)
    {
        Switch(Kind::Removed);
        m_removed.push_back(std::move(feature));
        FlushWhenFull(m_removed.size());
    }
    // A changed feature read from the database (tested by its version).
    void AddChanged(CMXEntity* changed, const CMXEntity* old)
    {
        if (m_kind == Kind::Changed && m_changedUfids.count(changed->m_strUFID))
            Flush();
        Switch(Kind::Changed);
        m_changedUfids.insert(changed->m_strUFID);
        m_changed.push_back({changed, old, changed->m_strUFID});
        FlushWhenFull(m_changed.size());
    }
    // Sends what waits.
    void Flush()
    {
        const Kind kind = m_kind;
        m_kind = Kind::None;
        if (Refused())
            return;
        if (kind == Kind::Made)
            CreateBatch(m_made, m_pProblems);
        else if (kind == Kind::Removed)
            DeleteBatch(m_removed, m_pProblems);
        else if (kind == Kind::Changed)
            UpdateBatch();
        m_made.clear();
        m_madeEntities.clear();
        m_removed.clear();
        m_changed.clear();
        m_changedUfids.clear();
    }

private:
    enum class Kind
    {
        None,
        Made,
        Removed,
        Changed
    };
    // Features per sending: new ones go in one COPY, changed and deleted ones in several
    // full statements, and the list of new UFIDs to check stays a few megabytes.
    static constexpr std::size_t kWaitingFeatures = 50000;

    bool Refused() const { return m_pProblems && m_pProblems->bRefused; }
    void Switch(Kind kind)
    {
        if (m_kind != kind && m_kind != Kind::None)
            Flush();
        m_kind = kind;
    }
    void FlushWhenFull(std::size_t nWaiting)
    {
        if (nWaiting >= kWaitingFeatures)
            Flush();
    }
    void UpdateBatch()
    {
        const CRefusalCheck check;
        std::vector<CMXSpatialDB::BatchOutcome> outcomes;
        if (!CMXSpatialDB().UpdateGeometryRows(m_changed, outcomes)) {
            check.Report(m_pProblems);
            if (m_pProblems)
                m_pProblems->bRefused = true;
            return;
        }
        std::vector<MissedRow> missed;
        for (std::size_t i = 0; i < m_changed.size(); ++i) {
            if (outcomes[i] != CMXSpatialDB::BatchOutcome::Missed)
                continue;
            const char* geometry = GeometryTable(m_changed[i].entity->GetType());
            missed.push_back({geometry, geometry, m_changed[i].ufid, m_changed[i].pReadAs});
        }
        Conflicts(m_pProblems, missed);
        for (std::size_t i = 0; i < m_changed.size() && !Refused(); ++i)
            if (outcomes[i] == CMXSpatialDB::BatchOutcome::Single)
                UpdateRecord(const_cast<CMXEntity*>(m_changed[i].entity), m_pProblems, m_changed[i].pReadAs);
    }

    MXFWDApplyProblems* m_pProblems;
    Kind m_kind = Kind::None;
    std::vector<MadeFeature> m_made;
    std::set<const CMXEntity*> m_madeEntities;
    std::vector<RemovedFeature> m_removed;
    std::vector<CMXSpatialDB::ChangedRow> m_changed;
    std::set<std::string> m_changedUfids;
};

// A record whose new features each come from a group of sources (joins, explodes): the
// features of every group are made first (copying the first source's attribute row when
// the record says so), then the sources are deleted when the record deletes them.
void ApplyGroupedRecord(const CRecordContext& context, const CMXUndoRecord& record, std::uint16_t flags,
                        MXFWDApplyProblems* pProblems)
{
    auto result = record.m_mxAfterList.begin();
    const auto resultEnd = record.m_mxAfterList.end();
    std::vector<CMXEntity*> sources;
    std::string sourceUFID;
    std::string table;
    std::vector<MadeFeature> made;
    std::vector<RemovedFeature> removed;
    const auto flush = [&] {
        CreateBatch(made, pProblems);
        if (!pProblems || !pProblems->bRefused)
            DeleteBatch(removed, pProblems);
    };
    for (CMXEntity* entry : record.m_mxBeforeList) {
        if (entry) {
            if ((flags & CT_USE_ATTRIBUTE) && sources.empty()) {
                sourceUFID = entry->m_strUFID;
                // A group whose first source is no framework feature ends the record.
                if (sourceUFID.empty()) {
                    flush();
                    return;
                }
            }
            sources.push_back(entry);
            continue;
        }
        for (; result != resultEnd; ++result) {
            CMXEntity* entity = *result;
            if (!entity) {
                ++result;
                break;
            }
            if (!context.TableOf(entity, table))
                continue;
            if (HasFrameworkGeometry(*entity))
                made.push_back({entity, table, sourceUFID});
            else
                CreateRecord(entity, table, sourceUFID, pProblems);
        }
        if (flags & CT_DELETE) {
            for (const CMXEntity* source : sources)
                if (!source->m_strUFID.empty() && context.TableOf(source, table))
                    removed.push_back({source, table});
        }
        sources.clear();
        sourceUFID.clear();
    }
    flush();
}

void ApplyCreateRecord(const CRecordContext& context, const CMXUndoRecord& record, std::uint16_t flags,
                       CPendingEdits& pending, MXFWDApplyProblems* pProblems)
{
    auto source = record.m_mxExtraList.begin();
    const auto sourceEnd = record.m_mxExtraList.end();
    std::string table;
    for (CMXEntity* made : record.m_mxAfterList) {
        if (!made || !context.TableOf(made, table))
            continue;
        // New features go together, copies with their sources' UFIDs.
        std::string sourceUFID;
        if (flags & CT_USE_ATTRIBUTE) {
            if (source == sourceEnd || !*source)
                continue;
            // A copy of a new feature still waiting: that one goes first, for its UFID.
            if (pending.IsWaiting(*source))
                pending.Flush();
            sourceUFID = (*source)->m_strUFID;
            ++source;
            if (MXFWDUfidLength(sourceUFID) != MX_UFID_LENGTH) {
                Skip(pProblems, table, sourceUFID, std::string("복사한 원본 객체의 ") + kWrongLength);
                continue;
            }
        }
        if (HasFrameworkGeometry(*made))
            pending.AddMade({made, table, sourceUFID});
        else
            CreateRecord(made, table, sourceUFID, pProblems);
    }
}

void ApplyDeleteRecord(const CRecordContext& context, const CMXUndoRecord& record, CPendingEdits& pending,
                       bool bGoneIsDone)
{
    std::string table;
    for (const CMXEntity* removed : record.m_mxBeforeList)
        if (removed && context.TableOf(removed, table))
            pending.AddRemoved({removed, table, bGoneIsDone});
}

// A change record holds the old versions ('before') and the new ones ('after') in the
// same order; an old version tells how the feature's row should still be.
void ApplyUpdateRecord(const CMXUndoRecord& record, CPendingEdits& pending, MXFWDApplyProblems* pProblems)
{
    const bool bPaired = record.m_mxBeforeList.GetCount() == record.m_mxAfterList.GetCount();
    auto before = record.m_mxBeforeList.begin();
    // Features whose row this program read wait to go in batches under the version test;
    // the others (known from the map only, odd geometry) go one by one, after what waits.
    std::vector<std::pair<CMXEntity*, const CMXEntity*>> single;
    for (CMXEntity* changed : record.m_mxAfterList) {
        const CMXEntity* old = bPaired ? *before++ : nullptr;
        if (!changed)
            continue;
        const bool bSameFeature = old && old->GetType() == changed->GetType() && old->m_strUFID == changed->m_strUFID;
        const char* geometry = GeometryTable(changed->GetType());
        if (bSameFeature && geometry && MXFWDUfidLength(changed->m_strUFID) == MX_UFID_LENGTH)
            pending.AddChanged(changed, old);
        else
            single.emplace_back(changed, bSameFeature ? old : nullptr);
    }
    if (single.empty())
        return;
    pending.Flush();
    for (const auto& entry : single) {
        if (pProblems && pProblems->bRefused)
            return;
        UpdateRecord(entry.first, pProblems, entry.second);
    }
}

} // namespace

std::size_t MXFWDUfidLength(const std::string& ufid)
{
    std::size_t nCharacters = 0;
    for (const char c : ufid)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++nCharacters;
    return nCharacters;
}

namespace {

// The byte offset where the text's nth character starts (its size when it is shorter).
std::size_t CharacterOffset(const std::string& text, std::size_t nCharacter)
{
    std::size_t nSeen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && nSeen++ == nCharacter)
            return i;
    return text.size();
}

} // namespace

std::string MXFWDTableOfLayer(const std::string& layerName)
{
    static const std::string frame = "_FRAME";
    std::string table = layerName;
    for (std::size_t at = table.find(frame); at != std::string::npos; at = table.find(frame, at))
        table.erase(at, frame.size());
    return table;
}

int CalcUFIDCheckDigit(const std::string& ufid)
{
    std::uint16_t sum = 0;
    const std::size_t nEnd = CharacterOffset(ufid, MX_UFID_LENGTH - 1);
    for (std::size_t i = 0; i < nEnd; ++i)
        sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(static_cast<unsigned char>(ufid[i]) - 48));
    // Only the first two digits are added each time: 233 gives 5, 100 gives 1.
    while (sum >= 10) {
        const std::string digits = std::to_string(sum);
        sum = static_cast<std::uint16_t>((digits[0] - '0') + (digits[1] - '0'));
    }
    return sum;
}

std::string MakeUFID(const std::string& sourceUFID)
{
    // The source padded with '0' to the UFID's length keeps all but its last 16 characters
    // (not bytes: a sheet number may be Korean), written here without the padded copy: a
    // send makes one UFID per new feature.
    const std::size_t nLength = MXFWDUfidLength(sourceUFID);
    const std::size_t nKept = std::max(nLength, MX_UFID_LENGTH) - 16;
    std::string ufid;
    ufid.reserve(sourceUFID.size() + 16);
    if (nKept <= nLength) {
        ufid.assign(sourceUFID, 0, CharacterOffset(sourceUFID, nKept));
    } else {
        ufid = sourceUFID;
        ufid.append(nKept - nLength, '0');
    }
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // The last 15 of the 16 upper-case hexadecimal digits of a random 64-bit serial.
    const unsigned long long serial = generator();
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 56; shift >= 0; shift -= 4)
        ufid += kDigits[(serial >> shift) & 0xF];
    ufid += static_cast<char>('0' + CalcUFIDCheckDigit(ufid));
    return ufid;
}

bool CreateRecord(CMXEntity* entity, const std::string& table, const std::string& sourceUFID,
                  MXFWDApplyProblems* pProblems)
{
    if (!entity)
        return false;
    // Texts and symbols have no geometry table: an attribute row of theirs would name
    // another feature's UGID.
    if (!HasFrameworkGeometry(*entity)) {
        LogPassedOver(table, "an entity of type " + std::to_string(entity->GetType()) + " is no framework feature");
        return true;
    }
    const CRefusalCheck check;
    if (!Session().FindClass(table)) {
        check.Report(pProblems);
        if (!check.Refused())
            LogPassedOver(table, "no such framework class");
        return true;
    }
    CMXSpatialDB db;
    SendCounter& counter = g_sendCounter;
    int nUGID = counter.nValue;
    if (!counter.bActive || !counter.bRead) {
        bool bRead = false;
        nUGID = std::max(db.GetMaxSoid(&bRead), 0);
        if (!bRead) {
            if (pProblems)
                pProblems->bRefused = true;
            return true;
        }
        counter.bRead = counter.bActive;
    }
    // A UFID that is taken already gives way to another; the serial has 60 random bits.
    std::string ufid;
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool bFailed = false;
        const std::string candidate = MakeUFID(sourceUFID);
        const bool bFree = db.IsUFIDFree(candidate, table, &bFailed);
        if (bFailed) {
            if (pProblems)
                pProblems->bRefused = true;
            return true;
        }
        if (bFree) {
            ufid = candidate;
            break;
        }
    }
    if (ufid.empty()) {
        Skip(pProblems, table, sourceUFID.substr(0, 18), "이 머리글로 쓸 수 있는 UFID가 남아 있지 않습니다");
        return true;
    }
    entity->m_strUFID = ufid;
    ++nUGID;
    CMXSpatialDB::SetCurrentUGID(nUGID);
    bool bInserted = false;
    switch (entity->GetType()) {
    case MX_ENTITY_POINT:
        bInserted = db.InsertPoint(MX_FWD_POINT, "점객체", table, *entity, ufid, false);
        break;
    case MX_ENTITY_LINE:
        bInserted = db.InsertPolyline(MX_FWD_POLYLINE, "선객체", table, static_cast<const CMXLine&>(*entity), ufid);
        break;
    default:
        bInserted =
            CMXSpatialDB::IsHPolygonStore()
                ? db.InsertHPolygon(MX_FWD_HPOLYGON, "면객체", table, static_cast<const CMXPolygon&>(*entity), ufid)
                : db.InsertPolygon(MX_FWD_POLYGON, "면객체", table, static_cast<const CMXPolygon&>(*entity), ufid);
        break;
    }
    if (!bInserted && !check.Refused())
        Skip(pProblems, table, ufid, "도형을 저장할 수 없습니다(좌표가 없거나 숫자가 아닙니다)");
    // An attribute row only beside a geometry row: never one that names no feature.
    if (bInserted)
        CopyAttributeRecord(ufid, nUGID, sourceUFID, table, pProblems);
    if (counter.bActive)
        counter.nValue = nUGID;
    else if (!db.SetFrameworkSoid(nUGID) && pProblems)
        pProblems->bRefused = true;
    check.Report(pProblems);
    return true;
}

bool CopyAttributeRecord(const std::string& newUFID, int nUGID, const std::string& sourceUFID, const std::string& table,
                         MXFWDApplyProblems* pProblems)
{
    if (sourceUFID.empty())
        return false;
    const CRefusalCheck check;
    const auto found = Session().FindClass(table);
    if (!found) {
        check.Report(pProblems);
        return false;
    }
    const CMXPgResult source =
        Session().Run("SELECT * FROM " + found->quoted + " WHERE ufid = $1 LIMIT 1", {sourceUFID});
    if (!source || source.RowCount() == 0) {
        check.Report(pProblems);
        return false;
    }
    // Every value goes in as a bound parameter; the server converts each to its column.
    std::string names;
    std::string values;
    std::vector<std::string> params;
    for (int i = 0; i < source.FieldCount(); ++i) {
        const std::string name = source.FieldName(i);
        std::string value;
        if (SameName(name, "setof_ugid"))
            value = std::to_string(nUGID);
        else if (SameName(name, "ufid"))
            value = newUFID;
        else if (!source.IsNullAt(0, i) && MXFrameworkCopiesColumnType(source.FieldType(i)))
            value = source.TextAt(0, i);
        else
            continue;
        const std::string quoted = QuotedIdentifier(name);
        if (quoted.empty())
            continue;
        params.push_back(value);
        names += (names.empty() ? "" : ", ") + quoted;
        values += (values.empty() ? "$" : ", $") + std::to_string(params.size());
    }
    const bool bInserted = static_cast<bool>(
        Session().RunWrite("INSERT INTO " + found->quoted + " (" + names + ") VALUES (" + values + ")", params));
    check.Report(pProblems);
    return bInserted;
}

bool DeleteRecord(const std::string& ufid, const std::string& table, int nTypeCode, MXFWDApplyProblems* pProblems,
                  const CMXEntity* pReadAs, bool bGoneIsDone)
{
    if (ufid.empty())
        return false;
    if (MXFWDUfidLength(ufid) != MX_UFID_LENGTH) {
        Skip(pProblems, table, ufid, std::string("지운 객체의 ") + kWrongLength);
        return true;
    }
    const CRefusalCheck check;
    // The geometry row goes first: when another user changed or deleted it, nothing of
    // the feature is dropped.
    CMXSpatialDB db;
    std::string rowClass;
    if (const char* geometry = GeometryTable(nTypeCode)) {
        if (!db.DeleteGeometryRow(geometry, ufid, pReadAs, &rowClass)) {
            const std::vector<MissedRow> missed{{geometry, table, ufid, pReadAs}};
            const std::vector<CMXSpatialDB::RowState> states =
                check.Refused() ? std::vector<CMXSpatialDB::RowState>() : StateOf(missed);
            const bool bGone = !check.Refused() && !states.empty() && !states.front().bRemains;
            if (!(bGoneIsDone && bGone)) {
                if (!check.Refused())
                    NameConflicts(pProblems, missed, states);
                check.Report(pProblems);
                return true;
            }
        }
    }
    // Then every attribute row of the feature, wherever it is.
    if (!db.DeleteAttributeRowsOf({{ufid, {table, rowClass}}}) && pProblems)
        pProblems->bRefused = true;
    check.Report(pProblems);
    return true;
}

bool UpdateRecord(CMXEntity* entity, MXFWDApplyProblems* pProblems, const CMXEntity* pReadAs)
{
    if (!entity || !HasFrameworkGeometry(*entity))
        return false;
    const std::string& ufid = entity->m_strUFID;
    const char* geometry = GeometryTable(entity->GetType());
    if (MXFWDUfidLength(ufid) != MX_UFID_LENGTH) {
        Skip(pProblems, geometry, ufid, std::string("바꾼 객체의 ") + kWrongLength);
        return true;
    }
    const CRefusalCheck check;
    CMXSpatialDB db;
    bool bUpdated = false;
    switch (entity->GetType()) {
    case MX_ENTITY_POINT:
        bUpdated = db.UpdatePoint(MX_FWD_POINT, geometry, *entity, ufid, false, pReadAs);
        break;
    case MX_ENTITY_LINE:
        bUpdated = db.UpdatePolyline(MX_FWD_POLYLINE, geometry, static_cast<const CMXLine&>(*entity), ufid, pReadAs);
        break;
    default: {
        const auto& polygon = static_cast<const CMXPolygon&>(*entity);
        const bool bHPolygon = CMXSpatialDB::IsHPolygonStore();
        if (!bHPolygon && polygon.GetRingCount() != 1) {
            Skip(pProblems, geometry, ufid, "구멍이 있는 면은 이 데이터베이스(polygon)에 쓸 수 없습니다");
            return true;
        }
        bUpdated = db.UpdatePolygon(bHPolygon ? MX_FWD_HPOLYGON : MX_FWD_POLYGON, geometry, polygon, ufid, pReadAs);
        break;
    }
    }
    if (!bUpdated && !check.Refused())
        Conflict(pProblems, geometry, geometry, ufid, pReadAs);
    check.Report(pProblems);
    return true;
}

std::string GetUFID(int nUGID, int nKind)
{
    const char* geometry = GeometryTable(nKind);
    if (!geometry)
        return std::string();
    const CMXPgResult rows =
        Session().Run("SELECT ufid FROM \"" + std::string(geometry) + "\" WHERE ugid = $1", {std::to_string(nUGID)});
    std::string ufid = rows && rows.RowCount() > 0 ? rows.Text(0, "ufid") : std::string();
    return MXFWDUfidLength(ufid) == MX_UFID_LENGTH ? ufid : std::string();
}

namespace {

// The lines of a list for a message: at most a screenful, then how many more.
std::string ListForMessage(const std::vector<std::string>& lines)
{
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i)
        text += "\n" + lines[i];
    if (lines.size() > kShown)
        text += "\n... 외 " + std::to_string(lines.size() - kShown) + "개";
    return text;
}

} // namespace

namespace {

// A record of the history as a send saw it: the record and every entity it held, so
// that it is known again only while it is still that very record.
struct SentRecord
{
    const CMXUndoRecord* pRecord = nullptr;
    std::vector<const CMXEntity*> entities;

    explicit SentRecord(const CMXUndoRecord& record) : pRecord(&record)
    {
        for (const CMXCursorList* list : {&record.m_mxBeforeList, &record.m_mxAfterList, &record.m_mxExtraList})
            for (const CMXEntity* entity : *list)
                entities.push_back(entity);
    }
    bool Is(const CMXUndoRecord& record) const { return pRecord == &record && SentRecord(record).entities == entities; }
};

// A send whose COMMIT went unanswered: what it sent, until a connection to its database
// tells whether the server stored it.
struct UnknownSend
{
    // Which send it is (a later unknown send of the history takes its place).
    int nId = 0;
    CMXUndoManager* pUndo = nullptr;
    // The database it went to, as the operator knows it.
    std::string database;
    std::vector<SentRecord> records;
    // The UFIDs the new features were given, by the index of their record.
    std::vector<std::pair<std::size_t, std::pair<CMXEntity*, std::string>>> ufids;
    std::function<void()> fnBeforeClear;
};
// What the sends of one edit history (one map window) left behind. Each history keeps its
// own: an unknown send of one window never stands for, nor is resolved as, another's.
struct HistoryState
{
    // The send whose COMMIT went unanswered, until the server tells.
    std::optional<UnknownSend> unknown;
    // Records that such a send stored although its answer was lost: the next send of the
    // history passes over them, so that nothing is written twice.
    std::vector<SentRecord> stored;
    // Records of such a send that only deleted and that a server of the database did not
    // hold: sent again, a row of theirs already gone (another server's, which did) counts
    // as deleted.
    std::vector<SentRecord> deletesAgain;
};
std::map<const CMXUndoManager*, HistoryState> g_histories;

bool IsIn(const std::vector<SentRecord>& records, const CMXUndoRecord& record)
{
    return std::any_of(records.begin(), records.end(), [&record](const SentRecord& sent) { return sent.Is(record); });
}

bool IsStored(const HistoryState* state, const CMXUndoRecord& record)
{
    return state && IsIn(state->stored, record);
}

void MarkModified(CMXEntity* entity)
{
    if (entity->m_pSystemLayer && entity->m_pSystemLayer->m_pUserLayer &&
        entity->m_pSystemLayer->m_pUserLayer->m_pVectorEngine)
        entity->m_pSystemLayer->m_pUserLayer->m_pVectorEngine->SetModified();
}

// The server has told what became of the unknown send of the history. Not stored: the
// history holds the edits still and its next send sends them (deletes to send again find
// rows that are already gone done, not taken by another user). Stored: the new features
// take the UFIDs they were stored with, and the history lets go of the records sent (all
// of it when nothing was added since, else they are passed over by its next send).
void ResolveUnknownSend(const CMXUndoManager* pUndo, int nId, MXSettledCommit settled)
{
    const auto found = g_histories.find(pUndo);
    if (found == g_histories.end() || !found->second.unknown || found->second.unknown->nId != nId)
        return;
    UnknownSend sent = std::move(*found->second.unknown);
    found->second.unknown.reset();
    if (settled == MXSettledCommit::DeletesToSendAgain) {
        found->second.deletesAgain = std::move(sent.records);
        return;
    }
    if (settled == MXSettledCommit::NotStored) {
        if (found->second.stored.empty() && found->second.deletesAgain.empty())
            g_histories.erase(found);
        return;
    }
    const auto& list = sent.pUndo->GetUndoList();
    std::vector<bool> present(sent.records.size(), false);
    for (std::size_t i = 0; i < sent.records.size(); ++i)
        present[i] = std::any_of(list.begin(), list.end(), [&](const std::unique_ptr<CMXUndoRecord>& record) {
            return record && sent.records[i].Is(*record);
        });
    for (const auto& entry : sent.ufids) {
        if (!present[entry.first])
            continue;
        CMXEntity* entity = entry.second.first;
        entity->m_strUFID = entry.second.second;
        MarkModified(entity);
    }
    const bool bWhole =
        list.size() == sent.records.size() && std::all_of(present.begin(), present.end(), [](bool b) { return b; });
    if (bWhole) {
        g_histories.erase(found);
        std::vector<const CMXEntity*> leaving;
        for (const auto& record : list)
            for (const CMXEntity* entity : record->m_mxBeforeList)
                if (entity)
                    leaving.push_back(entity);
        Session().ForgetRowVersions(leaving);
        if (sent.fnBeforeClear)
            sent.fnBeforeClear();
        sent.pUndo->Clear();
        return;
    }
    for (std::size_t i = 0; i < sent.records.size(); ++i)
        if (present[i])
            found->second.stored.push_back(sent.records[i]);
}

// The maps whose edits the history holds, as the operator knows them: "지도 'a.kvs'".
std::string MapsOf(const CMXUndoManager& undo)
{
    std::vector<std::string> names;
    for (const auto& record : undo.GetUndoList()) {
        if (!record)
            continue;
        const CMXVectorEngine* dataSet =
            undo.m_pMapFileSet ? undo.m_pMapFileSet->FindById(record->m_nDataSetId) : nullptr;
        const std::string name = dataSet && !dataSet->m_pszFilePath.empty()
                                     ? std::filesystem::path(dataSet->m_pszFilePath).filename().string()
                                     : std::string("이름 없는 지도");
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "'" : ", '") + name + "'";
    return "지도 " + text;
}

// The values of the history that the database cannot hold as they are (a UFID of another
// code page, a NUL): each feature named with why. What reaches the server is looked at:
// the UFIDs of the features changed or deleted and of the sources whose UFIDs new features
// take, and the class (the layer's name) of every feature written or deleted.
std::vector<std::string> UnstorableValues(const CMXUndoManager& undo, const HistoryState* pState)
{
    std::vector<std::string> lines;
    std::set<const CMXEntity*> named;
    std::string table;
    for (const auto& record : undo.GetUndoList()) {
        if (!record || IsStored(pState, *record))
            continue;
        const CRecordContext context(undo, *record);
        const auto check = [&](const CMXEntity* entity, bool bUfid, bool bClass) {
            if (!entity || (bUfid && entity->m_strUFID.empty()) || named.count(entity) ||
                !context.TableOf(entity, table))
                return;
            std::string why;
            if (bClass && !(why = Session().Unstorable(table)).empty())
                why = "분류(Layer 이름)에 " + why;
            else if (bUfid && !(why = Session().Unstorable(entity->m_strUFID)).empty())
                why = "UFID에 " + why;
            if (why.empty())
                return;
            named.insert(entity);
            lines.push_back(MXFrameworkShownText(table) + " " + MXFrameworkShownText(entity->m_strUFID) + " (객체 " +
                            std::to_string(entity->m_nId) + "): " + why);
        };
        const std::uint16_t flags = MXFWDGetChangeKind(static_cast<std::uint16_t>(record->m_nOperation));
        if (flags & CT_CREATE) {
            for (const CMXEntity* made : record->m_mxAfterList)
                if (made && HasFrameworkGeometry(*made))
                    check(made, false, true);
            if (flags & CT_SOURCE_GROUPS)
                for (const CMXEntity* source : record->m_mxBeforeList)
                    check(source, true, true);
            else if (flags & CT_USE_ATTRIBUTE)
                for (const CMXEntity* source : record->m_mxExtraList)
                    check(source, true, false);
        } else if (flags & CT_DELETE) {
            for (const CMXEntity* removed : record->m_mxBeforeList)
                check(removed, true, true);
        } else if (flags & CT_UPDATE) {
            for (const CMXEntity* changed : record->m_mxAfterList)
                if (changed && HasFrameworkGeometry(*changed))
                    check(changed, true, false);
        }
    }
    return lines;
}

// The records of the history a send cannot take: a feature whose UFID is not of the
// length the database keys features by (changed, deleted, or the source a new feature takes
// its UFID prefix and attributes from). They are not sent and stay in the history whole,
// every feature of theirs named in lines (the others of the record as kept with it); so
// does a record that builds on a feature one of them makes.
std::set<const CMXUndoRecord*> HeldRecords(const CMXUndoManager& undo, const HistoryState* pState,
                                           std::vector<std::string>& lines)
{
    std::set<const CMXUndoRecord*> held;
    // Features made by the records that go: they get their UFIDs as they are written.
    std::set<const CMXEntity*> made;
    std::set<const CMXEntity*> heldMade;
    for (const auto& record : undo.GetUndoList()) {
        if (!record || IsStored(pState, *record))
            continue;
        const CRecordContext context(undo, *record);
        // The record's features as the send would take them, each with what is done to it.
        std::vector<std::pair<const CMXEntity*, const char*>> features;
        const std::uint16_t flags = MXFWDGetChangeKind(static_cast<std::uint16_t>(record->m_nOperation));
        if ((flags & CT_CREATE) && (flags & CT_SOURCE_GROUPS)) {
            // A source without a UFID is no framework feature (passed over as it was).
            for (const CMXEntity* source : record->m_mxBeforeList)
                if (source && !source->m_strUFID.empty())
                    features.emplace_back(source, "원본 객체의 ");
        } else if (flags & CT_CREATE) {
            if (flags & CT_USE_ATTRIBUTE)
                for (const CMXEntity* source : record->m_mxExtraList)
                    if (source)
                        features.emplace_back(source, "복사한 원본 객체의 ");
        } else if (flags & CT_DELETE) {
            for (const CMXEntity* removed : record->m_mxBeforeList)
                if (removed && !removed->m_strUFID.empty())
                    features.emplace_back(removed, "지운 객체의 ");
        } else if (flags & CT_UPDATE) {
            for (const CMXEntity* changed : record->m_mxAfterList)
                if (changed && HasFrameworkGeometry(*changed))
                    features.emplace_back(changed, "바꾼 객체의 ");
        }
        std::vector<std::string> named;
        bool bHeld = false;
        std::string table;
        const auto name = [&](const CMXEntity* entity, const std::string& why) {
            if (!context.TableOf(entity, table))
                table = GeometryTable(entity->GetType()) ? GeometryTable(entity->GetType()) : "";
            named.push_back(MXFrameworkShownText(table) + " \"" + MXFrameworkShownText(entity->m_strUFID) +
                            "\" (객체 " + std::to_string(entity->m_nId) + ", UFID " +
                            std::to_string(MXFWDUfidLength(entity->m_strUFID)) + "자): " + why);
            MXAppendFrameworkLog("errlog.txt", table + " : " + why + " (\"" + entity->m_strUFID + "\")");
        };
        std::vector<const CMXEntity*> companions;
        for (const auto& [entity, what] : features) {
            if (made.count(entity)) {
                companions.push_back(entity);
            } else if (heldMade.count(entity)) {
                bHeld = true;
                name(entity, "보내지 않은 편집이 만든 객체를 바탕으로 한 편집입니다");
            } else if (MXFWDUfidLength(entity->m_strUFID) != MX_UFID_LENGTH) {
                bHeld = true;
                name(entity, std::string(what) + kWrongLength);
            } else {
                companions.push_back(entity);
            }
        }
        if (bHeld) {
            for (const CMXEntity* entity : companions)
                name(entity, "UFID가 34자가 아닌 객체와 같은 편집이어서 함께 남겨 두었습니다");
            lines.insert(lines.end(), named.begin(), named.end());
            held.insert(record.get());
        }
        if (flags & CT_CREATE)
            for (const CMXEntity* entity : record->m_mxAfterList)
                if (entity)
                    (bHeld ? heldMade : made).insert(entity);
    }
    return held;
}

// The features of an unknown send, for the operator: what the send did to each.
std::vector<std::string> SentFeatures(const UnknownSend& sent)
{
    std::vector<std::string> lines;
    std::set<const CMXEntity*> named;
    std::string table;
    for (const SentRecord& sentRecord : sent.records) {
        const CMXUndoRecord& record = *sentRecord.pRecord;
        const CRecordContext context(*sent.pUndo, record);
        const auto name = [&](const CMXEntity* entity, const char* what, const std::string& ufid) {
            if (!entity || !named.insert(entity).second || !context.TableOf(entity, table))
                return;
            lines.push_back(MXFrameworkShownText(table) + " " +
                            (ufid.empty() ? "(새 UFID)" : MXFrameworkShownText(ufid)) + " (객체 " +
                            std::to_string(entity->m_nId) + "): " + what);
        };
        const std::uint16_t flags = MXFWDGetChangeKind(static_cast<std::uint16_t>(record.m_nOperation));
        if (flags & CT_CREATE) {
            for (const CMXEntity* made : record.m_mxAfterList) {
                std::string ufid;
                for (const auto& entry : sent.ufids)
                    if (entry.second.first == made)
                        ufid = entry.second.second;
                name(made, "새로 만듦", ufid);
            }
            if ((flags & CT_SOURCE_GROUPS) && (flags & CT_DELETE))
                for (const CMXEntity* source : record.m_mxBeforeList)
                    name(source, "지움", source ? source->m_strUFID : std::string());
        } else if (flags & CT_DELETE) {
            for (const CMXEntity* removed : record.m_mxBeforeList)
                name(removed, "지움", removed ? removed->m_strUFID : std::string());
        } else if (flags & CT_UPDATE) {
            for (const CMXEntity* changed : record.m_mxAfterList)
                if (changed && HasFrameworkGeometry(*changed))
                    name(changed, "바꿈", changed->m_strUFID);
        }
    }
    return lines;
}

// The history's send whose COMMIT went unanswered has not been settled by a server: the
// operator is told what is known and chooses to send it again to the server of the open
// connection (Yes), to let it go (No: its edits leave the history unsent, the later ones
// go now), or to keep waiting for the server it went to (Cancel, the default: nothing is
// sent). True when the send goes on.
bool SettleByChoice(CMXUndoManager& undo)
{
    const auto found = g_histories.find(&undo);
    if (found == g_histories.end() || !found->second.unknown)
        return true;
    const UnknownSend& sent = *found->second.unknown;
    const CMXFrameworkSession::UnknownCommit* pCommit = nullptr;
    for (const auto& commit : Session().m_unknownCommits)
        if (commit.pOwner == &undo)
            pCommit = &commit;
    const std::string here = Session().m_identityLabel;
    // Without a connection there is nothing to choose; the server of the open connection
    // still storing it: a second send now would store the edits twice.
    if (!Session().IsConnected()) {
        MXMessageBox("지난번 반영(COMMIT)이 데이터베이스 " + sent.database +
                         "에 저장되었는지 아직 알 수 없어 편집 내용을 다시 보내지 않았습니다. 편집 내역은 그대로 "
                         "남아 있습니다. 데이터베이스에 다시 접속하여(DBMS 연결) 반영하십시오.",
                     "Warning", MXPromptIcon::Warning);
        return false;
    }
    if (pCommit && pCommit->bFinishingHere) {
        MXMessageBox("지난번 반영(COMMIT)을 데이터베이스 " + sent.database +
                         "의 서버가 아직 저장하고 있어 그 결과를 아직 알 수 없어 편집 내용을 다시 보내지 "
                         "않았습니다. 편집 내역은 그대로 남아 있습니다. 잠시 뒤에 다시 반영하십시오.",
                     "Warning", MXPromptIcon::Warning);
        return false;
    }
    std::string known;
    if (pCommit && pCommit->bNotHere)
        known = "지금 접속한 서버에는 저장되지 않았습니다(반영이 함께 쓴 확인 표지가 없습니다). 처음 보낸 서버에는 "
                "저장되었을 수 있습니다.";
    else if (pCommit && pCommit->identity != Session().m_identity)
        known = "지금 접속한 데이터베이스 " + here + "은(는) 반영을 보낸 데이터베이스가 아니어서 확인할 수 없습니다.";
    else if (pCommit && !pCommit->told.empty())
        known = pCommit->told;
    else
        known = "지금 접속한 서버에서는 확인할 수 없습니다.";
    std::size_t nLater = 0;
    for (const auto& record : undo.GetUndoList())
        if (record && std::none_of(sent.records.begin(), sent.records.end(),
                                   [&record](const SentRecord& one) { return one.Is(*record); }))
            ++nLater;
    const std::vector<std::string> features = SentFeatures(sent);
    const std::string text =
        "지난번 반영(COMMIT)이 데이터베이스 " + sent.database + "에 저장되었는지 아직 알 수 없어, 편집 내용을 " +
        "보내기 전에 묻습니다. " + known + "\n\n예: 그 반영의 편집을 이 데이터베이스 " + here +
        "에 다시 보냅니다. 아래 객체가 이 서버에 저장됩니다(처음 서버에 저장되었다면 그 서버에도 남아 있습니다)." +
        "\n아니요: 그 반영의 편집을 편집 내역에서 놓습니다. 아래 객체는 지도에 그대로 남지만 다시 보내지 않으며, " +
        "새로 만든 객체는 그 반영에서 받은 UFID를 씁니다." +
        (nLater > 0 ? " 그 뒤의 편집 " + std::to_string(nLater) + "건은 지금 보냅니다." : std::string()) +
        "\n취소: 처음 보낸 서버를 기다립니다. 아무것도 보내지 않으며 편집 내역은 그대로 남습니다." +
        ListForMessage(features);
    const MXPromptAnswer answer = MXPromptKeeping(text, MXPromptButtons::YesNoCancel, MXPromptAnswer::Cancel,
                                                  MXPromptAnswer::Cancel, "Warning", MXPromptIcon::Warning);
    if (answer != MXPromptAnswer::Yes && answer != MXPromptAnswer::No)
        return false;
    const int nId = sent.nId;
    Session().ReleaseUnknownCommit(&undo);
    ResolveUnknownSend(&undo, nId,
                       answer == MXPromptAnswer::Yes ? MXSettledCommit::NotStored : MXSettledCommit::Stored);
    return true;
}

} // namespace

void MXFWDForgetUnknownSend(const CMXUndoManager& undo)
{
    g_histories.erase(&undo);
    // Its commit is still told of when a connection finds out, but no later history at
    // the same address is taken for it.
    for (auto& commit : Session().m_unknownCommits)
        if (commit.pOwner == &undo)
            commit.pOwner = nullptr;
}

bool MXFWDHasUnknownSend(const CMXUndoManager& undo)
{
    const auto found = g_histories.find(&undo);
    return found != g_histories.end() && found->second.unknown.has_value();
}

bool MXFWDApplyEditRecords(CMXUndoManager& undo, const std::function<void()>& fnBeforeClear,
                           IMXOperationProgress* pProgress)
{
    const auto& records = undo.GetUndoList();
    const auto clear = [&] {
        if (fnBeforeClear)
            fnBeforeClear();
        undo.Clear();
    };
    // Any send asks the server first about the commits left unknown on this database,
    // whichever window left them: each window's history is settled by its own.
    if (!Session().m_unknownCommits.empty())
        if (const std::string told = Session().ResolveUnknownCommits(); !told.empty())
            MXMessageBox(told, "Kartovia", MXPromptIcon::Information);
    // A send of this history whose COMMIT went unanswered may still land: sending the
    // edits again before a server has told would store them twice. The operator chooses.
    if (MXFWDHasUnknownSend(undo) && !SettleByChoice(undo))
        return false;
    const auto history = g_histories.find(&undo);
    const HistoryState* pState = history == g_histories.end() ? nullptr : &history->second;
    if (records.empty()) {
        clear();
        return true;
    }
    // A connection the server ended since the operator connected: said as such, before
    // anything is tried on it.
    if (!Session().IsConnected()) {
        MXMessageBox("기본지리정보(Framework) DBMS에 편집 내용을 반영하지 못하였습니다. 편집 내역은 그대로 남아 "
                     "있습니다.\n" +
                         Session().Unreachable(std::string()),
                     "Warning", MXPromptIcon::Warning);
        return false;
    }
    // A value the database cannot hold refuses the send before anything of it is sent.
    if (const std::vector<std::string> unstorable = UnstorableValues(undo, pState); !unstorable.empty()) {
        MXMessageBox("기본지리정보(Framework) DBMS에 편집 내용을 반영하지 못하였습니다. 편집 내역은 그대로 남아 "
                     "있습니다.\n다음 객체의 값은 데이터베이스에 저장할 수 없어 아무것도 보내지 않았습니다. 값을 "
                     "고친 뒤 다시 반영하십시오." +
                         ListForMessage(unstorable),
                     "Warning", MXPromptIcon::Warning);
        return false;
    }
    // What the send cannot take stays in the history, named; the rest goes.
    std::vector<std::string> heldLines;
    const std::set<const CMXUndoRecord*> held = HeldRecords(undo, pState, heldLines);
    const auto isHeld = [&held](const CMXUndoRecord& record) { return held.count(&record) > 0; };
    const std::string heldText =
        held.empty() ? std::string()
                     : "\n다음 객체는 UFID가 34자가 아니어서 보내지 않았습니다. 그 편집은 편집 내역에 그대로 남아 "
                       "있습니다(UFID를 고친 뒤 다시 반영하거나 되돌리십시오)." +
                           ListForMessage(heldLines);
    // New features get their UFIDs as they are written; a run that is rolled back gives
    // the entities their old ones back.
    std::vector<std::pair<CMXEntity*, std::string>> ufids;
    for (const auto& record : records)
        if (record)
            for (CMXEntity* entity : record->m_mxAfterList)
                if (entity)
                    ufids.emplace_back(entity, entity->m_strUFID);

    MXFWDApplyProblems problems;
    std::string firstError;
    if (pProgress)
        MXBeginProgress(*pProgress, "기본지리정보(Framework) DBMS에 편집 내용을 반영하고 있습니다...", 0,
                        static_cast<int>(records.size()));
    struct Window
    {
        IMXOperationProgress* pProgress;
        ~Window()
        {
            if (pProgress)
                pProgress->DestroyWindow();
        }
    } window{pProgress};
    const CMXSpatialDB::CCancelScope cancelScope(pProgress);
    // The counter is read by the first new feature and written once, below.
    struct CounterScope
    {
        CounterScope() { g_sendCounter = SendCounter{true, false, 0}; }
        ~CounterScope() { g_sendCounter = SendCounter(); }
    } counterScope;
    // Every record is tried, so that all features changed by others are named at once;
    // a refused statement ends the run.
    CPendingEdits pending(&problems);
    for (const auto& record : records) {
        // A record already stored by a send whose answer was lost is not sent again.
        if (!record || IsStored(pState, *record) || isHeld(*record))
            continue;
        const CRecordContext context(undo, *record);
        const std::uint16_t flags = MXFWDGetChangeKind(static_cast<std::uint16_t>(record->m_nOperation));
        if ((flags & CT_CREATE) && (flags & CT_SOURCE_GROUPS)) {
            pending.Flush();
            ApplyGroupedRecord(context, *record, flags, &problems);
        } else if (flags & CT_CREATE) {
            ApplyCreateRecord(context, *record, flags, pending, &problems);
        } else if (flags & CT_DELETE) {
            ApplyDeleteRecord(context, *record, pending, pState && IsIn(pState->deletesAgain, *record));
        } else if (flags & CT_UPDATE) {
            ApplyUpdateRecord(*record, pending, &problems);
        }
        if (problems.bRefused)
            break;
        if (pProgress)
            pProgress->OffsetPos(1);
    }
    pending.Flush();
    if (problems.bRefused)
        firstError = CMXSpatialDB::LastError();
    CMXSpatialDB db;
    const bool bMissed = !problems.conflicts.empty() || !problems.passedOver.empty();
    if (!problems.bRefused && !bMissed && g_sendCounter.bRead && !db.SetFrameworkSoid(g_sendCounter.nValue)) {
        problems.bRefused = true;
        firstError = CMXSpatialDB::LastError();
    }
    MXCommitOutcome committed = MXCommitOutcome::RolledBack;
    if (!problems.bRefused && !bMissed) {
        committed = Session().CommitWithOutcome();
        if (committed != MXCommitOutcome::Committed) {
            problems.bRefused = true;
            firstError = CMXSpatialDB::LastError();
        }
    }
    if (problems.bRefused || bMissed)
        db.AbortTransaction();
    if (pProgress) {
        pProgress->DestroyWindow();
        window.pProgress = nullptr;
    }
    if (committed == MXCommitOutcome::Unknown) {
        // The history stays until a connection tells whether the server stored it.
        static int s_nSends = 0;
        UnknownSend sent;
        sent.nId = ++s_nSends;
        sent.pUndo = &undo;
        sent.database = Session().m_identityLabel;
        sent.fnBeforeClear = fnBeforeClear;
        for (const auto& record : records) {
            if (!record || isHeld(*record))
                continue;
            sent.records.emplace_back(*record);
            for (CMXEntity* entity : record->m_mxAfterList)
                if (entity)
                    sent.ufids.push_back({sent.records.size() - 1, {entity, entity->m_strUFID}});
        }
        const int nId = sent.nId;
        g_histories[&undo].unknown = std::move(sent);
        // Resolved by its own transaction's outcome, whichever window or connection asks.
        const CMXUndoManager* pUndo = &undo;
        if (!Session().m_unknownCommits.empty()) {
            Session().m_unknownCommits.back().what = MapsOf(undo);
            Session().m_unknownCommits.back().pOwner = &undo;
            Session().m_unknownCommits.back().fnResolved = [pUndo, nId](MXSettledCommit settled) {
                ResolveUnknownSend(pUndo, nId, settled);
            };
        }
    }
    if (problems.bRefused || bMissed) {
        for (auto& [entity, ufid] : ufids)
            entity->m_strUFID = ufid;
        std::string text = committed == MXCommitOutcome::Unknown
                               ? "기본지리정보(Framework) DBMS에 편집 내용이 반영되었는지 알 수 없습니다. 편집 "
                                 "내역은 그대로 남아 있습니다."
                               : "기본지리정보(Framework) DBMS에 편집 내용을 반영하지 못하였습니다. 편집 내역은 "
                                 "그대로 남아 있습니다.";
        if (problems.bRefused) {
            text += "\n" + firstError;
        } else {
            if (!problems.conflicts.empty())
                text += "\n다른 사용자가 먼저 바꾸거나 지운 객체가 있습니다. 이 편집은 다시 보내도 반영되지 "
                        "않습니다: 아래 객체의 편집을 되돌린 뒤(Undo) 그 객체를 데이터베이스에서 다시 추출하여 "
                        "편집하십시오." +
                        ListForMessage(problems.conflicts);
            if (!problems.passedOver.empty())
                text += "\n데이터베이스(트리거나 규칙)가 아래 객체의 변경을 저장하지 않고 건너뛰었습니다. 다른 "
                        "사용자가 바꾼 객체는 아닙니다: 데이터베이스 관리자와 그 규칙을 확인한 뒤 다시 반영하면 "
                        "저장됩니다." +
                        ListForMessage(problems.passedOver);
        }
        MXMessageBox(text + heldText, "Warning", MXPromptIcon::Warning);
        return false;
    }
    // A feature given its UFID here keeps it only when its map is saved.
    for (const auto& [entity, ufid] : ufids)
        if (entity->m_strUFID != ufid)
            MarkModified(entity);
    g_histories.erase(&undo);
    // The entities the history holds go with it, and what they saw of the rows with them.
    std::vector<const CMXEntity*> leaving;
    for (const auto& record : records)
        if (record && !isHeld(*record))
            for (const CMXEntity* entity : record->m_mxBeforeList)
                if (entity)
                    leaving.push_back(entity);
    Session().ForgetRowVersions(leaving);
    const bool bAnySent =
        held.size() < static_cast<std::size_t>(std::count_if(
                          records.begin(), records.end(),
                          [](const std::unique_ptr<CMXUndoRecord>& record) { return record != nullptr; }));
    if (held.empty()) {
        clear();
    } else {
        if (fnBeforeClear)
            fnBeforeClear();
        undo.ClearExcept(isHeld);
    }
    // The server stored the edits but has more to say (a standby not yet reached).
    if (const std::string note = Session().m_commitNote; !note.empty())
        MXMessageBox(note, "Kartovia", MXPromptIcon::Information);
    if (!problems.skipped.empty() || !held.empty()) {
        MXMessageBox(std::string(bAnySent ? "기본지리정보(Framework) DBMS에 편집 내용을 반영하였으나, 다음 객체는 "
                                            "반영하지 못하였습니다."
                                          : "기본지리정보(Framework) DBMS에 보낼 수 있는 편집이 없어 아무것도 "
                                            "보내지 않았습니다.") +
                         (problems.skipped.empty() ? std::string() : ListForMessage(problems.skipped)) + heldText,
                     "Warning", MXPromptIcon::Warning);
        return false;
    }
    return true;
}

void MXFWDForgetRowVersions(const CMXMapFileSet& maps, const CMXUndoManager& undo)
{
    MXFWDForgetUnknownSend(undo);
    std::vector<const CMXEntity*> leaving;
    for (const CMXVectorEngine* dataSet : maps.m_dataSets) {
        if (!dataSet)
            continue;
        for (const CMXUserLayer* group : dataSet->m_mxUserLayerList)
            if (group)
                for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    if (layer)
                        for (const CMXEntity* entity : layer->m_mxEntityList)
                            leaving.push_back(entity);
    }
    for (const auto* list : {&undo.GetUndoList(), &undo.GetRedoList()})
        for (const auto& record : *list)
            if (record)
                for (const CMXCursorList* entities :
                     {&record->m_mxBeforeList, &record->m_mxAfterList, &record->m_mxExtraList})
                    for (const CMXEntity* entity : *entities)
                        leaving.push_back(entity);
    Session().ForgetRowVersions(leaving);
}

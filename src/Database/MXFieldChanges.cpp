/*
 * Compares a store's fields with an edited field list and carries the differences out on the
 * table. Planning yields a list of deletions, renames, retypes and additions, from which the
 * needed operation bits can be computed before anything is touched. Applying sorts the list by
 * kind again and routes clashing renames through temporary names, so it does not depend on the
 * caller keeping the planned order of kinds. A retype names its field by the new name, which makes
 * it essential that renames run before retypes.
 */
#include "Database/MXFieldChanges.h"

#include "Database/MXDBEngine.h"

#include <algorithm>

std::vector<MXFieldChange> MXPlanFieldChanges(const std::vector<MXStoreField>& storeFields,
                                              const std::vector<MXFieldRow>& rows)
{
    std::vector<MXFieldChange> deletions;
    std::vector<MXFieldChange> renames;
    std::vector<MXFieldChange> retypes;
    std::vector<MXFieldChange> additions;
    for (const MXStoreField& stored : storeFields) {
        // Rows are matched by the name the field has in the store, not by the edited name, so a
        // renamed field is recognised as the same one and keeps its values.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const MXFieldRow& r) { return r.m_strStoreName == stored.m_strName; });
        if (row == rows.end()) {
            deletions.push_back({MXFieldChange::Delete, stored.m_strName, std::string(), std::string()});
            continue;
        }
        // Both tests may apply to one field. A stored field A of type "long" whose row says B and
        // "double" yields a rename A to B and then a retype of B.
        if (row->m_strName != stored.m_strName)
            renames.push_back({MXFieldChange::Rename, stored.m_strName, row->m_strName, std::string()});
        if (row->m_strType != stored.m_strType)
            retypes.push_back({MXFieldChange::Retype, row->m_strName, std::string(), row->m_strType});
    }
    for (const MXFieldRow& row : rows) {
        // An empty store name marks a row the list added. A row whose store name is no longer
        // among the stored fields also counts as an addition.
        const bool stored = std::any_of(storeFields.begin(), storeFields.end(), [&](const MXStoreField& f) {
            return !row.m_strStoreName.empty() && f.m_strName == row.m_strStoreName;
        });
        if (!stored)
            additions.push_back({MXFieldChange::Add, row.m_strName, std::string(), row.m_strType});
    }
    // Deletions lead so that a name they free can be taken by a rename or an addition.
    std::vector<MXFieldChange> changes = std::move(deletions);
    for (auto* part : {&renames, &retypes, &additions})
        changes.insert(changes.end(), part->begin(), part->end());
    return changes;
}

int MXFieldOperationsNeeded(const std::vector<MXFieldChange>& changes)
{
    // The result is a set of bits, so several changes of one kind count once and an empty list
    // gives 0.
    int needed = 0;
    for (const MXFieldChange& change : changes) {
        switch (change.m_kind) {
        case MXFieldChange::Delete:
            needed |= MX_FIELD_DELETE;
            break;
        case MXFieldChange::Rename:
            needed |= MX_FIELD_RENAME;
            break;
        case MXFieldChange::Retype:
            needed |= MX_FIELD_RETYPE;
            break;
        case MXFieldChange::Add:
            needed |= MX_FIELD_ADD;
            break;
        }
    }
    return needed;
}

namespace {

// Only a retype records the store's message; the other operations give none.
std::string Reason(const CMXDBEngine& engine, const std::string& what)
{
    const std::string store = engine.GetLastError();
    return store.empty() ? what : what + "\n" + store;
}

// Renames in two steps (every field to a temporary name, then to its new name) when a
// new name is the present name of another field, as when two fields swap names.
std::vector<MXFieldChange> OrderedRenames(const std::vector<MXFieldChange>& changes)
{
    std::vector<MXFieldChange> renames;
    for (const MXFieldChange& change : changes)
        if (change.m_kind == MXFieldChange::Rename)
            renames.push_back(change);
    // A clash is a new name that equals the old name of a different rename. Chains count as well
    // as swaps: with A to B and B to C, the first rename would meet B still in use.
    const bool clash = std::any_of(renames.begin(), renames.end(), [&](const MXFieldChange& a) {
        return std::any_of(renames.begin(), renames.end(),
                           [&](const MXFieldChange& b) { return &a != &b && a.m_strNewName == b.m_strField; });
    });
    if (!clash)
        return renames;
    std::vector<MXFieldChange> twoSteps;
    // All fields leave their old names before any new name is given. Swapping A and B runs as A to
    // temporary 0, B to temporary 1, temporary 0 to B, temporary 1 to A. The index ties the two
    // steps of a field together.
    for (std::size_t i = 0; i < renames.size(); ++i)
        twoSteps.push_back({MXFieldChange::Rename, renames[i].m_strField, "kartovia_rename_" + std::to_string(i), {}});
    for (std::size_t i = 0; i < renames.size(); ++i)
        twoSteps.push_back(
            {MXFieldChange::Rename, "kartovia_rename_" + std::to_string(i), renames[i].m_strNewName, {}});
    return twoSteps;
}

} // namespace

bool MXApplyFieldChanges(CMXDBEngine& engine, const std::string& table, const std::vector<MXFieldChange>& changes,
                         std::string& error)
{
    std::vector<MXFieldChange> ordered;
    for (const MXFieldChange& change : changes)
        if (change.m_kind == MXFieldChange::Delete)
            ordered.push_back(change);
    for (const MXFieldChange& change : OrderedRenames(changes))
        ordered.push_back(change);
    for (const MXFieldChange& change : changes)
        if (change.m_kind == MXFieldChange::Retype || change.m_kind == MXFieldChange::Add)
            ordered.push_back(change);

    // Returning at the first failure leaves the changes before it in place; no transaction is
    // opened here.
    for (const MXFieldChange& change : ordered) {
        switch (change.m_kind) {
        case MXFieldChange::Delete:
            if (!engine.DeleteField(table, change.m_strField)) {
                error = "필드를 삭제하지 못했습니다: " + change.m_strField;
                return false;
            }
            break;
        case MXFieldChange::Rename:
            if (!engine.RenameField(table, change.m_strField, change.m_strNewName)) {
                error = "필드 이름을 바꾸지 못했습니다: " + change.m_strField + " -> " + change.m_strNewName;
                return false;
            }
            break;
        case MXFieldChange::Retype:
            if (!engine.RetypeField(table, change.m_strField, change.m_strType)) {
                error = Reason(engine,
                               "필드 유형을 바꾸지 못했습니다: " + change.m_strField + " (" + change.m_strType + ")");
                return false;
            }
            break;
        case MXFieldChange::Add:
            if (!engine.AddField(table, change.m_strField, change.m_strType)) {
                error = "필드를 추가하지 못했습니다: " + change.m_strField;
                return false;
            }
            break;
        }
    }
    return true;
}

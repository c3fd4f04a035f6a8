#pragma once
// Bringing a table's fields in a store in line with an edited field list by changing
// only what changed: new fields are added, removed ones deleted, renamed ones renamed
// and retyped ones retyped, so every other field keeps its values.
#include <string>
#include <vector>

class CMXDBEngine;

// One row of an edited field list. The store name is the name the field has in the
// store (empty for a field the list added); renames happen only when applied.
struct MXFieldRow
{
    std::string m_strStoreName;
    std::string m_strName;
    std::string m_strType;
};

struct MXFieldChange
{
    enum Kind
    {
        Delete,
        Rename,
        Retype,
        Add
    } m_kind = Add;
    // The field's name before the change (Rename: the old name).
    std::string m_strField;
    // Rename: the new name.
    std::string m_strNewName;
    // Retype and Add: the type text.
    std::string m_strType;
};

// A field of the store: its name and type text, in store order.
struct MXStoreField
{
    std::string m_strName;
    std::string m_strType;
};

// The changes in the order they are to be made: deletions, renames, retypes (under the
// new name), additions. Store fields no row names are deleted.
std::vector<MXFieldChange> MXPlanFieldChanges(const std::vector<MXStoreField>& storeFields,
                                              const std::vector<MXFieldRow>& rows);

// The MXFieldOperation bits the changes need.
int MXFieldOperationsNeeded(const std::vector<MXFieldChange>& changes);

// Makes the changes in the table; stops at the first that fails, with the reason in
// error (the store's message when it gives one). Renames that would take a name still
// in use go through a temporary name first.
bool MXApplyFieldChanges(CMXDBEngine& engine, const std::string& table, const std::vector<MXFieldChange>& changes,
                         std::string& error);

#pragma once
// The statement of the attribute update: in one table, every record whose source field
// holds the current value gets the new value in the target field. The operator's
// values are never SQL text: each is bound to a parameter, as a number when the field
// is numeric and the value is written as one (first and last character digits), as
// text otherwise; the names are checked and quoted as identifiers. A current value
// holding "%" is a LIKE pattern; an empty current value on a field that is not a
// "string" field leaves out the condition, so the whole table changes.
#include "Database/MXOdbcStore.h"

#include <string>
#include <vector>

struct MXAttributeUpdate
{
    std::string m_strSQL;
    std::vector<CMXOdbcStore::RowValue> m_arrValues;
    // No condition: every record of the table changes.
    bool m_bWholeTable = false;
};

// How a value goes into the statement by its field's type text (compared exactly).
enum class MXUpdateValueForm
{
    // Empty on a field that is not "string".
    Empty,
    Number,
    Text
};
MXUpdateValueForm MXUpdateValueFormOf(const std::string& value, const std::string& type);

// Builds the statement; false with the reason (Korean) for a name that cannot be an
// identifier or an empty new value on a field that is not "string".
bool MXBuildAttributeUpdate(const std::string& table, const std::string& sourceField, const std::string& sourceType,
                            const std::string& currentValue, const std::string& targetField,
                            const std::string& targetType, const std::string& newValue, MXAttributeUpdate& update,
                            std::string& error);

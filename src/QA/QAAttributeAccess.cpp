#include "QA/QAAttributeAccess.h"

#include "Database/MXDBEngine.h"
#include "Vector/Data/MXTextCompare.h"

#include <optional>

namespace {

// The catalogue's own spelling of the name: the exact one, else the first that differs
// only in the case of A-Z.
std::optional<std::string> CatalogueName(const MXStringArray* names, const std::string& wanted)
{
    if (!names || !CMXOdbcStore::IsValidName(wanted))
        return std::nullopt;
    for (const std::string& name : *names)
        if (name == wanted)
            return name;
    for (const std::string& name : *names)
        if (MXSameTextIgnoringCase(name, wanted))
            return name;
    return std::nullopt;
}

} // namespace

QAAttributeRead QAReadAttributeValue(CMXDBEngine& engine, const std::string& table, const std::string& field,
                                     int nEntityId, std::string& value)
{
    value.clear();
    const std::optional<std::string> storeTable = CatalogueName(engine.GetTableNames().get(), table);
    if (!storeTable)
        return QAAttributeRead::NoTable;
    const std::optional<std::string> storeField = CatalogueName(engine.GetFieldNames(*storeTable).get(), field);
    if (!storeField)
        return QAAttributeRead::NoField;
    std::int16_t nFound = 0;
    value = engine.GetValueByName(nFound, *storeTable, nEntityId, *storeField);
    return nFound != 0 ? QAAttributeRead::Found : QAAttributeRead::NoRecord;
}

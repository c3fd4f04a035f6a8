/*
 * Collects one entity's attribute fields into rows of name, type text and value for display. The
 * storage kind of the engine picks one of three readers, and a kind without a reader gives an
 * empty listing. The ODBC and ZRA readers first look for a stored record and turn to the edit
 * history when there is none, newest record first. The dBase reader takes what the file gives and
 * marks the listing when a field has no type text. Field order is the link between names, types
 * and values throughout, so the lists must stay parallel.
 */
#include "Database/MXEntityAttributes.h"

#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"

#include <cstdio>

namespace {

// Type text of an ODBC SQL type code: char and varchar, integer, small integer, float
// and double, date; any other type has none.
std::string OdbcTypeText(int nSqlType)
{
    // The codes are matched as plain numbers. An unlisted code gives an empty text, yet its field
    // still gets a row with its value.
    switch (nSqlType) {
    case 1:
    case 12:
        return "string";
    case 4:
        return "long";
    case 5:
        return "short";
    case 6:
    case 8:
        return "double";
    case 9:
    case 91:
        return "date";
    default:
        return std::string();
    }
}

std::string RightTrimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Chooses the text form by the kind the store reported for the value. A kind outside the four
// listed, such as one for a missing value, becomes an empty text.
std::string ValueText(const CMXOdbcStore::RowValue& value)
{
    char buffer[64];
    switch (value.m_kind) {
    case CMXOdbcStore::RowValue::Short:
        // The integer is narrowed to 16 bits before printing, so 65535 in m_nInteger prints as
        // "-1".
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(static_cast<short>(value.m_nInteger)));
        return buffer;
    case CMXOdbcStore::RowValue::Long:
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value.m_nInteger));
        return buffer;
    case CMXOdbcStore::RowValue::Double:
        return MXFormatAttributeDouble(value.m_dReal);
    case CMXOdbcStore::RowValue::Text:
        return RightTrimmed(value.m_strText);
    default:
        return std::string();
    }
}

// Rows of the edit history's records of the entity, the newest record's rows first;
// names and types by field index.
void AddHistoryRows(const CMXAttributeHistory& history, int nEntityId, const std::vector<std::string>& names,
                    const std::vector<std::string>& types, std::vector<MXAttributeRow>& rows)
{
    for (int i = history.GetAppliedCount() - 1; i >= 0; --i) {
        const CMXAttributeChangeRecord& record = history.GetRecord(i);
        if (record.m_nEntityId != nEntityId)
            continue;
        // The loop ends at the shorter of the two lists, as a history record may hold more or
        // fewer values than the table has fields now. Types are indexed without a check, so
        // callers must pass one type per name.
        for (std::size_t f = 0; f < record.m_arrValues.size() && f < names.size(); ++f)
            rows.push_back({names[f], types[f], record.m_arrValues[f]});
    }
}

MXAttributeListing ReadOdbc(CMXDBEngine& engine, const std::string& table, int nEntityId)
{
    MXAttributeListing listing;
    std::vector<CMXOdbcStore::RecordColumn> columns;
    std::vector<CMXOdbcStore::RowValue> values;
    const int found = engine.ReadRecordColumns(table, nEntityId, columns, values);
    // A negative result is a failed query and leaves the listing empty. 1 means a record was read.
    // Otherwise the columns are still used below to name the history values.
    if (found < 0)
        return listing;
    if (found == 1) {
        for (std::size_t c = 0; c < columns.size() && c < values.size(); ++c)
            listing.m_rows.push_back({columns[c].m_strName, OdbcTypeText(columns[c].m_nSqlType), ValueText(values[c])});
        return listing;
    }
    std::vector<std::string> names;
    std::vector<std::string> types;
    for (const CMXOdbcStore::RecordColumn& column : columns) {
        names.push_back(column.m_strName);
        types.push_back(OdbcTypeText(column.m_nSqlType));
    }
    AddHistoryRows(engine.m_history, nEntityId, names, types, listing.m_rows);
    // With neither a record nor history, the pane still gets the field names, each with an empty
    // type and value.
    if (listing.m_rows.empty())
        for (const std::string& name : names)
            listing.m_rows.push_back({name, std::string(), std::string()});
    return listing;
}

MXAttributeListing ReadZra(CMXDBEngine& engine, const std::string& table, int nEntityId)
{
    MXAttributeListing listing;
    const std::int16_t nFields = engine.GetFieldCount(table);
    if (nFields <= 0)
        return listing;
    std::int16_t nFound = 0;
    // Only the found flag matters here: field 0 stands for the whole record and decides between
    // stored values and history.
    engine.GetValueByIndex(nFound, table, nEntityId, 0);
    const std::unique_ptr<MXStringArray> names = engine.GetFieldNames(table);
    if (!names)
        return listing;
    std::vector<std::string> types;
    for (const std::string& name : *names)
        types.push_back(engine.GetFieldType(table, name));
    if (nFound > 0) {
        for (std::size_t f = 0; f < names->size(); ++f) {
            std::int16_t nValueFound = 0;
            const std::string value =
                engine.GetValueByIndex(nValueFound, table, nEntityId, static_cast<std::int16_t>(f));
            listing.m_rows.push_back({(*names)[f], types[f], value});
        }
        return listing;
    }
    // Unlike the ODBC reader, this one adds no name-only rows, so an entity without record or
    // history gives an empty listing.
    AddHistoryRows(engine.m_history, nEntityId, *names, types, listing.m_rows);
    return listing;
}

// The dBase store reads the file in its own code page, dates as "YYYY-MM-DD", and finds
// the row of a further part of a multi-part record in that record.
MXAttributeListing ReadDbase(CMXDBEngine& engine, int nEntityId)
{
    MXAttributeListing listing;
    // The engine's own path serves as the table name, which is why this reader takes no table
    // argument.
    const std::string& table = engine.m_strPath;
    const std::unique_ptr<MXStringArray> names = engine.GetFieldNames(table);
    if (!names)
        return listing;
    const std::unique_ptr<MXStringArray> values =
        engine.GetRecordValues(table, nEntityId, static_cast<std::int16_t>(names->size()));
    // A null or short value list does not drop rows: the fields beyond it keep an empty value.
    for (std::size_t f = 0; f < names->size(); ++f) {
        MXAttributeRow row{(*names)[f], engine.GetFieldType(table, (*names)[f]), std::string()};
        if (values && f < values->size())
            row.m_strValue = (*values)[f];
        listing.m_bUnsupportedType = listing.m_bUnsupportedType || row.m_strType.empty();
        listing.m_rows.push_back(row);
    }
    return listing;
}

} // namespace

std::string MXFormatAttributeDouble(double value)
{
    char buffer[512];
    // "%lf" writes six decimals, and the longest finite double needs about 317 characters, well
    // within the buffer. For 0.0000001 it gives "0.000000", which is trimmed to "0." and then
    // completed to "0.0".
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    std::string text = buffer;
    // Zeros are cut only behind a decimal point; texts without one, such as "inf" or "nan", pass
    // unchanged.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text += '0';
    }
    return text;
}

MXAttributeListing MXReadEntityAttributes(CMXDBEngine& engine, const std::string& table, int nEntityId)
{
    switch (engine.m_nKind) {
    case MX_DBKIND_ACCESS:
        return ReadOdbc(engine, table, nEntityId);
    case MX_DBKIND_ZRA:
        return ReadZra(engine, table, nEntityId);
    case MX_DBKIND_DBASE:
        return ReadDbase(engine, nEntityId);
    default:
        return MXAttributeListing();
    }
}

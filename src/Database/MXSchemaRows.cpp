/*
 * Turns a schema into flat rows of three texts and back, and builds a single table from parallel
 * lists. A row with a name in its first column opens a table; the rows after it with that column
 * blank give its fields, name before type.
 */
#include "Database/MXSchemaRows.h"

#include "Database/MXSchema.h"

#include <cstdlib>

// Exactly one space counts as blank too; two spaces would be a table name.
bool MXIsFieldRow(const MXSchemaRow& row)
{
    return row[0].empty() || row[0] == " ";
}

void MXSchemaFromRows(const std::vector<MXSchemaRow>& rows, CMXSchema& schema)
{
    schema.RemoveAll();
    std::unique_ptr<CMXSchemaTable> table;
    for (const MXSchemaRow& row : rows) {
        if (!MXIsFieldRow(row)) {
            // A table is handed over only when the next one begins; the last one follows after the
            // loop.
            if (table)
                schema.AddTable(std::move(table));
            table = std::make_unique<CMXSchemaTable>();
            table->SetName(row[0]);
        }
        // Runs for table rows as well, so {A, ID, long} opens A and gives it its first field.
        // Field rows before any table are dropped.
        if (table && !row[1].empty())
            table->AddField(row[2], row[1]);
    }
    if (table)
        schema.AddTable(std::move(table));
}

std::vector<MXSchemaRow> MXRowsOfSchema(const CMXSchema& schema)
{
    std::vector<MXSchemaRow> rows;
    for (std::int32_t t = 0; t < schema.GetTableCount(); ++t) {
        const CMXSchemaTable* table = schema.GetTable(t);
        rows.push_back({table->GetName(), std::string(), std::string()});
        for (std::int16_t f = 0; f < table->GetFieldCount(); ++f)
            rows.push_back({std::string(), table->GetFieldName(f), table->GetFieldType(f)});
    }
    return rows;
}

std::unique_ptr<CMXSchemaTable> MXTableFromFieldList(const std::string& name, const std::vector<std::string>& ids,
                                                     const std::vector<std::string>& names,
                                                     const std::vector<std::string>& types)
{
    auto table = std::make_unique<CMXSchemaTable>();
    table->SetName(name);
    // The ids set the number of fields; shorter lists are filled with empty texts. An id that is
    // no number gives index 0.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CMXSchemaField field;
        field.m_nIndex = static_cast<std::int16_t>(std::atoi(ids[i].c_str()));
        field.m_strName = i < names.size() ? names[i] : std::string();
        field.m_strType = i < types.size() ? types[i] : std::string();
        table->AddFieldRecord(field);
    }
    return table;
}

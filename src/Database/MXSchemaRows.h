#pragma once
// The schema lists of the schema dialogs as rows of three texts (table name, field
// name, field type), and the schema they describe. A row whose table column is empty
// or a single blank belongs to the table above it; any other row starts a table, and
// holds that table's first field too when its field column is not empty (the layout
// of a store's listing puts the first field beside the table name).
#include <array>
#include <memory>
#include <string>
#include <vector>

class CMXSchema;
class CMXSchemaTable;

using MXSchemaRow = std::array<std::string, 3>;

// A row of the table above it.
bool MXIsFieldRow(const MXSchemaRow& row);

// Replaces the schema's tables by those of the rows: field indexes count the table's
// fields from 0 in row order; field rows before the first table row are dropped.
void MXSchemaFromRows(const std::vector<MXSchemaRow>& rows, CMXSchema& schema);

// The rows of the schema: one row per table, then one per field.
std::vector<MXSchemaRow> MXRowsOfSchema(const CMXSchema& schema);

// A table of the table add dialog: each field's index is the number of its ID text
// (0 for a text that is no number), with its name and type.
std::unique_ptr<CMXSchemaTable> MXTableFromFieldList(const std::string& name, const std::vector<std::string>& ids,
                                                     const std::vector<std::string>& names,
                                                     const std::vector<std::string>& types);

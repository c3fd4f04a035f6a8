#pragma once
// The attribute record of one entity as the entity-information pane lists it: one row
// per field with its name, its type text ("string", "long", "short", "double") and its
// value as text, read from the data set's attribute store by its storage kind. An entity
// that has no record yet shows the values the edit history holds for it.
//
// Nothing here writes: an ODBC store is only queried (the table name quoted as an
// identifier, the id bound), a dBase file is opened read-only.
#include <string>
#include <vector>

class CMXDBEngine;

struct MXAttributeRow
{
    std::string m_strName;
    std::string m_strType;
    std::string m_strValue;
    bool operator==(const MXAttributeRow&) const = default;
};

struct MXAttributeListing
{
    std::vector<MXAttributeRow> m_rows;
    // A dBase field of a type the pane cannot show was met (its row has no type or value).
    bool m_bUnsupportedType = false;
};

// Rows of the entity's record in the table (the name of the entity's user layer). The
// listing is empty when the store has no reader for its kind, when the query fails, when
// the table has no fields or the file cannot be opened.
MXAttributeListing MXReadEntityAttributes(CMXDBEngine& engine, const std::string& table, int nEntityId);

// A double as the pane writes it: "%lf" without trailing zeros, at least one decimal
// (3 gives "3.0", 2.5 gives "2.5").
std::string MXFormatAttributeDouble(double value);

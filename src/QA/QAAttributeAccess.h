#pragma once
// The one way the Q/A checks read an entity's attribute value. Table and field names
// come from Q/A tables and map layers, that is from outside text: they are looked up in
// the store's own catalogue (exactly, else ignoring the case of A-Z) and only the
// store's own spelling goes on to the attribute engine, which binds the entity id and
// quotes the names. No name from a table ever becomes SQL text.
#include <string>

class CMXDBEngine;

enum class QAAttributeRead
{
    Found,
    // The store has no such table (or the name could never be one).
    NoTable,
    NoField,
    // The table has no record of the entity.
    NoRecord
};

QAAttributeRead QAReadAttributeValue(CMXDBEngine& engine, const std::string& table, const std::string& field,
                                     int nEntityId, std::string& value);

#pragma once
// Attribute table descriptions without a database: a schema is a list of tables, a
// table is a name and an ordered list of fields, a field is a position, a name and
// one of the type texts "string", "long", "short", "double". Schemas are kept in .sch
// files: CP949 text with CR LF line ends, one line per table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMXSchemaField
{
public:
    // The setters change the record only when the index given is its own.
    bool SetName(std::int16_t nIndex, const std::string& name);
    bool SetType(std::int16_t nIndex, const std::string& type);
    bool SetSize(std::int16_t nIndex, std::int32_t nSize);

    // Position of the field in its table, from 0; set by whoever makes the record.
    std::int16_t m_nIndex = 0;
    std::string m_strName;
    std::string m_strType;
    // Not kept in schema files.
    std::int32_t m_nSize = 64;
};

class CMXSchemaTable
{
public:
    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetName() const { return m_strName; }
    // Appends a field at index = the field count before the call. Type first, name
    // second. Returns the new field count.
    std::int16_t AddField(const std::string& type, const std::string& name);
    // Appends a copy of the record, keeping its index. Returns the new field count.
    std::int16_t AddFieldRecord(const CMXSchemaField& field);
    std::int16_t GetFieldCount() const { return static_cast<std::int16_t>(m_arrFields.size()); }
    // By list position; empty (size 0) outside the list.
    std::string GetFieldName(std::int16_t nPosition) const;
    std::string GetFieldType(std::int16_t nPosition) const;
    std::int32_t GetFieldSize(std::int16_t nPosition) const;

private:
    friend class CMXSchema;
    const CMXSchemaField* At(std::int16_t nPosition) const;

    std::string m_strName;
    std::vector<CMXSchemaField> m_arrFields;
};

class CMXSchema
{
public:
    // Takes the table over. Returns the new table count.
    std::int32_t AddTable(std::unique_ptr<CMXSchemaTable> table);
    void RemoveAll() { m_arrTables.clear(); }
    std::int32_t GetTableCount() const { return static_cast<std::int32_t>(m_arrTables.size()); }
    // Null outside the list.
    const CMXSchemaTable* GetTable(std::int32_t nPosition) const;
    // Empty outside the list.
    std::string GetTableName(std::int32_t nPosition) const;
    // Of the first table with the name (compared exactly): -1, or empty, without one.
    std::int16_t GetFieldCount(const std::string& table) const;
    std::string GetFieldName(const std::string& table, std::int16_t nPosition) const;
    std::string GetFieldType(const std::string& table, std::int16_t nPosition) const;
    // Removes the first table with the name.
    void RemoveTable(const std::string& table);
    // Removes every field with the name from every table with the name; the fields
    // left keep their indexes.
    void RemoveField(const std::string& table, const std::string& field);

    // Writes the schema file beside the path, then puts it in place. False when it
    // could not be written (an existing file is then untouched).
    bool WriteFile(const std::string& path) const;
    // Replaces the tables by those of the file. False, with the schema empty, when
    // the file cannot be opened.
    bool ReadFile(const std::string& path);

private:
    const CMXSchemaTable* Find(const std::string& table) const;

    std::vector<std::unique_ptr<CMXSchemaTable>> m_arrTables;
};

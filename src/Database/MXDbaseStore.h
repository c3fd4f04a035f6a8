#pragma once
// Storage kind 2: the dBase file beside a shapefile is the data set's only attribute
// table, and the record number of an entity is its entity id. Every operation opens
// the file, works and closes it, so each sees the file's current content.
//
// Only files inside the store's own folder are ever opened: a table name cannot lead
// the store to another folder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMXSchemaTable;

class CMXDbaseStore
{
public:
    using Strings = std::vector<std::string>;

    explicit CMXDbaseStore(std::string path = std::string()) : m_strPath(std::move(path)) {}

    void SetPath(const std::string& path) { m_strPath = path; }
    const std::string& GetPath() const { return m_strPath; }

    std::unique_ptr<Strings> GetTableNames() const;
    int TableExists(const std::string& table) const;
    int CreateTable(const Strings& names, const Strings& types);
    int CreateTableFromSchema(const CMXSchemaTable& table);
    int AddField(const std::string& field, const std::string& type);
    int RenameField() const;
    std::int16_t GetFieldCount() const;
    std::unique_ptr<Strings> GetFieldNames() const;
    std::string GetFieldType(const std::string& field) const;
    std::string GetFieldTypeAt(const std::string& field, std::int16_t nIndex) const;
    int GetRecordCount() const;

    int InsertRecord() const;
    int InsertEmptyRecord(int nId);
    int InsertRecordByFields(const Strings& values);
    int UpdateValue(const std::string& field, const std::string& value, int nId);
    // Marks the record deleted; 0 when there is no such record.
    int DeleteRecord(int nId);
    // Null when the file does not open; an empty array when the record is missing.
    std::unique_ptr<Strings> GetRecordValues(int nId) const;
    std::string GetValueByIndex(std::int16_t& nFound, int nId, std::int16_t nIndex) const;
    // The table names a file of the store's folder (its path, or its name).
    std::string GetValueByName(std::int16_t& nFound, const std::string& table, int nId, const std::string& field) const;

    // The file a table text names, when it lies in the store's folder; empty otherwise.
    std::string ResolveTable(const std::string& table) const;

private:
    std::string m_strPath;
};

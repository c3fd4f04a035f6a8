#include "Database/MXDbaseStore.h"

#include "Database/MXSchema.h"
#include "Platform/Encoding.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXTextCompare.h"

#include <shapefil.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr char MSG_UNSUPPORTED_TYPE[] = "지원하지 않는 타입의 속성이 발견되었습니다.";

namespace fs = std::filesystem;

// An open dBase file, closed with the scope.
class DbfFile
{
public:
    explicit DbfFile(const std::string& path) : m_handle(path.empty() ? nullptr : DBFOpen(path.c_str(), "r+")) {}
    ~DbfFile()
    {
        if (m_handle)
            DBFClose(m_handle);
    }
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;
    explicit operator bool() const { return m_handle != nullptr; }
    DBFHandle Get() const { return m_handle; }
    int FieldCount() const { return DBFGetFieldCount(m_handle); }
    int RecordCount() const { return DBFGetRecordCount(m_handle); }
    std::string FieldName(int field) const
    {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(m_handle, field, name, nullptr, nullptr);
        return CMXEncoding::FromCp949(name);
    }

    // The type text of a field: text, whole numbers and decimal numbers. The field's
    // own letter and decimals decide, so a wide whole-number field stays "long".
    std::string TypeText(int field) const
    {
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(m_handle, field, nullptr, &width, &decimals);
        const char native = DBFGetNativeFieldType(m_handle, field);
        if (native == 'C')
            return "string";
        if (native == 'N' || native == 'F')
            return decimals > 0 ? "double" : "long";
        MXMessageBox(MSG_UNSUPPORTED_TYPE, std::string(), MXPromptIcon::Error);
        return std::string();
    }

    bool HasRecord(int record) const
    {
        return record >= 0 && record < RecordCount() && !DBFIsRecordDeleted(m_handle, record);
    }

    std::string Read(int record, int field) const
    {
        const std::string type = TypeText(field);
        char buffer[64];
        if (type == "string") {
            const char* text = DBFReadStringAttribute(m_handle, record, field);
            return text ? CMXEncoding::FromCp949(text) : std::string();
        }
        if (type == "long") {
            std::snprintf(buffer, sizeof buffer, "%d", DBFReadIntegerAttribute(m_handle, record, field));
            return buffer;
        }
        if (type == "double") {
            std::snprintf(buffer, sizeof buffer, "%f", DBFReadDoubleAttribute(m_handle, record, field));
            return buffer;
        }
        return std::string();
    }

    bool Write(int record, int field, const std::string& value)
    {
        if (record < 0 || record > RecordCount())
            return false;
        const std::string type = TypeText(field);
        if (type == "string")
            return DBFWriteStringAttribute(m_handle, record, field, CMXEncoding::ToCp949(value).c_str()) != 0;
        if (type == "long")
            return DBFWriteIntegerAttribute(m_handle, record, field, std::atoi(value.c_str())) != 0;
        if (type == "double")
            return DBFWriteDoubleAttribute(m_handle, record, field, std::atof(value.c_str())) != 0;
        return false;
    }

    bool WriteEmpty(int record, int field)
    {
        if (record < 0 || record > RecordCount())
            return false;
        const std::string type = TypeText(field);
        if (type == "string")
            return DBFWriteStringAttribute(m_handle, record, field, "") != 0;
        if (type == "long")
            return DBFWriteIntegerAttribute(m_handle, record, field, 0) != 0;
        if (type == "double")
            return DBFWriteDoubleAttribute(m_handle, record, field, 0.0) != 0;
        return true;
    }

    bool AddField(const std::string& name, const std::string& type)
    {
        auto is = [&](const char* text) {
            if (type.size() != std::char_traits<char>::length(text))
                return false;
            for (std::size_t i = 0; i < type.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(type[i])) != text[i])
                    return false;
            return true;
        };
        const std::string encoded = CMXEncoding::ToCp949(name);
        if (is("string"))
            return DBFAddField(m_handle, encoded.c_str(), FTString, 255, 0) >= 0;
        if (is("long"))
            return DBFAddField(m_handle, encoded.c_str(), FTInteger, 64, 0) >= 0;
        if (is("double")) {
            const int decimals = MXProfile::GetProfileInt("Application", "Setting_DecimalPlace", 5);
            return DBFAddField(m_handle, encoded.c_str(), FTDouble, 16, decimals < 0 ? 0 : decimals) >= 0;
        }
        return false;
    }

private:
    DBFHandle m_handle;
};

} // namespace

std::string CMXDbaseStore::ResolveTable(const std::string& table) const
{
    if (m_strPath.empty() || table.empty())
        return std::string();
    std::error_code ec;
    const fs::path store = fs::weakly_canonical(fs::path(m_strPath), ec);
    if (ec)
        return std::string();
    fs::path candidate(table);
    if (candidate.is_relative())
        candidate = store.parent_path() / candidate;
    if (!candidate.has_extension())
        candidate += ".dbf";
    candidate = fs::weakly_canonical(candidate, ec);
    if (ec || candidate.parent_path() != store.parent_path())
        return std::string();
    return candidate.string();
}

std::unique_ptr<CMXDbaseStore::Strings> CMXDbaseStore::GetTableNames() const
{
    auto names = std::make_unique<Strings>();
    if (m_strPath.empty())
        return names;
    DbfFile file(m_strPath);
    if (file)
        names->push_back(fs::path(m_strPath).stem().string());
    return names;
}

int CMXDbaseStore::TableExists(const std::string& table) const
{
    if (table != m_strPath)
        return 0;
    DbfFile file(m_strPath);
    return file ? 1 : 0;
}

int CMXDbaseStore::CreateTable(const Strings& names, const Strings& types)
{
    if (names.size() != types.size())
        return 0;
    DbfFile file(m_strPath);
    if (!file)
        return 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        file.AddField(names[i], types[i]);
    return 1;
}

int CMXDbaseStore::CreateTableFromSchema(const CMXSchemaTable& table)
{
    DbfFile file(m_strPath);
    if (!file)
        return 0;
    for (std::int16_t i = 0; i < table.GetFieldCount(); ++i)
        file.AddField(table.GetFieldName(i), table.GetFieldType(i));
    return 1;
}

int CMXDbaseStore::AddField(const std::string& field, const std::string& type)
{
    DbfFile file(m_strPath);
    if (!file)
        return 0;
    file.AddField(field, type);
    return 1;
}

int CMXDbaseStore::RenameField() const
{
    DbfFile file(m_strPath);
    return file ? 1 : 0;
}

std::int16_t CMXDbaseStore::GetFieldCount() const
{
    DbfFile file(m_strPath);
    return file ? static_cast<std::int16_t>(file.FieldCount()) : 0;
}

std::unique_ptr<CMXDbaseStore::Strings> CMXDbaseStore::GetFieldNames() const
{
    DbfFile file(m_strPath);
    if (!file)
        return nullptr;
    auto names = std::make_unique<Strings>();
    for (int i = 0; i < file.FieldCount(); ++i)
        names->push_back(file.FieldName(i));
    return names;
}

std::string CMXDbaseStore::GetFieldType(const std::string& field) const
{
    DbfFile file(m_strPath);
    if (!file)
        return std::string();
    for (int i = 0; i < file.FieldCount(); ++i)
        if (file.FieldName(i) == field)
            return file.TypeText(i);
    return std::string();
}

std::string CMXDbaseStore::GetFieldTypeAt(const std::string& field, std::int16_t nIndex) const
{
    DbfFile file(m_strPath);
    if (!file || nIndex < 0 || nIndex >= file.FieldCount() || file.FieldName(nIndex) != field)
        return std::string();
    return file.TypeText(nIndex);
}

int CMXDbaseStore::GetRecordCount() const
{
    DbfFile file(m_strPath);
    return file ? file.RecordCount() : -1;
}

int CMXDbaseStore::InsertRecord() const
{
    DbfFile file(m_strPath);
    return file ? 1 : 0;
}

int CMXDbaseStore::InsertEmptyRecord(int nId)
{
    DbfFile file(m_strPath);
    if (!file || nId < 0 || nId > file.RecordCount())
        return 0;
    for (int i = 0; i < file.FieldCount(); ++i)
        if (!file.WriteEmpty(nId, i))
            return 0;
    return 1;
}

int CMXDbaseStore::InsertRecordByFields(const Strings& values)
{
    DbfFile file(m_strPath);
    if (!file || values.empty())
        return 0;
    const long record = std::atol(values[0].c_str());
    if (record < 0 || record > file.RecordCount())
        return 0;
    for (int i = 1; i < file.FieldCount(); ++i)
        if (!file.Write(static_cast<int>(record), i,
                        static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : ""))
            return 0;
    return 1;
}

int CMXDbaseStore::UpdateValue(const std::string& field, const std::string& value, int nId)
{
    DbfFile file(m_strPath);
    if (!file || !file.HasRecord(nId))
        return 0;
    int matched = 0;
    for (int i = 1; i < file.FieldCount(); ++i)
        if (MXSameTextIgnoringCase(file.FieldName(i), field) && file.Write(nId, i, value))
            ++matched;
    return matched ? 1 : 0;
}

int CMXDbaseStore::DeleteRecord(int nId)
{
    DbfFile file(m_strPath);
    if (!file || !file.HasRecord(nId))
        return 0;
    return DBFMarkRecordDeleted(file.Get(), nId, 1) ? 1 : 0;
}

std::unique_ptr<CMXDbaseStore::Strings> CMXDbaseStore::GetRecordValues(int nId) const
{
    DbfFile file(m_strPath);
    if (!file)
        return nullptr;
    auto values = std::make_unique<Strings>();
    if (!file.HasRecord(nId))
        return values;
    for (int i = 0; i < file.FieldCount(); ++i)
        values->push_back(file.Read(nId, i));
    return values;
}

std::string CMXDbaseStore::GetValueByIndex(std::int16_t& nFound, int nId, std::int16_t nIndex) const
{
    nFound = 0;
    DbfFile file(m_strPath);
    if (!file || !file.HasRecord(nId) || nIndex < 0 || nIndex >= file.FieldCount())
        return std::string();
    nFound = 1;
    return file.Read(nId, nIndex);
}

std::string CMXDbaseStore::GetValueByName(std::int16_t& nFound, const std::string& table, int nId,
                                          const std::string& field) const
{
    nFound = 0;
    DbfFile file(ResolveTable(table));
    if (!file || !file.HasRecord(nId))
        return std::string();
    for (int i = 0; i < file.FieldCount(); ++i)
        if (MXSameTextIgnoringCase(file.FieldName(i), field)) {
            nFound = 1;
            return file.Read(nId, i);
        }
    return std::string();
}

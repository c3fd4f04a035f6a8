#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXTextCompare.h"

#include <algorithm>

namespace {

// A name from a file as an SQL identifier: refused when it is empty or holds a
// control character; otherwise quoted, inner quotes doubled.
bool QuotedIdentifier(const std::string& name, std::string& quoted)
{
    if (name.empty() ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    std::string result(1, '"');
    for (char c : name) {
        result += c;
        if (c == '"')
            result += '"';
    }
    result += '"';
    quoted = std::move(result);
    return true;
}

const char* ColumnType(const ZrmFieldDef& field)
{
    if (field.m_nType == ZRM_FIELD_STRING)
        return "text(255)";
    if (field.m_nType == ZRM_FIELD_NUMERIC)
        return field.m_nDecimals > 0 ? "double" : "long";
    return nullptr;
}

// The CREATE TABLE statement of the table with the column names (one per field, after
// the key "ID" when it is added), or "" when a name cannot be used.
std::string CreateStatement(const std::string& tableName, const CZrmAttributeTable& table, bool bAddId,
                            const MXStringArray& names)
{
    std::string quoted;
    if (!QuotedIdentifier(tableName, quoted))
        return std::string();
    std::string statement = "CREATE TABLE " + quoted + "(";
    if (bAddId)
        statement += "\"ID\" long,";
    for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
        const ZrmFieldDef& field = *table.GetField(i);
        // A DATE field has no column type of its own; it is kept as text.
        const char* type = ColumnType(field);
        if (!QuotedIdentifier(names[static_cast<std::size_t>(i + (bAddId ? 1 : 0))], quoted))
            return std::string();
        statement += quoted + " " + (type ? type : "text(255)") + ",";
    }
    statement.back() = ')';
    return statement;
}

} // namespace

void CMXImportExportZRM::ImportZrnToDatabase(const std::string& path)
{
    if (!m_pDBEngine)
        return;
    CZrmAttributeFile file;
    file.SetMode(ZRM_MODE_READ);
    if (file.Open(path) != ZrmResult::Done || file.ReadHeader() != ZrmResult::Done ||
        file.ReadAll() != ZrmResult::Done) {
        // A damaged file gives no tables: rows of a half-read table are not copied.
        MXFrameServices().AddCommandMessage(path + ": the attribute file cannot be read; nothing was copied",
                                            MX_COMMAND_ERROR);
        file.Clear();
        return;
    }
    file.CloseStream();
    CopyTablesIntoDatabase(file);
    file.Clear();
}

void CMXImportExportZRM::CopyTablesIntoDatabase(const CZrmAttributeFile& file)
{
    int nRefused = 0;
    std::string firstRefusal;
    for (std::int32_t t = 0; t < file.GetTableCount(); ++t) {
        const CZrmAttributeTable& table = *file.GetTable(t);
        std::string name = table.GetName();
        std::replace(name.begin(), name.end(), ' ', '_');
        const bool bAddId = table.GetFieldCount() == 0 || !MXSameTextIgnoringCase(table.GetField(0)->m_strName, "ID");
        if (!m_pDBEngine->TableExists(name)) {
            MXStringArray names;
            if (bAddId)
                names.emplace_back("ID");
            for (std::int32_t i = 0; i < table.GetFieldCount(); ++i)
                names.push_back(table.GetField(i)->m_strName);
            // A later field named ID as well keeps its values under a name of its own.
            const std::string renamed = MXRenameFieldsLikeTheKey(name, names);
            if (!renamed.empty())
                MXFrameServices().AddCommandMessage(renamed, MX_COMMAND_INFO);
            const std::string statement = table.GetFieldCount() > 0 ? CreateStatement(name, table, bAddId, names) : "";
            if (statement.empty() || !m_pDBEngine->ExecuteSQL(statement))
                MXMessageBox(name + " 테이블을 만들지 못했습니다.");
        }
        for (std::int32_t r = 0; r < table.GetRecordCount(); ++r) {
            const ZrmAttributeRecord& record = *table.GetRecord(r);
            MXStringArray values;
            if (bAddId)
                values.push_back(std::to_string(record.m_nKey));
            std::int32_t offset = 0;
            for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
                const ZrmFieldDef& field = *table.GetField(i);
                std::string text;
                record.GetText(offset, field, text, ZRM_WHOLE_VALUE);
                values.push_back(text);
                offset += field.m_nWidth;
            }
            MXValueMisfit misfit;
            if (!m_pDBEngine->InsertRecord(name, record.m_nKey, values, misfit)) {
                ++nRefused;
                if (firstRefusal.empty())
                    firstRefusal =
                        misfit ? MXMisfitMessage(name, misfit)
                               : name + " 테이블에 레코드 " + std::to_string(record.m_nKey) + "를 넣지 못했습니다.";
            }
        }
    }
    // A record the database cannot hold whole is not stored: the operator hears how many
    // and why the first was refused.
    if (nRefused > 0)
        MXMessageBox("속성 레코드 " + std::to_string(nRefused) + "개를 데이터베이스에 넣지 못했습니다.\n" +
                         firstRefusal,
                     std::string(), MXPromptIcon::Warning);
}

/*
 * Keeps table descriptions in memory and turns them into CP949 text and back. A schema owns its
 * tables and a table its fields; questions by table name go through Find, which takes the first
 * exact match. A field's place in the list and the index stored in it are separate things: getters
 * go by place, the setters of a field by its index. Writing builds the whole text before it opens
 * the file, and reading adds one table per line. Index and size are not written, so fields read
 * back are numbered from 0 in file order and have the default size.
 */
#include "Database/MXSchema.h"

#include "Platform/Encoding.h"
#include "Vector/Engine/MXReplacingFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr char SCHEMA_HEADER[] = "// Kartovia Database Schema File //";

} // namespace

bool CMXSchemaField::SetName(std::int16_t nIndex, const std::string& name)
{
    if (nIndex != m_nIndex)
        return false;
    m_strName = name;
    return true;
}

bool CMXSchemaField::SetType(std::int16_t nIndex, const std::string& type)
{
    if (nIndex != m_nIndex)
        return false;
    m_strType = type;
    return true;
}

bool CMXSchemaField::SetSize(std::int16_t nIndex, std::int32_t nSize)
{
    if (nIndex != m_nIndex)
        return false;
    m_nSize = nSize;
    return true;
}

// The index is taken before the field is appended, so the first field of a table gets 0.
std::int16_t CMXSchemaTable::AddField(const std::string& type, const std::string& name)
{
    CMXSchemaField field;
    field.m_nIndex = GetFieldCount();
    field.m_strName = name;
    field.m_strType = type;
    return AddFieldRecord(field);
}

std::int16_t CMXSchemaTable::AddFieldRecord(const CMXSchemaField& field)
{
    m_arrFields.push_back(field);
    return GetFieldCount();
}

// The one range check behind the three getters. The pointer leads into the vector, so it holds
// only until the field list changes.
const CMXSchemaField* CMXSchemaTable::At(std::int16_t nPosition) const
{
    if (nPosition < 0 || nPosition >= GetFieldCount())
        return nullptr;
    return &m_arrFields[static_cast<std::size_t>(nPosition)];
}

std::string CMXSchemaTable::GetFieldName(std::int16_t nPosition) const
{
    const CMXSchemaField* field = At(nPosition);
    return field ? field->m_strName : std::string();
}

std::string CMXSchemaTable::GetFieldType(std::int16_t nPosition) const
{
    const CMXSchemaField* field = At(nPosition);
    return field ? field->m_strType : std::string();
}

std::int32_t CMXSchemaTable::GetFieldSize(std::int16_t nPosition) const
{
    const CMXSchemaField* field = At(nPosition);
    return field ? field->m_nSize : 0;
}

// A null table is ignored, so the returned count is then the same as before and every stored entry
// can be used without a null check.
std::int32_t CMXSchema::AddTable(std::unique_ptr<CMXSchemaTable> table)
{
    if (table)
        m_arrTables.push_back(std::move(table));
    return GetTableCount();
}

const CMXSchemaTable* CMXSchema::GetTable(std::int32_t nPosition) const
{
    if (nPosition < 0 || nPosition >= GetTableCount())
        return nullptr;
    return m_arrTables[static_cast<std::size_t>(nPosition)].get();
}

std::string CMXSchema::GetTableName(std::int32_t nPosition) const
{
    const CMXSchemaTable* table = GetTable(nPosition);
    return table ? table->GetName() : std::string();
}

const CMXSchemaTable* CMXSchema::Find(const std::string& table) const
{
    for (const auto& entry : m_arrTables)
        if (entry->GetName() == table)
            return entry.get();
    return nullptr;
}

// -1 tells a table that does not exist from one without fields, which gives 0.
std::int16_t CMXSchema::GetFieldCount(const std::string& table) const
{
    const CMXSchemaTable* found = Find(table);
    return found ? found->GetFieldCount() : static_cast<std::int16_t>(-1);
}

std::string CMXSchema::GetFieldName(const std::string& table, std::int16_t nPosition) const
{
    const CMXSchemaTable* found = Find(table);
    return found ? found->GetFieldName(nPosition) : std::string();
}

std::string CMXSchema::GetFieldType(const std::string& table, std::int16_t nPosition) const
{
    const CMXSchemaTable* found = Find(table);
    return found ? found->GetFieldType(nPosition) : std::string();
}

// When two tables share the name, the second one is what Find returns afterwards.
void CMXSchema::RemoveTable(const std::string& table)
{
    const auto it = std::find_if(m_arrTables.begin(), m_arrTables.end(),
                                 [&](const auto& entry) { return entry->GetName() == table; });
    if (it != m_arrTables.end())
        m_arrTables.erase(it);
}

// Removal moves the later fields up in the list but does not renumber them: taking the middle one
// of 0, 1, 2 leaves indexes 0 and 2 at positions 0 and 1.
void CMXSchema::RemoveField(const std::string& table, const std::string& field)
{
    for (const auto& entry : m_arrTables)
        if (entry->GetName() == table)
            std::erase_if(entry->m_arrFields, [&](const CMXSchemaField& f) { return f.m_strName == field; });
}

// Each table becomes one line of its name, its field count and then name and type pairs. A table A
// with the fields ID and NAME is written as "A;2;ID;long;NAME;string;". The last semicolon is
// needed too, since ReadFile drops a token that is not closed.
bool CMXSchema::WriteFile(const std::string& path) const
{
    std::string text =
        std::string(SCHEMA_HEADER) + "\r\n\r\nCount of Tables : " + std::to_string(GetTableCount()) + "\r\n\r\n";
    for (const auto& table : m_arrTables) {
        std::string line = table->GetName() + ";" + std::to_string(table->GetFieldCount()) + ";";
        for (const CMXSchemaField& field : table->m_arrFields)
            line += field.m_strName + ";" + field.m_strType + ";";
        text += line + "\r\n";
    }
    const std::string bytes = CMXEncoding::ToCp949(text);

    CMXReplacingFile file;
    if (!file.Open(path))
        return false;
    file.Writer().WriteBytes(bytes.data(), bytes.size());
    // Comes last, because this is the step that puts the new file in place; its result is the
    // result of the whole write.
    return file.Commit();
}

bool CMXSchema::ReadFile(const std::string& path)
{
    RemoveAll();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Read as binary, so the CR of each line end stays in the line. It does no harm there, as it
    // follows the last semicolon.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    std::size_t start = 0;
    while (start < bytes.size()) {
        // A last line without a line feed runs to the end of the bytes, and the next start then
        // lies beyond them and ends the loop.
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        // The header line (and any line beginning with "/"), the empty lines and the
        // count line hold no table.
        if (line.empty() || line.front() == '/' || line.find(';') == std::string_view::npos)
            continue;

        auto table = std::make_unique<CMXSchemaTable>();
        std::string heldName;
        int tokenNumber = 0;
        std::size_t tokenStart = 0;
        // Only tokens closed by ";" count: what follows the last one (the line end,
        // trailing blanks, a last token without its ";") is dropped.
        for (std::size_t semicolon = line.find(';'); semicolon != std::string_view::npos;
             semicolon = line.find(';', tokenStart)) {
            // Splitting before decoding is sound because the second byte of a CP949 character is
            // never a semicolon.
            const std::string token = CMXEncoding::FromCp949(line.substr(tokenStart, semicolon - tokenStart));
            tokenStart = semicolon + 1;
            ++tokenNumber;
            // Token 1 is the table name and token 2 the field count, which is not used: the pairs
            // themselves decide how many fields there are. From token 3 on, odd tokens are field
            // names and even ones types. In "A;1;ID;long;" token 3 holds back "ID" and token 4
            // adds the field, so a name without a closed type adds nothing.
            if (tokenNumber == 1)
                table->SetName(token);
            else if (tokenNumber > 2 && tokenNumber % 2 == 1)
                heldName = token;
            else if (tokenNumber > 2)
                table->AddField(token, heldName);
        }
        AddTable(std::move(table));
    }
    return true;
}

#include "FileIO/ZRM/MXZrmImportTable.h"

#include "Platform/Encoding.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// Reads the whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[64 * 1024];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, read);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// The next run of bytes that holds none of the separators, from `position` on;
// empty when there is none.
std::string_view NextToken(std::string_view text, std::size_t& position, std::string_view separators)
{
    const std::size_t start = text.find_first_not_of(separators, position);
    if (start == std::string_view::npos) {
        position = text.size();
        return {};
    }
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    position = end;
    return text.substr(start, end - start);
}

} // namespace

const std::string& CMXZrmImportTableRow::Column(std::size_t index) const
{
    static const std::string absent;
    return m_arrColumn[index] ? *m_arrColumn[index] : absent;
}

void CMXZrmImportTable::Add(std::unique_ptr<CMXZrmImportTableRow> row)
{
    if (row)
        m_arrRow.push_back(std::move(row));
}

const CMXZrmImportTableRow* CMXZrmImportTable::GetAt(std::size_t index) const
{
    return index < m_arrRow.size() ? m_arrRow[index].get() : nullptr;
}

int CMXZrmImportTable::ReadFile(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return 0;
    const std::string_view text = bytes;
    std::size_t position = 0;
    const std::string_view firstLine = NextToken(text, position, "\r\n");
    if (firstLine.find("ZRM Import Table") == std::string_view::npos) {
        MXMessageBox("올바른 Table File이 아닙니다!.", std::string(), MXPromptIcon::Information);
        return 0;
    }
    // Blanks and line ends separate the columns; a tab belongs to its token. Line
    // breaks carry no meaning: every six tokens make a row.
    std::size_t column = 0;
    CMXZrmImportTableRow* row = nullptr;
    for (;;) {
        const std::string_view token = NextToken(text, position, " \r\n");
        if (token.empty())
            break;
        if (column == 0) {
            auto added = std::make_unique<CMXZrmImportTableRow>();
            row = added.get();
            Add(std::move(added));
        }
        row->m_arrColumn[column] = CMXEncoding::FromCp949(token);
        column = (column + 1) % CMXZrmImportTableRow::COLUMN_COUNT;
    }
    return 1;
}

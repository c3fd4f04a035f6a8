/*
 * Reads and writes a text table that pairs attribute values with symbol names, and answers which
 * symbol a value selects. Load fills the list with names only; ResolveSymbols must then run
 * against a data set before FindSymbol can return anything but null. Iteration shares one cursor,
 * which stands at the end after Load, so ResetCursor has to precede GetNext.
 */
#include "Database/MXAttributeSymbolMap.h"

#include "Platform/Encoding.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <fstream>
#include <sstream>

namespace {

// Every CR before the line end: a value that kept one would not read back after a save.
void RemoveTrailingCr(std::string& token)
{
    while (!token.empty() && token.back() == '\r')
        token.pop_back();
}

} // namespace

int CMXAttributeSymbolMap::Load(const std::string& path)
{
    Clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // CP949 trail bytes are never '=', CR or LF, so the text can be split after converting.
    const std::string text = CMXEncoding::FromCp949(bytes.str());

    std::size_t pos = text.find_first_not_of("\r\n");
    if (pos == std::string::npos)
        return -1;
    const std::size_t headerEnd = text.find_first_of("\r\n", pos);
    if (text.substr(pos, headerEnd == std::string::npos ? std::string::npos : headerEnd - pos) != MX_SYMBOL_MAP_HEADER)
        return -1;
    if (headerEnd == std::string::npos)
        return 1;

    // The body alternates between a value slot and a symbol slot, tokens split on '='
    // and LF: a line without '=' therefore names its value's symbol on the next line.
    bool bValueSlot = true;
    CMXAttributeSymbolMapItem* item = nullptr;
    // After a CRLF header this starts on the LF, which yields an empty token that the value slot
    // skips, as it does blank lines.
    std::size_t start = headerEnd + 1;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("=\n", start);
        if (end == std::string::npos)
            end = text.size();
        // For "A=B\r\n" the tokens are "A" and "B\r"; the second loses its CR and becomes the
        // symbol name of the item made for "A".
        std::string token = text.substr(start, end - start);
        RemoveTrailingCr(token);
        if (bValueSlot) {
            if (!token.empty()) {
                item = new CMXAttributeSymbolMapItem;
                item->m_strValue = token;
                // The map owns the item from here; the raw pointer stays usable for the symbol
                // slot because list growth doesn't move items.
                Add(item);
                bValueSlot = false;
            }
        } else {
            item->m_strSymbolName = token;
            bValueSlot = true;
        }
        start = end + 1;
    }
    return 1;
}

int CMXAttributeSymbolMap::Save(const std::string& path) const
{
    std::string text = std::string(MX_SYMBOL_MAP_HEADER) + "\r\n\r\n";
    for (const auto& item : m_items)
        text += item->m_strValue + "=" + item->m_strSymbolName + "\r\n";
    const std::string bytes = CMXEncoding::ToCp949(text);
    CMXReplacingFile file;
    if (!file.Open(path))
        return -1;
    file.Writer().WriteBytes(bytes.data(), bytes.size());
    return file.Commit() ? 1 : -1;
}

void CMXAttributeSymbolMap::Clear()
{
    m_items.clear();
    // Clearing invalidates iterators to the erased elements, so the cursor is set to the end.
    m_cursor = m_items.end();
}

void CMXAttributeSymbolMap::Add(CMXAttributeSymbolMapItem* item)
{
    m_items.emplace_back(item);
}

void CMXAttributeSymbolMap::Remove(CMXAttributeSymbolMapItem* item)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() != item)
            continue;
        // Erasing invalidates only the iterator to this element, so a cursor on it moves on first
        // and a removal during iteration skips nothing.
        if (m_cursor == it)
            ++m_cursor;
        m_items.erase(it);
        return;
    }
}

CMXAttributeSymbolMapItem* CMXAttributeSymbolMap::GetNext()
{
    if (m_cursor == m_items.end())
        return nullptr;
    return (m_cursor++)->get();
}

CMXSymbol* CMXAttributeSymbolMap::FindSymbol(const std::string& value) const
{
    for (const auto& item : m_items)
        if (item->m_strValue == value)
            return item->m_pSymbol;
    return nullptr;
}

void CMXAttributeSymbolMap::ResolveSymbols(const CMXVectorEngine& dataSet)
{
    for (const auto& item : m_items)
        item->m_pSymbol = dataSet.FindSymbolByName(item->m_strSymbolName);
}

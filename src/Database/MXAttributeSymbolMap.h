#pragma once
// The attribute-value-to-symbol table of the attribute auto output: value texts that
// select a symbol definition of the active data set by its name. The table is kept in
// a text file of the system code page (SymbolExtractMap.tbl): a header line, an empty
// line, then "value=symbol name" per line.
#include <list>
#include <memory>
#include <string>

class CMXSymbol;
class CMXVectorEngine;

inline constexpr char MX_SYMBOL_MAP_HEADER[] = "## Mirox V2.0 Attribute Symbol Mapping Table ##";

class CMXAttributeSymbolMapItem
{
public:
    virtual ~CMXAttributeSymbolMapItem() = default;

    // Compared exactly (case-sensitive).
    std::string m_strValue;
    // The definition of the active data set named m_strSymbolName; null until resolved.
    // Not owned, never stored in the file.
    CMXSymbol* m_pSymbol = nullptr;
    std::string m_strSymbolName;
};

// Owns its items; they keep insertion order, and the first of equal values wins.
class CMXAttributeSymbolMap
{
public:
    CMXAttributeSymbolMap() = default;
    virtual ~CMXAttributeSymbolMap() = default;
    CMXAttributeSymbolMap(const CMXAttributeSymbolMap&) = delete;
    CMXAttributeSymbolMap& operator=(const CMXAttributeSymbolMap&) = delete;

    // 1 read, 0 the file cannot be opened, -1 the first line is not the header. The map
    // is emptied first in every case.
    int Load(const std::string& path);
    // 1 written, -1 the file cannot be written (the previous file is then kept).
    int Save(const std::string& path) const;

    void Clear();
    // Takes the item over.
    void Add(CMXAttributeSymbolMapItem* item);
    // Deletes the item; an item not in the map is ignored.
    void Remove(CMXAttributeSymbolMapItem* item);
    void ResetCursor() { m_cursor = m_items.begin(); }
    // The next item, null at the end.
    CMXAttributeSymbolMapItem* GetNext();
    int GetCount() const { return static_cast<int>(m_items.size()); }

    // The resolved symbol of the first item whose value equals the text exactly; null
    // when there is none or it is not resolved.
    CMXSymbol* FindSymbol(const std::string& value) const;
    // Resolves every item against the data set's definitions by name, ignoring case;
    // the stored names become lower-case, as the data set's look-up leaves them.
    void ResolveSymbols(const CMXVectorEngine& dataSet);

private:
    std::list<std::unique_ptr<CMXAttributeSymbolMapItem>> m_items;
    std::list<std::unique_ptr<CMXAttributeSymbolMapItem>>::iterator m_cursor = m_items.end();
};

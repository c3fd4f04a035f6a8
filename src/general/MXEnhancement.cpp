/*
 * Reads a symbol pairing file into rows and, as a separate call, replaces drawings in a data set
 * according to those rows. Loading checks the header but not the rows, so unusable rows are passed
 * over when they are applied. The seed is only read; the target gets clones of its own.
 */
#include "general/MXEnhancement.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <fstream>
#include <iterator>

namespace {

// Only the plain drawing entities are copied: a user-style line names a line style of
// the seed file, which the data set need not have.
bool IsCopied(const CMXEntity& entity)
{
    return entity.GetType() >= MX_ENTITY_POINT && entity.GetType() <= MX_ENTITY_ARC;
}

void ReplaceDrawing(CMXSymbol& target, const CMXSymbol& source)
{
    target.m_vtOrigin = source.m_vtOrigin;
    // The target's entities go before the source's are read, so the two must be different objects;
    // with one symbol as both, nothing would be left to copy.
    target.m_mxEntityList.DeleteAllEntities();
    for (const CMXEntity* entity : source.m_mxEntityList)
        if (entity && IsCopied(*entity))
            target.AddEntity(entity->Clone().release());
}

} // namespace

MXRuleTableLoad MXLoadSymbolTable(const std::string& path, std::vector<std::string>& rows)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return MXRuleTableLoad::CannotOpen;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<std::string> lines = MXSplitTableLines(bytes);
    // The header is compared as raw bytes; only the lines after it are decoded.
    if (lines.empty() || lines.front() != MX_SYMBOL_TABLE_HEADER)
        return MXRuleTableLoad::WrongKind;
    for (std::size_t i = 1; i < lines.size(); ++i)
        rows.push_back(CMXEncoding::FromCp949(lines[i]));
    return MXRuleTableLoad::Loaded;
}

int MXApplySymbolTable(CMXVectorEngine& target, const CMXVectorEngine& seed, const std::vector<std::string>& rows)
{
    int nChanged = 0;
    for (const std::string& row : rows) {
        // The last ';' splits the row, so "A;B;C" pairs the target "A;B" with the source "C".
        const std::size_t split = row.rfind(';');
        if (split == std::string::npos)
            continue;
        std::string targetName = row.substr(0, split);
        std::string sourceName = row.substr(split + 1);
        CMXSymbol* targetSymbol = target.FindSymbolByName(targetName);
        const CMXSymbol* sourceSymbol = seed.FindSymbolByName(sourceName);
        if (!targetSymbol || !sourceSymbol || targetSymbol == sourceSymbol)
            continue;
        ReplaceDrawing(*targetSymbol, *sourceSymbol);
        ++nChanged;
    }
    if (nChanged > 0)
        target.SetModified();
    return nChanged;
}

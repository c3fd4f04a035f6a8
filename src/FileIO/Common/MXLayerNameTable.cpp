/*
 * Keeps name pairs in file order and searches them linearly in either direction, the first match
 * winning. Load strips the trailing CR from both names before storing them, so what the lookups
 * return carries none, while SameName also tolerates one on the name the caller passes. Returned
 * pointers refer to strings in the vector and may dangle once Load appends more pairs.
 */
#include "FileIO/Common/MXLayerNameTable.h"

#include "FileIO/Common/MXTableTokens.h"

namespace {

// Equal ignoring the case of A-Z and one trailing CR on either side.
bool SameName(std::string_view a, std::string_view b)
{
    if (!a.empty() && a.back() == '\r')
        a.remove_suffix(1);
    if (!b.empty() && b.back() == '\r')
        b.remove_suffix(1);
    // Lengths are compared after the CRs are gone, so "ROAD" and "road" with a CR still match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Folds by byte range, independent of the locale; the bytes of Korean names in UTF-8 lie
        // outside A-Z and must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

int CMXLayerNameTable::Load(const std::string& path)
{
    std::vector<std::string> tokens;
    if (!MXReadTableTokens(path, tokens))
        return 0;
    // Five tokens give two pairs; the fifth has no partner and is dropped.
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2)
        m_arrPair.push_back({MXWithoutTrailingCr(tokens[i]), MXWithoutTrailingCr(tokens[i + 1])});
    return 1;
}

const char* CMXLayerNameTable::FindLayerForDxfName(std::string_view dxfName) const
{
    for (const MXLayerNamePair& pair : m_arrPair)
        if (SameName(pair.second, dxfName))
            return pair.first.c_str();
    return nullptr;
}

const char* CMXLayerNameTable::FindDxfNameForLayer(std::string_view layerName) const
{
    for (const MXLayerNamePair& pair : m_arrPair)
        if (SameName(pair.first, layerName))
            return pair.second.c_str();
    return nullptr;
}

const MXLayerNamePair* CMXLayerNameTable::GetNext()
{
    return m_nCursor < m_arrPair.size() ? &m_arrPair[m_nCursor++] : nullptr;
}

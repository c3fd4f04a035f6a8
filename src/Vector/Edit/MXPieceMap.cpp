/*
 * Keeps entries in a vector for order and a hash index from parent to position for lookup. Parents
 * are compared by address only. Erasing shifts positions, so the index is then rebuilt.
 */
#include "Vector/Edit/MXPieceMap.h"

#include <vector>

CMXPieceMapEntry* CMXPieceMap::FindEntry(const CMXEntity* pParent)
{
    // The returned pointer goes into the vector, so a later AddKey or removal can invalidate it.
    const auto found = m_first.find(pParent);
    return found == m_first.end() ? nullptr : &m_arrEntries[found->second];
}

const CMXPieceMapEntry* CMXPieceMap::Find(const CMXEntity* pParent) const
{
    return const_cast<CMXPieceMap*>(this)->FindEntry(pParent);
}

void CMXPieceMap::AddKey(CMXEntity* pParent)
{
    // The size before the push is the new entry's position; a parent already indexed keeps its
    // earlier one.
    m_first.try_emplace(pParent, m_arrEntries.size());
    m_arrEntries.push_back(CMXPieceMapEntry{pParent, {}});
}

bool CMXPieceMap::AddValue(CMXEntity* pParent, CMXEntity* pPiece)
{
    CMXPieceMapEntry* entry = FindEntry(pParent);
    if (!entry)
        return false;
    entry->m_arrPieces.push_back(pPiece);
    return true;
}

void CMXPieceMap::RemoveKey(CMXEntity* pParent)
{
    if (std::erase_if(m_arrEntries, [pParent](const CMXPieceMapEntry& entry) { return entry.m_pParent == pParent; }))
        Reindex();
}

void CMXPieceMap::RemoveKeysWithoutPieces()
{
    if (std::erase_if(m_arrEntries, [](const CMXPieceMapEntry& entry) { return entry.m_arrPieces.empty(); }))
        Reindex();
}

void CMXPieceMap::Reindex()
{
    m_first.clear();
    for (std::size_t i = 0; i < m_arrEntries.size(); ++i)
        m_first.try_emplace(m_arrEntries[i].m_pParent, i);
}

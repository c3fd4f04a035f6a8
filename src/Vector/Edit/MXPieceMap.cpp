#include "Vector/Edit/MXPieceMap.h"

#include <algorithm>

CMXPieceMapEntry* CMXPieceMap::FindEntry(const CMXEntity* pParent)
{
    auto it = std::find_if(m_arrEntries.begin(), m_arrEntries.end(),
                           [pParent](const CMXPieceMapEntry& entry) { return entry.m_pParent == pParent; });
    return it == m_arrEntries.end() ? nullptr : &*it;
}

const CMXPieceMapEntry* CMXPieceMap::Find(const CMXEntity* pParent) const
{
    return const_cast<CMXPieceMap*>(this)->FindEntry(pParent);
}

void CMXPieceMap::AddKey(CMXEntity* pParent)
{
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
    std::erase_if(m_arrEntries, [pParent](const CMXPieceMapEntry& entry) { return entry.m_pParent == pParent; });
}

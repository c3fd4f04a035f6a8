#pragma once
// The trim tool's record of which pieces stand for which trimmed line: an ordered list
// of entries, each a parent line and the pieces that will replace it, in line order.
// The map owns its entries but neither the parents nor the pieces.
#include <vector>

class CMXEntity;

struct CMXPieceMapEntry
{
    CMXEntity* m_pParent = nullptr;
    std::vector<CMXEntity*> m_arrPieces;
};

class CMXPieceMap
{
public:
    // Appends an entry without pieces.
    void AddKey(CMXEntity* pParent);
    // Appends the piece to the parent's entry; false when the parent has no entry.
    bool AddValue(CMXEntity* pParent, CMXEntity* pPiece);
    void RemoveKey(CMXEntity* pParent);
    void RemoveAll() { m_arrEntries.clear(); }

    const CMXPieceMapEntry* Find(const CMXEntity* pParent) const;
    int GetCount() const { return static_cast<int>(m_arrEntries.size()); }
    auto begin() const { return m_arrEntries.cbegin(); }
    auto end() const { return m_arrEntries.cend(); }

private:
    CMXPieceMapEntry* FindEntry(const CMXEntity* pParent);

    std::vector<CMXPieceMapEntry> m_arrEntries;
};

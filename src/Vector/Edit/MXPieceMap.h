#pragma once
// The trim tool's record of which pieces stand for which trimmed line: an ordered list
// of entries, each a parent line and the pieces that will replace it, in line order.
// The map owns its entries but neither the parents nor the pieces. Each parent's first
// entry is found through an index, so that a trim of many lines stays linear.
#include <unordered_map>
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
    // Removes every entry of the parent.
    void RemoveKey(CMXEntity* pParent);
    // Removes every entry without pieces, in one pass; the others keep their order.
    void RemoveKeysWithoutPieces();
    void RemoveAll()
    {
        m_arrEntries.clear();
        m_first.clear();
    }

    const CMXPieceMapEntry* Find(const CMXEntity* pParent) const;
    int GetCount() const { return static_cast<int>(m_arrEntries.size()); }
    auto begin() const { return m_arrEntries.cbegin(); }
    auto end() const { return m_arrEntries.cend(); }

private:
    CMXPieceMapEntry* FindEntry(const CMXEntity* pParent);
    void Reindex();

    std::vector<CMXPieceMapEntry> m_arrEntries;
    // The position of each parent's first entry.
    std::unordered_map<const CMXEntity*, std::size_t> m_first;
};

#pragma once
// A copy of one line's or polygon outer ring's vertices, each with a flag byte, for
// the line-intersection check, which inserts crossing points and marks them.
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVListItem.h"

#include <vector>

class CMXEntity;

class CMXVList
{
public:
    CMXVList() = default;
    // m_pItems points into the list's own storage, so a list is never copied.
    CMXVList(const CMXVList&) = delete;
    CMXVList& operator=(const CMXVList&) = delete;

    int GetCount() const { return m_nCount; }
    void Clear();
    // Copies a line's vertices or a polygon's outer ring with flag 0, and the entity's
    // id and rectangle. False, with the list empty, for any other entity and for a
    // polygon without rings.
    bool LoadFromEntity(const CMXEntity& entity);
    // Inserts before position nIndex, 0 <= nIndex <= count (count appends); false and no
    // change otherwise.
    bool InsertAt(int nIndex, double dX, double dY, double dZ, unsigned char byFlag);
    // The same; the last argument has no use.
    bool InsertAt(int nIndex, double dX, double dY, double dZ, unsigned char byFlag, int nUnused);

    // The items, exactly m_nCount of them (null when there are none).
    CMXVListItem* m_pItems = nullptr;
    int m_nCount = 0;
    int m_nEntityId = 0;
    CMXMBR m_mxMBR;
    // Set by the user of the list: 1 for a polygon ring, 0 for a line.
    short m_bClosed = 0;

private:
    void Refresh();

    std::vector<CMXVListItem> m_items;
};

/*
 * Copies an entity's vertices into flagged items held in a vector, and mirrors the vector's size
 * and address in public members for direct access. Every change to the vector's size must be
 * followed by Refresh, or the mirrors go stale.
 */
#include "Vector/Data/MXVList.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"

// An insertion can move the vector's storage, so callers must read m_pItems again after InsertAt
// and not keep an older copy of the pointer.
void CMXVList::Refresh()
{
    m_nCount = static_cast<int>(m_items.size());
    m_pItems = m_items.empty() ? nullptr : m_items.data();
}

void CMXVList::Clear()
{
    m_items.clear();
    Refresh();
}

bool CMXVList::LoadFromEntity(const CMXEntity& entity)
{
    // Clearing first is what leaves the list empty when the entity is refused below.
    Clear();
    const CMXVertexList* vertices = nullptr;
    if (entity.GetType() == MX_ENTITY_LINE)
        vertices = &static_cast<const CMXLine&>(entity).m_mxVertices;
    else if (entity.GetType() == MX_ENTITY_POLYGON)
        vertices = static_cast<const CMXPolygon&>(entity).GetRing(0);
    if (!vertices)
        return false;
    m_items.resize(static_cast<std::size_t>(vertices->m_nCount > 0 ? vertices->m_nCount : 0));
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const CMXVertex& v = vertices->m_arrVertex[i];
        m_items[i].Set(v.x, v.y, v.z, 0);
    }
    Refresh();
    m_nEntityId = entity.m_nId;
    m_mxMBR = entity.m_mxMBR;
    return true;
}

bool CMXVList::InsertAt(int nIndex, double dX, double dY, double dZ, unsigned char byFlag)
{
    if (nIndex < 0 || nIndex > m_nCount)
        return false;
    CMXVListItem item;
    item.Set(dX, dY, dZ, byFlag);
    m_items.insert(m_items.begin() + nIndex, item);
    Refresh();
    return true;
}

bool CMXVList::InsertAt(int nIndex, double dX, double dY, double dZ, unsigned char byFlag, int)
{
    return InsertAt(nIndex, dX, dY, dZ, byFlag);
}

#pragma once
// A box index over a list of entities, for the Q/A searches that would otherwise compare
// every entity with every other (crossings, connections, symbols inside areas, duplicates).
//
// Each entity is placed by a box that holds both its rectangle and its geometry (vertices,
// insertion point), so a query gives every entity that an exact test on either could
// accept. Candidates come as list positions, ascending and each once: a caller that keeps
// its exact test sees the same entities in the same order as a walk over the whole list.
#include "GeoProcess/MXBoxGrid.h"
#include "Vector/Data/MXMBR.h"

#include <vector>

class CMXEntity;

class CQAEntityGrid
{
public:
    template <class T> explicit CQAEntityGrid(const std::vector<T*>& entities) : m_grid(BoxesOf(entities))
    {
        m_arrEntity.assign(entities.begin(), entities.end());
    }

    int GetCount() const { return static_cast<int>(m_arrEntity.size()); }
    CMXEntity* GetAt(int nPosition) const { return m_arrEntity[static_cast<std::size_t>(nPosition)]; }
    // Positions of the entities that may meet the box, ascending.
    std::vector<int> Near(const CMXMBR& box) const;
    // Positions of the entities that may lie at the point.
    std::vector<int> Near(const CMXVertex& point) const;

    // The box an entity is placed by.
    static CMXMBR PlacingBox(const CMXEntity& entity);

private:
    template <class T> static std::vector<CMXMBR> BoxesOf(const std::vector<T*>& entities)
    {
        std::vector<CMXMBR> boxes;
        boxes.reserve(entities.size());
        for (const T* entity : entities)
            boxes.push_back(PlacingBox(*entity));
        return boxes;
    }

    std::vector<CMXEntity*> m_arrEntity;
    CMXBoxGrid m_grid;
};

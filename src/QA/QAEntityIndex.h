#pragma once
// A list of entities with a box index over their rectangles, for the checks that compare
// entities pairwise: a query gives the positions (ascending, each once) of the entities
// whose rectangles may meet a box, so a loop over the candidates visits the pairs a loop
// over the whole list would, in the same order, with the same exact test kept by the
// caller.
#include "GeoProcess/MXBoxGrid.h"
#include "Vector/Data/MXEntity.h"

#include <vector>

class CQAEntityIndex
{
public:
    explicit CQAEntityIndex(const std::vector<CMXEntity*>& entities)
        : m_entities(entities), m_grid(RectanglesOf(entities))
    {}

    // Positions of the entities whose rectangles may meet the box; out is replaced.
    void Query(const CMXMBR& box, std::vector<int>& out) const { m_grid.Query(box, out); }
    // The same around a point widened by dMargin on each side.
    void QueryAround(const CMXVertex& point, double dMargin, std::vector<int>& out) const
    {
        m_grid.Query(CMXMBR(point.x - dMargin, point.y - dMargin, point.x + dMargin, point.y + dMargin), out);
    }
    CMXEntity* At(int nPosition) const { return m_entities[static_cast<std::size_t>(nPosition)]; }
    const std::vector<CMXEntity*>& Entities() const { return m_entities; }

private:
    static std::vector<CMXMBR> RectanglesOf(const std::vector<CMXEntity*>& entities)
    {
        std::vector<CMXMBR> boxes;
        boxes.reserve(entities.size());
        for (const CMXEntity* entity : entities)
            boxes.push_back(entity->m_mxMBR);
        return boxes;
    }

    const std::vector<CMXEntity*>& m_entities;
    CMXBoxGrid m_grid;
};

/*
 * Places entities by bounding box and answers box and point queries with list positions.
 * PlacingBox starts from the stored rectangle and only ever widens it by the geometry, so neither
 * can fall outside the box.
 */
#include "QA/QAEntityGrid.h"

#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXUserStyleLine.h"

namespace {

void ExtendByList(CMXMBR& box, const CMXVertexList* list)
{
    if (!list)
        return;
    for (int i = 0; i < list->m_nCount; ++i)
        box.Extend(list->m_arrVertex[i]);
}

} // namespace

CMXMBR CQAEntityGrid::PlacingBox(const CMXEntity& entity)
{
    CMXMBR box = entity.m_mxMBR;
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
        ExtendByList(box, &static_cast<const CMXLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        // Inner rings are added like the outer one, and a null ring is skipped.
        for (int r = 0; r < polygon.GetRingCount(); ++r)
            ExtendByList(box, polygon.GetRing(r));
        break;
    }
    case MX_ENTITY_USER_STYLE_LINE:
        ExtendByList(box, &static_cast<const CMXUserStyleLine&>(entity).m_mxVertices);
        break;
    default:
        // Other types add a place point if they have one, else the rectangle stands alone.
        if (const CMXVertex* place = MXEntityPlacePoint(entity))
            box.Extend(*place);
        break;
    }
    return box;
}

std::vector<int> CQAEntityGrid::Near(const CMXMBR& box) const
{
    std::vector<int> found;
    m_grid.Query(box, found);
    return found;
}

std::vector<int> CQAEntityGrid::Near(const CMXVertex& point) const
{
    // A point is queried as a box of zero width and height.
    return Near(CMXMBR(point.x, point.y, point.x, point.y));
}

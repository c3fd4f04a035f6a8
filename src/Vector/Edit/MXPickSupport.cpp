/*
 * Prepares what a search works on: the layers to walk, a near-miss test for circles, and entities
 * reduced to vertex lists. The outline constructor chooses by entity type and either borrows a
 * list the entity already holds or fills one it owns. Both kinds are reached through the same
 * pointer list, so callers need not tell them apart.
 */
#include "Vector/Edit/MXPickSupport.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <unordered_set>

std::vector<CMXSystemLayer*> MXLayersInPriorityOrder(const CMXVectorEngine& dataSet)
{
    std::vector<CMXSystemLayer*> layers;
    std::unordered_set<const CMXSystemLayer*> seen;
    for (short nNumber : dataSet.m_mxPriorityList) {
        CMXSystemLayer* layer = dataSet.FindSystemLayerById(nNumber);
        // The set is tested last, so only layers that exist and are on enter it; a repeat keeps
        // its first, highest place.
        if (!layer || !layer->m_bOn || !seen.insert(layer).second)
            continue;
        layers.push_back(layer);
    }
    return layers;
}

bool MXCirclePassesNearPickCentre(const CMXCircle& circle, const CMXMBR& mbrPick)
{
    const CMXVertex centre = mbrPick.GetCentre();
    const double d = MXDistance2D(circle.m_vtCentre.x, circle.m_vtCentre.y, centre.x, centre.y);
    // Half the diagonal, as centre to corner. With radius 10 and a 6 by 8 rectangle it is 5, so
    // distances strictly between 5 and 15 hit. Once it exceeds the radius, a pick at the circle's
    // centre hits too.
    const double h = MXDistance2D(centre.x, centre.y, mbrPick.m_vtMin.x, mbrPick.m_vtMin.y);
    return circle.m_dRadius - h < d && d < circle.m_dRadius + h;
}

CMXVertexList& CMXEntityOutlines::AddOwned()
{
    // Each list is allocated separately, so growth of m_owned leaves the addresses in m_lists
    // valid.
    m_owned.push_back(std::make_unique<CMXVertexList>());
    m_lists.push_back(m_owned.back().get());
    return *m_owned.back();
}

CMXEntityOutlines::CMXEntityOutlines(const CMXEntity& entity)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        AddOwned().AddVertex(static_cast<const CMXPoint&>(entity).m_vtPoint);
        break;
    case MX_ENTITY_LINE:
        m_lists.push_back(&static_cast<const CMXLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        m_lists.push_back(&static_cast<const CMXUserStyleLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON:
        // Null rings are skipped, so an outline's index can differ from its index in m_ringList.
        for (const auto& ring : static_cast<const CMXPolygon&>(entity).m_ringList)
            if (ring)
                m_lists.push_back(ring.get());
        break;
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT:
        AddOwned().SetRectangle(entity.m_mxMBR);
        break;
    case MX_ENTITY_CIRCLE:
        MXVertexListSetCircle(AddOwned(), static_cast<const CMXCircle&>(entity));
        break;
    case MX_ENTITY_ELLIPSE:
        MXVertexListSetEllipse(AddOwned(), static_cast<const CMXEllipse&>(entity));
        break;
    case MX_ENTITY_ARC:
        MXVertexListAddArc(AddOwned(), static_cast<const CMXArc&>(entity));
        break;
    default:
        break;
    }
}

#pragma once
// The coordinates that place an entity's geometry: vertices, insertion points and
// centres. Tools that move, turn, scale or cut entities change exactly these.
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

// Applies the point function to every placing coordinate of the entity.
template <typename Fn> void MXForEachPlacingPoint(CMXEntity& entity, Fn fn)
{
    auto allOf = [&fn](CMXVertexList& list) {
        for (int i = 0; i < list.GetCount(); ++i)
            fn(list.m_arrVertex[i]);
    };
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        fn(static_cast<CMXPoint&>(entity).m_vtPoint);
        break;
    case MX_ENTITY_LINE:
        allOf(static_cast<CMXLine&>(entity).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON:
        for (auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            if (ring)
                allOf(*ring);
        break;
    case MX_ENTITY_SYMBOL:
        fn(static_cast<CMXSymbolEntity&>(entity).m_vtInsertion);
        break;
    case MX_ENTITY_TEXT:
        fn(static_cast<CMXText&>(entity).m_vtInsertion);
        break;
    case MX_ENTITY_CIRCLE:
        fn(static_cast<CMXCircle&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_ELLIPSE:
        fn(static_cast<CMXEllipse&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_ARC:
        fn(static_cast<CMXArc&>(entity).m_vtCentre);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        allOf(static_cast<CMXUserStyleLine&>(entity).m_mxVertices);
        break;
    default:
        break;
    }
}

// The vertex list of a line or a user-style line; null for other types.
inline const CMXVertexList* MXLineVertices(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_LINE)
        return &static_cast<const CMXLine&>(entity).m_mxVertices;
    if (entity.GetType() == MX_ENTITY_USER_STYLE_LINE)
        return &static_cast<const CMXUserStyleLine&>(entity).m_mxVertices;
    return nullptr;
}

inline CMXVertexList* MXLineVertices(CMXEntity& entity)
{
    return const_cast<CMXVertexList*>(MXLineVertices(static_cast<const CMXEntity&>(entity)));
}

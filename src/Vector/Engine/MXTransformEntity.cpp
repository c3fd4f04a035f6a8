/*
 * Applies one coordinate operation to a point, an entity or a whole data set, changing the objects
 * in place. The data set function checks the operation, then has the extent recalculation call
 * MXTransformEntity on the entities as it visits them. That function picks the coordinates to
 * change by entity type and passes them to MXTransformVertex, where the arithmetic is done.
 * Rectangles are recomputed from the bottom up: entity, layer, data set.
 */
#include "Vector/Engine/MXTransformEntity.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXLayerExtents.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <utility>

namespace {

// Added on each run, so raising twice gives 235.92 in all, while swapping or negating twice
// restores the coordinates.
constexpr double kRaiseZ = 117.96;

void TransformList(CMXVertexList& vertices, int nOperation)
{
    for (int i = 0; i < vertices.m_nCount; ++i)
        MXTransformVertex(vertices.m_arrVertex[i], nOperation);
}

// Relies on the operations being numbered without gaps from first to last. A new one needs a case
// in MXTransformVertex and must lie within these bounds, or MXTransformDataSet refuses it.
bool IsKnownOperation(int nOperation)
{
    return nOperation >= MX_COORD_SWAP_XY && nOperation <= MX_COORD_RAISE_Z;
}

} // namespace

int MXTransformVertex(CMXVertex& vertex, int nOperation)
{
    switch (nOperation) {
    case MX_COORD_SWAP_XY:
        std::swap(vertex.x, vertex.y);
        return 1;
    case MX_COORD_NEGATE_X:
        vertex.x = -vertex.x;
        return 1;
    case MX_COORD_NEGATE_Y:
        vertex.y = -vertex.y;
        return 1;
    case MX_COORD_RAISE_Z:
        vertex.z += kRaiseZ;
        return 1;
    default:
        return 0;
    }
}

// The casts rely on GetType naming the entity's real class. An unknown operation leaves the
// coordinates as they are, though the rectangle is still recomputed.
void MXTransformEntity(CMXEntity& entity, int nOperation)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        MXTransformVertex(static_cast<CMXPoint&>(entity).m_vtPoint, nOperation);
        break;
    case MX_ENTITY_LINE:
        TransformList(static_cast<CMXLine&>(entity).m_mxVertices, nOperation);
        break;
    case MX_ENTITY_POLYGON:
        for (const auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            if (ring)
                TransformList(*ring, nOperation);
        break;
    case MX_ENTITY_SYMBOL:
        MXTransformVertex(static_cast<CMXSymbolEntity&>(entity).m_vtInsertion, nOperation);
        break;
    case MX_ENTITY_TEXT:
        MXTransformVertex(static_cast<CMXText&>(entity).m_vtInsertion, nOperation);
        break;
    case MX_ENTITY_CIRCLE:
        MXTransformVertex(static_cast<CMXCircle&>(entity).m_vtCentre, nOperation);
        break;
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(entity);
        MXTransformVertex(ellipse.m_vtCentre, nOperation);
        // The radii lie along x and y, so they change places with the axes: 4 and 2 become 2 and
        // 4. Negating needs no such step, as a radius has no sign.
        if (nOperation == MX_COORD_SWAP_XY)
            std::swap(ellipse.m_dRadiusX, ellipse.m_dRadiusY);
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(entity);
        MXTransformVertex(arc.m_vtCentre, nOperation);
        if (nOperation == MX_COORD_SWAP_XY)
            std::swap(arc.m_dRadiusX, arc.m_dRadiusY);
        break;
    }
    case MX_ENTITY_USER_STYLE_LINE: {
        auto& line = static_cast<CMXUserStyleLine&>(entity);
        // This type holds a point of its own beside its vertex list; both must move, or they would
        // no longer fit together.
        MXTransformVertex(line.m_vtPoint, nOperation);
        TransformList(line.m_mxVertices, nOperation);
        break;
    }
    default:
        // A type not handled above was not changed, so its rectangle is left alone too.
        return;
    }
    entity.UpdateMBR();
}

bool MXTransformDataSet(CMXVectorEngine& dataSet, int nOperation)
{
    // Tested before anything is touched, so a refused operation does not mark the data set as
    // modified.
    if (!IsKnownOperation(nOperation))
        return false;
    // The layers' and the data set's extents follow their entities, and the change
    // must reach the file at the next save.
    MXRecalcExtentsFromEntities(dataSet, [nOperation](CMXEntity& entity) { MXTransformEntity(entity, nOperation); });
    // Runs after the entities have moved; before that it would take in the old coordinates.
    dataSet.RecalcExtent();
    dataSet.SetModified();
    return true;
}

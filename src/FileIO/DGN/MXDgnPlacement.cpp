/*
 * Moves an entity between a symbol's own coordinates and its placed position in the map, changing
 * it in place. MXDgnTransformEntity sends the positions held by each kind of entity it knows
 * through Place or Unplace, then fits radii, nested scales and whole-degree angles to the same
 * placement. The DGN import unplaces a cell's components with it, and the export places clones of
 * a symbol's components.
 */
#include "FileIO/DGN/MXDgnPlacement.h"

#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zero, infinity and NaN become 1, so that Unplace and ScaleFactor never divide by zero. A
// negative scale passes unchanged, which lets Unplace undo a mirrored position.
double Usable(double dScale)
{
    return dScale == 0.0 || !std::isfinite(dScale) ? 1.0 : dScale;
}

void TransformList(CMXVertexList& list, const MXDgnPlacement& placement, bool bInverse)
{
    for (int i = 0; i < list.m_nCount; ++i)
        list.m_arrVertex[i] = bInverse ? placement.Unplace(list.m_arrVertex[i]) : placement.Place(list.m_arrVertex[i]);
}

void TransformPoint(CMXVertex& point, const MXDgnPlacement& placement, bool bInverse)
{
    point = bInverse ? placement.Unplace(point) : placement.Place(point);
}

// Lengths take the scale without its sign: a scale of -2 gives the factor 2, and 0.5 for the
// inverse.
double ScaleFactor(double dScale, bool bInverse)
{
    const double dUsable = std::fabs(Usable(dScale));
    return bInverse ? 1.0 / dUsable : dUsable;
}

} // namespace

// Scaling about the origin comes before the turn. With origin (1,0), scale 2, 90 degrees and
// insertion (10,10), local (3,0) becomes the offset (4,0), turns to (0,4) and lands on (10,14).
// Height passes through untouched.
CMXVertex MXDgnPlacement::Place(const CMXVertex& local) const
{
    const double dX = (local.x - origin.x) * dScaleX;
    const double dY = (local.y - origin.y) * dScaleY;
    const double dAngle = nRotation * kPi / 180.0;
    const double c = std::cos(dAngle);
    const double s = std::sin(dAngle);
    return {insertion.x + dX * c - dY * s, insertion.y + dX * s + dY * c, local.z};
}

// Undoes the steps of Place in reverse order: shift, opposite turn, then division by the scale.
// For the placement traced at Place, (10,14) gives the offset (0,4), turns back to (4,0) and
// returns (3,0).
CMXVertex MXDgnPlacement::Unplace(const CMXVertex& placed) const
{
    const double dX = placed.x - insertion.x;
    const double dY = placed.y - insertion.y;
    const double dAngle = nRotation * kPi / 180.0;
    const double c = std::cos(dAngle);
    const double s = std::sin(dAngle);
    return {origin.x + (dX * c + dY * s) / Usable(dScaleX), origin.y + (-dX * s + dY * c) / Usable(dScaleY), placed.z};
}

void MXDgnTransformEntity(CMXEntity& entity, const MXDgnPlacement& placement, bool bInverse)
{
    const int nTurn = bInverse ? -placement.nRotation : placement.nRotation;
    const double dScaleX = ScaleFactor(placement.dScaleX, bInverse);
    const double dScaleY = ScaleFactor(placement.dScaleY, bInverse);
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        TransformPoint(static_cast<CMXPoint&>(entity).m_vtPoint, placement, bInverse);
        break;
    case MX_ENTITY_LINE:
        TransformList(static_cast<CMXLine&>(entity).m_mxVertices, placement, bInverse);
        break;
    case MX_ENTITY_USER_STYLE_LINE:
        TransformList(static_cast<CMXUserStyleLine&>(entity).m_mxVertices, placement, bInverse);
        break;
    case MX_ENTITY_POLYGON:
        // Holes are rings of the same list, so they move together with the outline.
        for (auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            TransformList(*ring, placement, bInverse);
        break;
    // Only the nested placement changes; the symbol definition it refers to is not touched. Scales
    // multiply and turns add up, without being brought back into 0..359.
    case MX_ENTITY_SYMBOL: {
        auto& symbol = static_cast<CMXSymbolEntity&>(entity);
        TransformPoint(symbol.m_vtInsertion, placement, bInverse);
        symbol.m_dScaleX *= dScaleX;
        symbol.m_dScaleY *= dScaleY;
        symbol.m_nRotation += nTurn;
        break;
    }
    case MX_ENTITY_TEXT: {
        auto& text = static_cast<CMXText&>(entity);
        TransformPoint(text.m_vtInsertion, placement, bInverse);
        text.m_nAngle += nTurn;
        break;
    }
    case MX_ENTITY_CIRCLE: {
        auto& circle = static_cast<CMXCircle&>(entity);
        TransformPoint(circle.m_vtCentre, placement, bInverse);
        circle.m_dRadius *= dScaleX;
        break;
    }
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(entity);
        TransformPoint(ellipse.m_vtCentre, placement, bInverse);
        ellipse.m_dRadiusX *= dScaleX;
        ellipse.m_dRadiusY *= dScaleY;
        ellipse.m_nRotation += nTurn;
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(entity);
        TransformPoint(arc.m_vtCentre, placement, bInverse);
        arc.m_dRadiusX *= dScaleX;
        arc.m_dRadiusY *= dScaleY;
        arc.m_nRotation += nTurn;
        break;
    }
    // An entity of another kind is left exactly as it was, its rectangle included.
    default:
        return;
    }
    entity.UpdateMBR();
}

/*
 * Places a symbol definition on the map: works out the rectangle it covers, breaks it up into
 * loose entity copies, and stores the placement. The entity keeps only the symbol's number, so the
 * rectangle and the explosion work on a definition passed in by the caller. Record reading and
 * writing go through MXSymbolPlacement, which fixes the field order for both directions.
 */
#include "Vector/Data/MXSymbolEntity.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolPlacement.h"

#include <cfloat>
#include <cmath>

CMXSymbolEntity::CMXSymbolEntity() : CMXEntity(MX_ENTITY_SYMBOL) {}

std::unique_ptr<CMXEntity> CMXSymbolEntity::Clone() const
{
    return std::make_unique<CMXSymbolEntity>(*this);
}

void CMXSymbolEntity::Offset(double dX, double dY, double dZ)
{
    m_vtInsertion.Offset(dX, dY, dZ);
    OffsetMBR(dX, dY, dZ);
}

void CMXSymbolEntity::UpdateMBR(const CMXSymbol& symbol)
{
    m_mxMBR = PlacedRectangle(symbol);
}

CMXMBR CMXSymbolEntity::PlacedRectangle(const CMXSymbol& symbol) const
{
    // An empty frame has its minimum above its maximum, which is what the next test looks for.
    const CMXMBR frame = symbol.SourceFrame();
    // A symbol without a drawing (one known by name only) is drawn as a dot on its
    // insertion point, once it has one.
    if (frame.m_vtMin.x > frame.m_vtMax.x) {
        CMXMBR point;
        // Extending by an unset point would stretch the rectangle to the end of the number range,
        // so it stays empty instead.
        if (m_vtInsertion.x != -DBL_MAX && m_vtInsertion.y != -DBL_MAX)
            point.Extend(m_vtInsertion);
        return point;
    }
    const CMXVertex origin = symbol.PlacementOrigin(frame);
    // The drawing is stretched by the sizes of the scales (a negative scale does not
    // mirror it) with its origin on the insertion point, then turned about that point.
    const double sx = std::fabs(m_dScaleX), sy = std::fabs(m_dScaleY);
    const double r = m_nRotation * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    CMXMBR placed;
    for (double x : {frame.m_vtMin.x, frame.m_vtMax.x})
        for (double y : {frame.m_vtMin.y, frame.m_vtMax.y}) {
            // All four corners are turned because any of them can become the extreme one. With
            // scale x 2 and rotation 90, a corner 3 to the right of the origin gives dx = 6, dy =
            // 0 and lands 6 above the insertion point.
            const double dx = (x - origin.x) * sx, dy = (y - origin.y) * sy;
            placed.ExtendXY(m_vtInsertion.x + dx * c - dy * s, m_vtInsertion.y + dx * s + dy * c);
        }
    placed.m_vtMin.z = frame.m_vtMin.z;
    placed.m_vtMax.z = frame.m_vtMax.z;
    return placed;
}

void CMXSymbolEntity::Explode(const CMXSymbol& symbol, CMXCursorList& out) const
{
    const CMXVertex offset = m_vtInsertion - symbol.m_vtOrigin;
    for (const CMXEntity* entity : symbol.m_mxEntityList) {
        // The type is checked before cloning, so null entries and types outside the range never
        // reach out.
        if (!entity || entity->GetType() < MX_ENTITY_POINT || entity->GetType() > MX_ENTITY_USER_STYLE_LINE)
            continue;
        std::unique_ptr<CMXEntity> copy = entity->Clone();
        copy->OffsetByVertex(offset);
        copy->m_byFlags = m_byFlags;
        copy->m_nLayerId = m_nLayerId;
        copy->m_crLineColor = m_crLineColor;
        // Release is needed because the list only links entities; the unique_ptr would otherwise
        // delete the copy at the end of the pass.
        out.AddTail(copy.release());
    }
}

void CMXSymbolEntity::UpdateByType()
{
    // No definition is at hand here, so this adds just the point; the drawn extent needs UpdateMBR
    // with the symbol.
    m_mxMBR.Extend(m_vtInsertion);
}

void CMXSymbolEntity::WriteBody(CMXRecordWriter& writer) const
{
    MXSymbolPlacement{m_nSymbolId, m_dScaleX, m_dScaleY, m_nRotation, m_vtInsertion}.Write(writer);
}

bool CMXSymbolEntity::ReadBody(CMXRecordReader& reader)
{
    // Reading into a local keeps the entity unchanged when the body is incomplete.
    MXSymbolPlacement placement;
    if (!placement.Read(reader))
        return false;
    m_nSymbolId = placement.nSymbolId;
    m_dScaleX = placement.dScaleX;
    m_dScaleY = placement.dScaleY;
    m_nRotation = placement.nRotation;
    m_vtInsertion = placement.point;
    return true;
}

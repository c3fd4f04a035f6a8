#include "Vector/Data/MXSymbolEntity.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolPlacement.h"

namespace {

// The union of the rectangles of the symbol's entities; empty when it has none.
CMXMBR SymbolExtent(const CMXSymbol& symbol, bool& bAny)
{
    CMXMBR extent;
    bAny = false;
    for (const CMXEntity* entity : symbol.m_mxEntityList) {
        if (!entity)
            continue;
        extent.Union(entity->m_mxMBR);
        bAny = true;
    }
    return extent;
}

} // namespace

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
    bool bAny = false;
    CMXMBR extent = SymbolExtent(symbol, bAny);
    if (bAny) {
        const double dX = m_vtInsertion.x - symbol.m_vtOrigin.x;
        const double dY = m_vtInsertion.y - symbol.m_vtOrigin.y;
        extent.m_vtMin.Offset(dX, dY, 0.0);
        extent.m_vtMax.Offset(dX, dY, 0.0);
    }
    m_mxMBR = extent;
}

void CMXSymbolEntity::Explode(const CMXSymbol& symbol, CMXCursorList& out) const
{
    const CMXVertex offset = m_vtInsertion - symbol.m_vtOrigin;
    for (const CMXEntity* entity : symbol.m_mxEntityList) {
        if (!entity || entity->GetType() < MX_ENTITY_POINT || entity->GetType() > MX_ENTITY_USER_STYLE_LINE)
            continue;
        std::unique_ptr<CMXEntity> copy = entity->Clone();
        copy->OffsetByVertex(offset);
        copy->m_byFlags = m_byFlags;
        copy->m_nLayerId = m_nLayerId;
        copy->m_crLineColor = m_crLineColor;
        out.AddTail(copy.release());
    }
}

void CMXSymbolEntity::UpdateByType()
{
    m_mxMBR.Extend(m_vtInsertion);
}

void CMXSymbolEntity::WriteBody(CMXRecordWriter& writer) const
{
    MXSymbolPlacement{m_nSymbolId, m_dScaleX, m_dScaleY, m_nRotation, m_vtInsertion}.Write(writer);
}

bool CMXSymbolEntity::ReadBody(CMXRecordReader& reader)
{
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

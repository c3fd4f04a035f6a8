/*
 * Removes selected polygons and closed lines that are smaller than a limit, together with their
 * attribute records. Run checks the selection before it asks for the limit, and Refine then
 * measures each entity through AreaOf and collects the removals in one change.
 */
#include "general/MXGenerRefinArea.h"

#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerRefineDialogs.h"

#include <optional>

namespace {

// A polygon's stored area, a closed line's ring area; nothing for anything else.
std::optional<double> AreaOf(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_POLYGON)
        return static_cast<const CMXPolygon&>(entity).m_dArea;
    if (entity.GetType() != MX_ENTITY_LINE)
        return std::nullopt;
    const CMXVertexList& vertices = static_cast<const CMXLine&>(entity).m_mxVertices;
    const int n = vertices.GetCount();
    // An open line encloses no area and is passed over, as is one without vertices.
    if (n < 1 || !MXVertexEqual2D(vertices.m_arrVertex[0], vertices.m_arrVertex[n - 1]))
        return std::nullopt;
    return MXRingArea(&vertices);
}

} // namespace

short CMXGenerRefinArea::Run(CMXSelect* pSelect)
{
    if (const short nResult = CheckSelection(pSelect))
        return nResult;
    double dArea = 2500.0;
    if (!RefineDialogs().AskArea(dArea))
        return MX_TOOL_CHANGED;
    Refine(pSelect->m_listSelected, dArea);
    return MX_TOOL_CHANGED;
}

void CMXGenerRefinArea::Refine(const CMXCursorList& selected, double dArea)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return;
    CMXGenerChange change(*dataSet);
    const CMXDBEngine::CRemovalBatch removals(m_pDBEngine);
    for (CMXEntity* entity : selected) {
        if (!entity)
            continue;
        const std::optional<double> area = AreaOf(*entity);
        // Both bounds are exclusive: with a limit of 2500 an area of 2499.9 goes, while 2500 and 0
        // both stay.
        if (!area || !(*area > 0.0 && *area < dArea))
            continue;
        // The record is looked up through the entity's layer and id, so it is deleted before the
        // entity is taken out.
        DeleteRecord(*entity);
        change.Remove(entity);
    }
    change.Record(m_pUndoManager, MX_MODE_AREA_REFINE);
}

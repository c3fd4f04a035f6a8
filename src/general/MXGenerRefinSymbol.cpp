/*
 * Thins a group of symbols to the one nearest a given point. Refine walks the selection twice: the
 * first pass settles the layer and the survivor, the second removes the other symbols of that
 * layer. Run takes the point from the polygon picked for the selection.
 */
#include "general/MXGenerRefinSymbol.h"

#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cfloat>

short CMXGenerRefinSymbol::Run(CMXSelect* pSelect)
{
    if (const short nResult = CheckSelection(pSelect))
        return nResult;
    Refine(pSelect->m_listSelected, MXInteriorPointOfRing(&pSelect->m_listPick));
    return MX_TOOL_CHANGED;
}

void CMXGenerRefinSymbol::Refine(const CMXCursorList& selected, const CMXVertex& interior)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return;
    const CMXEntity* nearest = nullptr;
    short nLayer = 0;
    double dBest = DBL_MAX;
    for (const CMXEntity* entity : selected) {
        if (!entity || entity->GetType() != MX_ENTITY_SYMBOL)
            continue;
        // The layer is fixed by the first symbol met, as nearest is null only until then.
        if (!nearest)
            nLayer = entity->m_nLayerId;
        else if (entity->m_nLayerId != nLayer)
            continue;
        const CMXVertex& at = static_cast<const CMXSymbolEntity*>(entity)->m_vtInsertion;
        const double d = MXDistance2D(at.x, at.y, interior.x, interior.y);
        // On equal distances the earlier symbol wins: with 7, 3 and 3 the second one stays.
        if (!nearest || d < dBest) {
            nearest = entity;
            dBest = d;
        }
    }
    if (!nearest)
        return;
    CMXGenerChange change(*dataSet);
    const CMXDBEngine::CRemovalBatch removals(m_pDBEngine);
    // Removal needs its own pass, because the survivor is known only after every symbol has been
    // measured.
    for (CMXEntity* entity : selected) {
        if (!entity || entity == nearest || entity->GetType() != MX_ENTITY_SYMBOL || entity->m_nLayerId != nLayer)
            continue;
        DeleteRecord(*entity);
        change.Remove(entity);
    }
    change.Record(m_pUndoManager, MX_MODE_SYMBOL_MERGE);
}

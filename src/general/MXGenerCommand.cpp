/*
 * Shares the plumbing of the generalisation commands and collects their edits to the data set. A
 * left click goes straight to Run, which fetches the active data set and the dialogs.
 * CMXGenerChange links new entities at once but queues the outgoing ones in m_leaving, while the
 * before and after lists gather what the undo step needs. Record empties the queue first and then
 * picks the kind of undo step from those lists. The two free functions read a building's outline
 * and build the entity that Replace puts in.
 */
#include "general/MXGenerCommand.h"

#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerDialogs.h"

void CMXGenerCommand::Init(CMXMapFileSet* pMapFileSet, CMXDraw* pDraw, CMXUndoManager* pUndoManager)
{
    m_pMapFileSet = pMapFileSet;
    m_pDraw = pDraw;
    m_pUndoManager = pUndoManager;
}

short CMXGenerCommand::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    return Run(&select);
}

IMXGenerDialogs& CMXGenerCommand::Dialogs() const
{
    return m_pDialogs ? *m_pDialogs : MXGenerDialogs();
}

CMXVectorEngine* CMXGenerCommand::ActiveDataSet() const
{
    return m_pMapFileSet ? m_pMapFileSet->GetActive() : nullptr;
}

namespace {

void DeleteAttributeRecord(CMXDBEngine* pDBEngine, const CMXEntity& entity)
{
    // A record is addressed by layer group name and entity id, so an entity that cannot reach its
    // layer group is passed over.
    if (!pDBEngine || !entity.m_pSystemLayer || !entity.m_pSystemLayer->m_pUserLayer)
        return;
    pDBEngine->DeleteRecord(entity.m_pSystemLayer->m_pUserLayer->m_pszName, entity.m_nId);
}

} // namespace

bool CMXGenerChange::Replace(CMXEntity* pOld, std::unique_ptr<CMXEntity> replacement)
{
    replacement->m_nId = pOld->m_nId;
    replacement->m_nLayerId = pOld->m_nLayerId;
    // Both now carry the same id and the data set unlinks the first entity with it: the
    // old one stands before its replacement (or before itself, linked again at the end
    // when the replacement is refused), so it is the one that goes.
    m_leaving.push_back(pOld);
    if (m_dataSet.InsertEntity(replacement.get()) != MX_RESULT_SUCCESS) {
        m_dataSet.InsertEntity(pOld);
        return false;
    }
    // Ownership is released only once the data set has accepted the replacement; on the refused
    // path above, the unique_ptr still frees it.
    m_listBefore.AddTail(pOld);
    m_listAfter.AddTail(replacement.release());
    return true;
}

void CMXGenerChange::Remove(CMXEntity* pOld)
{
    // The attribute record goes at once, although the entity stays linked until Unlink. Replace
    // deletes no record, because the replacement keeps the id it is stored under.
    DeleteAttributeRecord(m_pDBEngine, *pOld);
    m_leaving.push_back(pOld);
    m_listBefore.AddTail(pOld);
}

void CMXGenerChange::Unlink()
{
    if (m_leaving.empty())
        return;
    MXRemoveEntities(m_dataSet, m_leaving);
    m_leaving.clear();
}

bool CMXGenerChange::Add(std::unique_ptr<CMXEntity> entity)
{
    if (m_dataSet.AddEntity(entity.get()) != MX_RESULT_SUCCESS)
        return false;
    m_listAfter.AddTail(entity.release());
    return true;
}

void CMXGenerChange::Record(CMXUndoManager* pUndoManager, short nOperation)
{
    // Unlinking comes before the early return, so entities queued by Forget, or a run without an
    // undo manager, still leave their layers.
    Unlink();
    if (IsEmpty() || !pUndoManager)
        return;
    // Two Remove calls and one Add leave two entities before and one after, which is a modify
    // step; two Remove calls alone are a deleted step.
    if (m_listBefore.GetCount() == 0)
        pUndoManager->AddRecord(MX_UNDO_ADDED, &m_listAfter, nOperation);
    else if (m_listAfter.GetCount() == 0)
        pUndoManager->AddRecord(MX_UNDO_DELETED, &m_listBefore, nOperation);
    else
        pUndoManager->AddModifyRecord(&m_listBefore, &m_listAfter, nOperation);
}

const CMXVertexList* MXGenerBuildingOutline(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_LINE) {
        const CMXVertexList& vertices = static_cast<const CMXLine&>(entity).m_mxVertices;
        const int n = vertices.GetCount();
        // The count is tested first, so an empty line never reaches index n - 1. A, B, A passes
        // with three vertices, while A, A does not.
        if (n >= 3 && MXVertexEqual3D(vertices.m_arrVertex[0], vertices.m_arrVertex[n - 1]))
            return &vertices;
        return nullptr;
    }
    if (entity.GetType() == MX_ENTITY_POLYGON)
        return static_cast<const CMXPolygon&>(entity).GetRing(0);
    return nullptr;
}

std::unique_ptr<CMXEntity> MXGenerReplacement(const CMXEntity& source, const CMXVertexList& vertices)
{
    // Whatever is not a line is cast to a polygon unchecked, so callers must pass one of the two
    // types MXGenerBuildingOutline accepts.
    if (source.GetType() == MX_ENTITY_LINE) {
        auto line = std::make_unique<CMXLine>(static_cast<const CMXLine&>(source));
        line->m_mxVertices = vertices;
        line->m_nId = source.m_nId;
        static_cast<CMXEntity&>(*line).UpdateMBR();
        return line;
    }
    auto polygon = std::make_unique<CMXPolygon>(static_cast<const CMXPolygon&>(source));
    // Holes are dropped here: a source with an outer ring and two holes comes out with one ring.
    polygon->m_ringList.clear();
    polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(vertices));
    polygon->m_nId = source.m_nId;
    static_cast<CMXEntity&>(*polygon).UpdateMBR();
    return polygon;
}

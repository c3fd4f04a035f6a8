#include "general/MXRefineRoadRiver.h"

#include "GeoProcess/MXBoxGrid.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Utility/MXUtilityIntersection.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The intersection utility's tolerance for the cut.
constexpr float kCutTolerance = 0.005f;

constexpr const char* kNoBase = "Base User Layer가 존재하지 않습니다.";
constexpr const char* kNoTarget = "Target User Layer가 존재하지 않습니다.";
constexpr const char* kWorking = "해당 Layer에 대해 도로/하천부정리를 수행하고 있습니다.";
constexpr const char* kCancelled = "작업을 취소하였습니다.";
constexpr const char* kDone = "해당 Layer에 대해 도로/하천부정리를 수행하였습니다.";

bool IsLineOrPolygon(const CMXEntity* entity)
{
    return entity && (entity->GetType() == MX_ENTITY_LINE || entity->GetType() == MX_ENTITY_POLYGON);
}

// Every entity of the group's layers (in layer order, entity order) that passes the test.
template <typename Test> void CollectEntities(const CMXUserLayer& group, CMXCursorList& out, Test test)
{
    for (const CMXSystemLayer* layer : group.m_mxSystemLayerList) {
        if (!layer)
            continue;
        for (CMXEntity* entity : layer->m_mxEntityList)
            if (test(entity))
                out.AddTail(entity);
    }
}

// The vertices that decide whether a target lies inside: a line's, or a polygon's outer ring.
const CMXVertexList* TestedVertices(const CMXEntity& target)
{
    if (target.GetType() == MX_ENTITY_LINE)
        return &static_cast<const CMXLine&>(target).m_mxVertices;
    if (target.GetType() == MX_ENTITY_POLYGON)
        return static_cast<const CMXPolygon&>(target).GetRing(0);
    return nullptr;
}

// The target's box lies within the base's box, borders included (within the 1e-6 at which
// rectangles count as equal): a piece that reaches across a straight road touches the
// road box's borders and must still count.
bool BoxHolds(const CMXMBR& base, const CMXMBR& target)
{
    constexpr double kSlack = 1e-6;
    return target.m_vtMin.x >= base.m_vtMin.x - kSlack && target.m_vtMin.y >= base.m_vtMin.y - kSlack &&
           target.m_vtMax.x <= base.m_vtMax.x + kSlack && target.m_vtMax.y <= base.m_vtMax.y + kSlack;
}

enum class Inside
{
    No,
    Yes,
    Cancelled
};

// Every vertex of the target lies inside or on the base's outer ring. The Cancel button is
// asked before each vertex.
Inside LiesInside(const CMXEntity& target, const CMXPolygon& base, IMXOperationProgress& progress)
{
    const CMXVertexList* ring = base.GetRing(0);
    const CMXVertexList* vertices = TestedVertices(target);
    if (!ring || !vertices)
        return Inside::No;
    bool bInside = false;
    for (int k = 0; k < vertices->m_nCount; ++k) {
        if (progress.CheckCancelButton())
            return Inside::Cancelled;
        const CMXVertex& vertex = vertices->m_arrVertex[k];
        if (MXPointInRing(ring, vertex.x, vertex.y) == -1)
            return Inside::No;
        bInside = true;
    }
    return bInside ? Inside::Yes : Inside::No;
}

// Unlinks the entities from their layers (none is freed) with one walk of each layer's
// list: removing thousands of pieces from a long layer one by one costs the square of its
// length.
void UnlinkAll(CMXVectorEngine& dataSet, const CMXCursorList& entities)
{
    MXRemoveEntities(dataSet, std::vector<CMXEntity*>(entities.begin(), entities.end()));
}

} // namespace

void CMXRefineRoadRiver::SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager)
{
    m_pDataSet = pDataSet;
    m_pUndoManager = pUndoManager;
}

short CMXRefineRoadRiver::Run(CMXCursorList& baseList, CMXCursorList& targetList)
{
    if (baseList.GetCount() == 0 || !m_pDataSet)
        return -1;
    CMXNoProgress noProgress;
    IMXOperationProgress& progress = m_pProgress ? *m_pProgress : noProgress;

    // Only bases whose box meets the target's can contain it; the grid gives those in list
    // order, so the bases are tried in the order of the list.
    const std::vector<CMXEntity*> bases(baseList.begin(), baseList.end());
    std::vector<CMXMBR> boxes;
    boxes.reserve(bases.size());
    for (const CMXEntity* base : bases)
        boxes.push_back(base ? base->m_mxMBR : CMXMBR());
    const CMXBoxGrid grid(boxes);
    std::vector<int> candidates;

    CMXCursorList deleted;
    bool bCancelled = false;
    for (CMXEntity* target : targetList) {
        if (!target)
            continue;
        progress.StepIt();
        Inside inside = Inside::No;
        grid.Query(target->m_mxMBR, candidates);
        for (int n : candidates) {
            const CMXEntity* base = bases[static_cast<std::size_t>(n)];
            if (!base || base == target || base->GetType() != MX_ENTITY_POLYGON)
                continue;
            if (!BoxHolds(base->m_mxMBR, target->m_mxMBR))
                continue;
            inside = LiesInside(*target, static_cast<const CMXPolygon&>(*base), progress);
            if (inside != Inside::No)
                break;
        }
        if (inside == Inside::Cancelled) {
            bCancelled = true;
            break;
        }
        if (inside == Inside::Yes)
            deleted.AddTail(target);
    }
    UnlinkAll(*m_pDataSet, deleted);
    // What was taken out stays undoable, also after Cancel.
    if (deleted.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddRecord(MX_UNDO_DELETED, &deleted, kOperation);
    return bCancelled ? -1 : 0;
}

void MXRefineRoadRiverExecute(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager, const std::string& strBaseLayer,
                              const std::string& strTargetLayer, IMXOperationProgress* pCutProgress,
                              IMXOperationProgress* pProgress)
{
    if (!pDataSet)
        return;
    const CMXUserLayer* base = pDataSet->FindUserLayerByName(strBaseLayer.c_str());
    if (!base) {
        MXMessageBox(kNoBase);
        return;
    }
    const CMXUserLayer* target = pDataSet->FindUserLayerByName(strTargetLayer.c_str());
    if (!target) {
        MXMessageBox(kNoTarget);
        return;
    }

    // The cut: every entity of the base group (the utility passes over what is neither a
    // line nor a polygon), then the lines and polygons of the target group.
    CMXUtilityIntersection intersection;
    intersection.Init(pDataSet, pUndoManager, nullptr, kCutTolerance);
    intersection.m_pProgress = pCutProgress;
    CollectEntities(*base, intersection.m_SourceEntityList, [](const CMXEntity* entity) { return entity != nullptr; });
    CollectEntities(*target, intersection.m_SourceEntityList, IsLineOrPolygon);
    if (intersection.Run(CMXUtilityIntersection::kSplitMode) == 0)
        return;

    CMXCursorList baseList;
    CMXCursorList targetList;
    CollectEntities(*base, baseList, IsLineOrPolygon);
    CollectEntities(*target, targetList, IsLineOrPolygon);
    CMXNoProgress noProgress;
    IMXOperationProgress& progress = pProgress ? *pProgress : noProgress;
    progress.Create(kWorking);
    progress.SetRange(0, targetList.GetCount());
    progress.SetStep(1);
    CMXRefineRoadRiver worker;
    worker.SetContext(pDataSet, pUndoManager);
    worker.m_pProgress = &progress;
    const short nResult = worker.Run(baseList, targetList);
    progress.DestroyWindow();
    MXMessageBox(nResult < 0 ? kCancelled : kDone);
}

/*
 * Finds line segments and whole lines no longer than a limit and, on request, removes them. Run
 * first scans the layers and collects its findings in a list of LineChange without touching the
 * map, which is why a cancel needs nothing undone. Only after the whole scan does it either report
 * the counts or swap the lines and hand the change to the undo manager.
 */
#include "Utility/MXShortLineCheck.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr const char* kErrorGroup = "Error";
constexpr const char* kStatus = "Shortest를 실행중 입니다.";

// Measured in the plane, heights ignored. Fewer than two vertices give 0.
double LengthOf(const CMXVertexList& vertices)
{
    double dLength = 0.0;
    for (int i = 0; i + 1 < vertices.m_nCount; ++i)
        dLength += MXDistance2D(vertices.m_arrVertex[i].x, vertices.m_arrVertex[i].y, vertices.m_arrVertex[i + 1].x,
                                vertices.m_arrVertex[i + 1].y);
    return dLength;
}

// One finding of the scan. The original still belongs to the map; the replacement belongs to this
// record until the data set accepts it. When bShort is set, a replacement made as well is not
// used.
struct LineChange
{
    CMXLine* original;
    // The line without its short segments' first vertices; null when none went.
    std::unique_ptr<CMXLine> shortened;
    bool bShort;
};

} // namespace

bool CMXShortLineCheck::Run(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, IMXOperationProgress& progress)
{
    m_nVertexCount = 0;
    m_nLineCount = 0;
    progress.Create(kStatus);
    std::vector<LineChange> changes;
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        if (!group || group->m_pszName == kErrorGroup)
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            // An empty layer has nothing to examine; the group's later layers still do.
            if (!layer || layer->m_mxEntityList.GetCount() == 0)
                continue;
            progress.SetRange(0, layer->m_mxEntityList.GetCount());
            progress.SetStep(1);
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (progress.CheckCancelButton()) {
                    progress.DestroyWindow();
                    m_nVertexCount = m_nLineCount = 0;
                    return false;
                }
                // Stepped before the type test, as the range counts all entities of the layer and
                // not just its lines.
                progress.StepIt();
                if (!entity || entity->GetType() != MX_ENTITY_LINE)
                    continue;
                auto* line = static_cast<CMXLine*>(entity);
                LineChange change{line, nullptr, false};
                CMXVertexList vertices = line->m_mxVertices;
                // After a removal v stays, so the next vertex is compared with its own successor.
                // With a limit of 1 and x at 0, 0.5, 1.2 and 5, the vertices 0 and 0.5 go, 1.2 and
                // 5 remain and the count rises by 2. The last vertex is never removed.
                for (int v = 0; v < vertices.m_nCount - 1;) {
                    const CMXVertex& a = vertices.m_arrVertex[v];
                    const CMXVertex& b = vertices.m_arrVertex[v + 1];
                    if (MXDistance2D(a.x, a.y, b.x, b.y) <= m_dLength) {
                        ++m_nVertexCount;
                        if (m_bDelete) {
                            vertices.RemoveAt(v);
                            continue;
                        }
                    }
                    ++v;
                }
                // The counts can differ only with deletion on. The replacement takes the
                // original's id, and its rectangle is updated after the vertices are in place.
                if (vertices.m_nCount != line->m_mxVertices.m_nCount) {
                    change.shortened = std::make_unique<CMXLine>(*line);
                    change.shortened->m_nId = line->m_nId;
                    change.shortened->m_mxVertices = vertices;
                    change.shortened->CMXEntity::UpdateMBR();
                }
                // The length from the vertices: a stored one may be out of date.
                change.bShort = LengthOf(vertices) <= m_dLength;
                // Judged by what is left: with a limit of 1, a line at 0, 0.6 and 1.2 loses two
                // vertices under deletion, has length 0 and leaves as a whole.
                if (change.bShort)
                    ++m_nLineCount;
                if (change.bShort || change.shortened)
                    changes.push_back(std::move(change));
            }
        }
    }
    progress.DestroyWindow();

    char text[128];
    // Without deletion the run ends here, with only the counts reported.
    if (!m_bDelete) {
        std::snprintf(text, sizeof text, "삭제 대상 정점수 : %d, 삭제 대상 개체수 : %d", m_nVertexCount, m_nLineCount);
        MXFrameServices().AddCommandMessage(text, MX_COMMAND_INFO);
        return true;
    }
    CMXCursorList before, after;
    std::vector<CMXEntity*> leaving;
    for (LineChange& change : changes) {
        // A short line skips the insertion and is just removed. If a replacement is refused, its
        // original stays in the map and the record frees the replacement.
        if (!change.bShort && dataSet.InsertEntity(change.shortened.get()) != MX_RESULT_SUCCESS)
            continue;
        if (!change.bShort)
            after.AddTail(change.shortened.release());
        before.AddTail(change.original);
        leaving.push_back(change.original);
    }
    // The originals leave the data set before anything else happens to them. With an undo manager
    // they go into its record; without one nothing else holds them, so they are destroyed here.
    if (!leaving.empty()) {
        MXRemoveEntities(dataSet, leaving);
        if (pUndoManager)
            pUndoManager->AddModifyRecord(&before, &after, kOperation);
        else
            for (CMXEntity* original : leaving)
                MXDestroyEntity(original);
    }
    std::snprintf(text, sizeof text, "삭제된 정점수 : %d, 삭제된 개체수 : %d", m_nVertexCount, m_nLineCount);
    MXFrameServices().AddCommandMessage(text, MX_COMMAND_INFO);
    return true;
}

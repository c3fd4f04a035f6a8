/*
 * Finds the places where enough line ends of the reference layers meet and turns them into
 * entities of a target layer. MXFindCrossings groups line ends by rounded coordinates;
 * MXMakeCrossEntities takes its result and builds either one point per crossing or one copy per
 * polygon that holds a crossing. New entities go through the vector engine first, and those it
 * accepts are gathered in one list for the undo manager. MXCountIntersectedPolygons stands apart:
 * it changes nothing and tests whole lines against polygons. Both polygon walks use a box grid to
 * narrow the candidates before the exact geometry test.
 */
#include "Utility/MXCrossEntities.h"

#include "GeoProcess/MXBoxGrid.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

namespace {

constexpr const char* kSearching = "교차 지점을 검색중입니다.";
constexpr const char* kMakingPoints = "교차점 생성중...";
constexpr const char* kMakingFaces = "교차면 생성중...";
constexpr const char* kNothingMade = "생성된 Entity가 없습니다.";
constexpr short kOperation = 108;
// At least this many line ends meet at a crossing.
constexpr std::size_t kEndsOfACrossing = 3;

// Rounds copies, so the vertex itself keeps its full precision. Equal keys mean the same rounded
// place, not a distance: two ends very close together still get different keys when a rounding
// boundary runs between them.
std::pair<double, double> RoundedKey(const CMXVertex& v, int nPlaces)
{
    double x = v.x, y = v.y;
    CMXCommonUtil::RoundToDecimalPlace(x, nPlaces);
    CMXCommonUtil::RoundToDecimalPlace(y, nPlaces);
    return {x, y};
}

// Inside or on the outer ring, and neither inside nor on any other ring.
bool HoldsPoint(const CMXPolygon& polygon, const CMXVertex& point)
{
    // The ring count is tested first, so ring 0 is not asked for in a polygon without rings.
    if (polygon.GetRingCount() == 0 || MXPointInRingV(polygon.GetRing(0), point) == -1)
        return false;
    for (int r = 1; r < polygon.GetRingCount(); ++r)
        if (MXPointInRingV(polygon.GetRing(r), point) != -1)
            return false;
    return true;
}

// Each layer once, in the order first named: a layer named twice must not count its line
// ends, or its polygons, twice.
std::vector<const CMXSystemLayer*> EachLayerOnce(const std::vector<CMXSystemLayer*>& layers)
{
    std::vector<const CMXSystemLayer*> once;
    std::unordered_set<const CMXSystemLayer*> seen;
    // Null entries are dropped here, so the callers can use each returned pointer unchecked.
    // insert().second is false for a layer already seen.
    for (const CMXSystemLayer* layer : layers)
        if (layer && seen.insert(layer).second)
            once.push_back(layer);
    return once;
}

} // namespace

std::vector<MXCrossing> MXFindCrossings(const std::vector<CMXSystemLayer*>& references, int nDecimalPlaces)
{
    // Records of line ends merge with the first record of their rounded place.
    std::vector<MXCrossing> records;
    // Holds indexes into records rather than pointers, because records may move its elements as it
    // grows.
    std::map<std::pair<double, double>, std::size_t> firstAt;
    auto addEnd = [&](const CMXVertex& at, const CMXVertex& farEnd) {
        // records.size() is the index a new record is about to get. When the key exists, emplace
        // changes nothing and returns the earlier entry, so the end joins that record.
        const auto [it, bNew] = firstAt.emplace(RoundedKey(at, nDecimalPlaces), records.size());
        if (bNew)
            records.push_back(MXCrossing{at, {}});
        // The record's point stays the unrounded position of the first end met there; later ends
        // add only their far end.
        records[it->second].farEnds.push_back(farEnd);
    };
    for (const CMXSystemLayer* layer : EachLayerOnce(references))
        for (const CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity || entity->GetType() != MX_ENTITY_LINE)
                continue;
            const CMXVertexList& vertices = static_cast<const CMXLine*>(entity)->m_mxVertices;
            // Must come before the reads below, since index m_nCount - 1 is invalid for an empty
            // line.
            if (vertices.m_nCount == 0)
                continue;
            const CMXVertex& first = vertices.m_arrVertex[0];
            const CMXVertex& last = vertices.m_arrVertex[vertices.m_nCount - 1];
            // Only end vertices take part. Two lines joined end to end give 2 ends and no
            // crossing, three lines give 3 and make one, and a line that stops at another's middle
            // vertex gives just 1 there.
            addEnd(first, last);
            addEnd(last, first);
        }
    std::vector<MXCrossing> crossings;
    for (MXCrossing& record : records)
        if (record.farEnds.size() >= kEndsOfACrossing)
            crossings.push_back(std::move(record));
    return crossings;
}

int MXMakeCrossEntities(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, int nType,
                        const std::vector<CMXSystemLayer*>& sources, const std::vector<CMXSystemLayer*>& references,
                        CMXSystemLayer& target, int nDecimalPlaces, IMXOperationProgress& progress)
{
    // An nType that is neither of the two kinds builds nothing and ends at the message below, as
    // does an empty list of crossings.
    progress.Create(kSearching);
    const std::vector<MXCrossing> crossings = MXFindCrossings(references, nDecimalPlaces);
    CMXCursorList added;
    if (nType == MX_CROSS_POINTS && !crossings.empty()) {
        progress.SetStatus(kMakingPoints);
        progress.SetRange(0, static_cast<int>(crossings.size()));
        progress.SetStep(1);
        for (const MXCrossing& crossing : crossings) {
            auto point = std::make_unique<CMXPoint>();
            point->m_vtPoint = crossing.point;
            point->m_nLayerId = target.m_nLayerId;
            point->m_crLineColor = target.m_crLineColor;
            point->m_nLineType = 0;
            point->m_nLineWidth = 1;
            point->SetByLayer(true);
            point->UpdateMBR();
            // On success release() gives up ownership, so the entity outlives this scope; a point
            // the engine refuses is deleted by its unique_ptr and is not counted.
            if (dataSet.AddEntity(point.get()) == MX_RESULT_SUCCESS)
                added.AddTail(point.release());
            progress.StepIt();
        }
    } else if (nType == MX_CROSS_FACES && !crossings.empty()) {
        progress.SetStatus(kMakingFaces);
        int nEntities = 0;
        // Entities of every type are counted, because the walk below steps the progress before it
        // skips those that are not polygons.
        for (const CMXSystemLayer* layer : EachLayerOnce(sources))
            nEntities += layer->m_mxEntityList.GetCount();
        progress.SetRange(0, nEntities);
        progress.SetStep(1);
        std::vector<CMXMBR> boxes;
        // Each crossing becomes a box of zero size at the same index, so a number returned by the
        // grid is directly an index into crossings.
        for (const MXCrossing& crossing : crossings)
            boxes.emplace_back(crossing.point.x, crossing.point.y, crossing.point.x, crossing.point.y);
        const CMXBoxGrid grid(boxes);
        std::vector<int> candidates;
        // The copies go in after the walk, so that a source layer that is also the target
        // does not meet its own copies.
        std::vector<std::unique_ptr<CMXPolygon>> copies;
        for (const CMXSystemLayer* layer : EachLayerOnce(sources))
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                progress.StepIt();
                if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
                    continue;
                const auto& polygon = static_cast<const CMXPolygon&>(*entity);
                // The grid compares rectangles only; HoldsPoint then decides with the real rings,
                // holes included.
                grid.Query(polygon.m_mxMBR, candidates);
                for (int n : candidates)
                    if (HoldsPoint(polygon, crossings[n].point)) {
                        auto copy = std::make_unique<CMXPolygon>(polygon);
                        // Only the layer id is reassigned here; the copy is not given the target's
                        // colour, as the points above are.
                        copy->m_nLayerId = target.m_nLayerId;
                        copies.push_back(std::move(copy));
                        // One copy per polygon is enough, however many crossings it holds.
                        break;
                    }
            }
        for (auto& copy : copies)
            if (dataSet.AddEntity(copy.get()) == MX_RESULT_SUCCESS)
                added.AddTail(copy.release());
    }
    // The progress window is closed before the message box can appear.
    progress.DestroyWindow();
    if (added.GetCount() == 0) {
        MXMessageBox(kNothingMade);
        return 0;
    }
    // The count is taken before the list is handed to the undo manager, so the result does not
    // depend on what happens to the list there. Without an undo manager the entities are still
    // added, just not recorded.
    const int nAdded = added.GetCount();
    if (pUndoManager)
        pUndoManager->AddRecord(MX_UNDO_ADDED, &added, kOperation);
    return nAdded;
}

int MXCountIntersectedPolygons(const std::vector<CMXSystemLayer*>& sources,
                               const std::vector<CMXSystemLayer*>& references)
{
    std::vector<const CMXLine*> lines;
    std::vector<CMXMBR> boxes;
    for (const CMXSystemLayer* layer : EachLayerOnce(references))
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity && entity->GetType() == MX_ENTITY_LINE) {
                // Lines and boxes are filled in step, so a candidate number from the grid picks
                // the matching line.
                lines.push_back(static_cast<const CMXLine*>(entity));
                boxes.push_back(entity->m_mxMBR);
            }
    const CMXBoxGrid grid(boxes);
    std::vector<int> candidates;
    int nCount = 0;
    for (const CMXSystemLayer* layer : EachLayerOnce(sources))
        for (const CMXEntity* entity : layer->m_mxEntityList) {
            if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
                continue;
            // Only the outer ring is looked at, so a line lying wholly within a hole still counts
            // for the polygon.
            const CMXVertexList* outer = static_cast<const CMXPolygon*>(entity)->GetRing(0);
            if (!outer)
                continue;
            grid.Query(entity->m_mxMBR, candidates);
            // The cheap rectangle test runs before the walk over the line's vertices. The break
            // makes a polygon count once: with three lines inside it, nCount still rises by 1.
            for (int n : candidates)
                if (lines[n]->m_mxMBR.GetRelation(entity->m_mxMBR) != MX_MBR_DISJOINT &&
                    MXVertexListInsideRing(&lines[n]->m_mxVertices, outer) == 1) {
                    ++nCount;
                    break;
                }
        }
    return nCount;
}

/*
 * Looks for repeated entities or repeated vertices, and separately deletes polygons that hold no
 * symbol. Check first walks the groups and layers and only collects: FindDuplicates fills
 * m_listDuplicate, while WithoutRepeatedVertices makes cleaned copies. The data set changes after
 * that walk, through ReplaceAll or MarkOrMove, so a cancel during it leaves the data as it was.
 * Replaced originals pass to the undo manager or, when there is none, are destroyed.
 * MXFilterPolygons runs on its own, but uses the same kind of grid search and the same rule of
 * ownership.
 */
#include "Utility/MXDuplicateCheck.h"

#include "GeoProcess/MXBoxGrid.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Utility/MXCheckMarks.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// Used both to place the error layer and to skip that group in Check. The two uses must agree, or
// a later run would compare the entities an earlier run had moved there.
constexpr const char* kErrorGroup = "Error";
constexpr const char* kStatus = "Duplicate를 생성중입니다.";
constexpr const char* kNone = "중복개체가 존재하지 않습니다.";
constexpr const char* kDone = "Duplicate 완료";
constexpr const char* kNoSymbolLayer = "존재하지 않는 System Layer입니다.";
constexpr const char* kNoPolygonLayer = "Target Polygon의 Layer가 존재하지 않습니다.";
// The operation code of the polygon filter's undo step; the duplicate check records its steps
// under kOperation.
constexpr short kDeleteOperation = 54;
// Vertices closer than this in x, y and z are one (MXVertexEqual3D).
constexpr double kSameVertex = 1e-6;

// Tests each axis by itself and leaves z out. Points 0.0009 apart in both x and y are the same
// place, although their distance is about 0.0013; a difference of exactly the tolerance is not.
bool Near(const CMXVertex& a, const CMXVertex& b)
{
    return std::fabs(a.x - b.x) < CMXDuplicateCheck::kTolerance && std::fabs(a.y - b.y) < CMXDuplicateCheck::kTolerance;
}

// Vertex by vertex in the same order, or against the other list reversed.
bool SameVertices(const CMXVertexList& a, const CMXVertexList& b)
{
    const int n = a.m_nCount;
    // The counts must match before the loops below, which index both arrays up to n.
    if (n != b.m_nCount)
        return false;
    bool bForward = true;
    for (int i = 0; i < n && bForward; ++i)
        bForward = Near(a.m_arrVertex[i], b.m_arrVertex[i]);
    if (bForward)
        return true;
    // Pairs vertex i with n - 1 - i: for three vertices 0 with 2, 1 with 1 and 2 with 0. The start
    // is not shifted, so a ring a, b, c, a does not match the same ring stored as b, c, a, b.
    for (int i = 0; i < n; ++i)
        if (!Near(a.m_arrVertex[i], b.m_arrVertex[n - 1 - i]))
            return false;
    return true;
}

// Lines and polygons repeat one another only in the same style, unless the layer draws
// them all in its group's style; an entity drawn by layer counts with the layer's values.
bool StylesAgree(const CMXSystemLayer& layer, const CMXEntity& a, const CMXEntity& b)
{
    if (layer.IsByLayer())
        return true;
    const bool bA = a.IsByLayer(), bB = b.IsByLayer();
    if (bA && bB)
        return true;
    // Each value is taken from the layer for an entity drawn by layer and from the entity itself
    // otherwise. A by-layer line on a red layer thus agrees with a line that carries red itself,
    // provided that type and width match too.
    auto color = [&layer](const CMXEntity& e) { return e.IsByLayer() ? layer.m_crLineColor : e.m_crLineColor; };
    auto type = [&layer](const CMXEntity& e) { return e.IsByLayer() ? layer.m_nLineType : e.m_nLineType; };
    auto width = [&layer](const CMXEntity& e) { return e.IsByLayer() ? layer.m_nLineWidth : e.m_nLineWidth; };
    return color(a) == color(b) && type(a) == type(b) && width(a) == width(b);
}

// Circles, ellipses and arcs are passed over in both modes. IsDuplicate would answer false for
// them as well; testing here saves the grid query.
bool TakesPart(const CMXEntity& entity)
{
    const int nType = entity.GetType();
    return nType != MX_ENTITY_CIRCLE && nType != MX_ENTITY_ELLIPSE && nType != MX_ENTITY_ARC;
}

// The rectangle that decides which entities may repeat this one: its place, or the
// rectangle of the vertices that are compared. Computed from the geometry, not taken from
// the stored rectangle, which an edit may have left behind.
CMXMBR KeyBox(const CMXEntity& entity)
{
    CMXMBR box;
    // An entity with a place point gets a box of that single point, the others the box of their
    // outline. With neither, the box stays as constructed.
    if (const CMXVertex* place = MXEntityPlacePoint(entity)) {
        box.ExtendXY(place->x, place->y);
    } else if (const CMXVertexList* outline = MXEntityOutline(entity)) {
        for (int i = 0; i < outline->m_nCount; ++i)
            box.ExtendXY(outline->m_arrVertex[i].x, outline->m_arrVertex[i].y);
    }
    return box;
}

// Widens the box by d on each side. The negated test returns a box whose minimum exceeds its
// maximum unchanged, and also one with a NaN coordinate, since comparisons with NaN are false.
CMXMBR Grown(CMXMBR box, double d)
{
    if (!(box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y))
        return box;
    box.m_vtMin.x -= d;
    box.m_vtMin.y -= d;
    box.m_vtMax.x += d;
    box.m_vtMax.y += d;
    return box;
}

// Takes the repeated vertices out of the list: how many went.
int DropRepeatedVertices(CMXVertexList& vertices)
{
    int nRemoved = 0;
    int j = 0;
    while (j < vertices.m_nCount - 1) {
        const CMXVertex& a = vertices.m_arrVertex[j];
        const CMXVertex& b = vertices.m_arrVertex[j + 1];
        if (std::fabs(a.x - b.x) < kSameVertex && std::fabs(a.y - b.y) < kSameVertex &&
            std::fabs(a.z - b.z) < kSameVertex) {
            // j stays where it is after a removal, so the kept vertex is compared with the one
            // that moved up. For x values 0, 0, 0, 5 two vertices go and 0, 5 remain. Comparing
            // with j + 1 only also means that a ring's last vertex is not tested against its
            // first, so a closing vertex survives.
            vertices.RemoveAt(j + 1);
            ++nRemoved;
        } else {
            ++j;
        }
    }
    return nRemoved;
}

// A copy of the line or polygon without its repeated vertices, with the original's id;
// null when it has none (or is of another type).
std::unique_ptr<CMXEntity> WithoutRepeatedVertices(const CMXEntity& entity, int& nRemoved)
{
    nRemoved = 0;
    std::unique_ptr<CMXEntity> copy;
    if (entity.GetType() == MX_ENTITY_LINE) {
        auto line = std::make_unique<CMXLine>(static_cast<const CMXLine&>(entity));
        nRemoved = DropRepeatedVertices(line->m_mxVertices);
        copy = std::move(line);
    } else if (entity.GetType() == MX_ENTITY_POLYGON) {
        auto polygon = std::make_unique<CMXPolygon>(static_cast<const CMXPolygon&>(entity));
        // The inner rings are thinned as well, and nRemoved is the sum over the rings.
        for (auto& ring : polygon->m_ringList)
            nRemoved += DropRepeatedVertices(*ring);
        copy = std::move(polygon);
    }
    // This return also covers the other entity types: their count is 0 and copy is still null, so
    // the lines below may use copy without a test.
    if (nRemoved == 0)
        return nullptr;
    // The version takes the original's place under the same id, and its rectangle is computed
    // again because the vertices have changed.
    copy->m_nId = entity.m_nId;
    copy->UpdateMBR();
    return copy;
}

// Puts each new version in with its original's id, then takes the originals out: the
// step the history keeps. A version the data set refuses leaves its original in place.
void ReplaceAll(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager,
                std::vector<std::pair<CMXEntity*, std::unique_ptr<CMXEntity>>>& changes, short nOperation)
{
    CMXCursorList before, after;
    std::vector<CMXEntity*> leaving;
    for (auto& [original, version] : changes) {
        // The version is passed by get() and released only after it has been accepted. A refused
        // one stays owned by changes and is freed with it.
        if (dataSet.InsertEntity(version.get()) != MX_RESULT_SUCCESS)
            continue;
        after.AddTail(version.release());
        // before and after grow together, so the entries at the same position are the old and the
        // new version of one entity.
        before.AddTail(original);
        leaving.push_back(original);
    }
    if (leaving.empty())
        return;
    // Only originals whose version went in are taken out. With an undo manager they must not be
    // destroyed here, because its record refers to them; without one nothing else would free them.
    MXRemoveEntities(dataSet, leaving);
    if (pUndoManager)
        pUndoManager->AddModifyRecord(&before, &after, nOperation);
    else
        for (CMXEntity* original : leaving)
            MXDestroyEntity(original);
}

void Say(const std::string& text, int nKind)
{
    MXFrameServices().AddCommandMessage(text, nKind);
}

} // namespace

bool CMXDuplicateCheck::IsDuplicate(const CMXSystemLayer& layer, const CMXEntity& first, const CMXEntity& later)
{
    // Equal types are what make the casts of both entities below valid.
    if (first.GetType() != later.GetType())
        return false;
    switch (first.GetType()) {
    case MX_ENTITY_POINT:
        return Near(static_cast<const CMXPoint&>(first).m_vtPoint, static_cast<const CMXPoint&>(later).m_vtPoint);
    case MX_ENTITY_LINE:
        return StylesAgree(layer, first, later) && SameVertices(static_cast<const CMXLine&>(first).m_mxVertices,
                                                                static_cast<const CMXLine&>(later).m_mxVertices);
    case MX_ENTITY_POLYGON: {
        // Only ring 0 is compared, so polygons that differ just in their inner rings count as
        // repeats. Two polygons without an outer ring repeat one another when their styles agree;
        // one with and one without do not.
        const CMXVertexList* a = static_cast<const CMXPolygon&>(first).GetRing(0);
        const CMXVertexList* b = static_cast<const CMXPolygon&>(later).GetRing(0);
        if (!a || !b)
            return !a && !b && StylesAgree(layer, first, later);
        return StylesAgree(layer, first, later) && SameVertices(*a, *b);
    }
    case MX_ENTITY_SYMBOL: {
        const auto& a = static_cast<const CMXSymbolEntity&>(first);
        const auto& b = static_cast<const CMXSymbolEntity&>(later);
        return Near(a.m_vtInsertion, b.m_vtInsertion) && a.m_nSymbolId == b.m_nSymbolId;
    }
    case MX_ENTITY_TEXT: {
        const auto& a = static_cast<const CMXText&>(first);
        const auto& b = static_cast<const CMXText&>(later);
        return Near(a.m_vtInsertion, b.m_vtInsertion) && a.m_nTextStyleId == b.m_nTextStyleId &&
               a.m_pszText == b.m_pszText;
    }
    default:
        return false;
    }
}

// point is written only when the result is true; an outline that is missing or has no vertices
// gives false.
bool CMXDuplicateCheck::GetReferencePoint(const CMXEntity& entity, CMXVertex& point)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT:
        point = *MXEntityPlacePoint(entity);
        return true;
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON: {
        const CMXVertexList* outline = MXEntityOutline(entity);
        if (!outline || outline->m_nCount == 0)
            return false;
        point = outline->m_arrVertex[0];
        return true;
    }
    default:
        return false;
    }
}

bool CMXDuplicateCheck::FindDuplicates(CMXSystemLayer& layer, IMXOperationProgress& progress)
{
    // The entities are copied into a vector because the grid answers with positions. A null entity
    // still gets a box, which keeps boxes, listed and entities in step.
    const std::vector<CMXEntity*> entities(layer.m_mxEntityList.begin(), layer.m_mxEntityList.end());
    std::vector<CMXMBR> boxes;
    boxes.reserve(entities.size());
    for (const CMXEntity* entity : entities)
        boxes.push_back(entity ? KeyBox(*entity) : CMXMBR());
    const CMXBoxGrid grid(boxes);
    std::vector<bool> listed(entities.size(), false);
    std::vector<int> candidates;
    // Beyond the tolerance and the grid's own slack nothing can repeat an entity.
    const double dReach = kTolerance + CMXBoxGrid::kSlack;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (progress.CheckCancelButton())
            return false;
        const CMXEntity* entity = entities[i];
        // An entity already listed is not used as a reference. With points at x = 0, 0.0008 and
        // 0.0016, the second repeats the first; the third is too far from the first and is not
        // compared with the second, so it stays.
        if (entity && TakesPart(*entity) && !listed[i]) {
            grid.Query(Grown(boxes[i], dReach), candidates);
            for (int nCandidate : candidates) {
                const auto j = static_cast<std::size_t>(nCandidate);
                // Only later entities can be listed, which keeps the first of a set in place and
                // stops an entity from matching itself. The listed test prevents a second entry
                // for the same entity.
                if (j <= i || listed[j] || !entities[j])
                    continue;
                if (IsDuplicate(layer, *entity, *entities[j])) {
                    // The grid only narrows the choice by rectangle; IsDuplicate decides. On a
                    // cancel the entries made so far remain in the list, and Check clears them.
                    listed[j] = true;
                    m_listDuplicate.AddTail(entities[j]);
                }
            }
        }
        progress.StepIt();
    }
    return true;
}

void CMXDuplicateCheck::MarkOrMove(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager)
{
    // The call gets m_bLayerMade to report through. Without a layer neither circles nor moves are
    // made.
    CMXSystemLayer* errorLayer = MXCheckErrorLayer(dataSet, kErrorGroup, m_strErrorLayer, m_bLayerMade);
    if (!errorLayer)
        return;
    if (m_bMarkToCircle) {
        // In this mode the duplicates stay where they are and only the new circles are recorded,
        // as added entities. A duplicate without a reference point gets no circle.
        std::vector<CMXVertex> centres;
        for (const CMXEntity* duplicate : m_listDuplicate) {
            CMXVertex point;
            if (GetReferencePoint(*duplicate, point))
                centres.push_back(point);
        }
        MXCheckMarkStyle style = MXCurrentDrawingMarkStyle(dataSet);
        style.dRadius = kCircleRadius;
        CMXCursorList circles;
        MXAddCheckCircles(dataSet, *errorLayer, centres, style, circles);
        if (circles.GetCount() > 0 && pUndoManager)
            pUndoManager->AddRecord(MX_UNDO_ADDED, &circles, kOperation);
        return;
    }
    // Each duplicate moves onto the error layer with its id (and UFID).
    std::vector<std::pair<CMXEntity*, std::unique_ptr<CMXEntity>>> moves;
    for (CMXEntity* duplicate : m_listDuplicate) {
        // The move is a replacement: a clone with the same id but the error layer's id goes in,
        // and ReplaceAll takes the original out. The duplicates are not edited in place, so the
        // undo step has both versions.
        std::unique_ptr<CMXEntity> moved = duplicate->Clone();
        moved->m_nId = duplicate->m_nId;
        moved->m_nLayerId = errorLayer->m_nLayerId;
        moves.emplace_back(duplicate, std::move(moved));
    }
    ReplaceAll(dataSet, pUndoManager, moves, kOperation);
}

bool CMXDuplicateCheck::Check(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, IMXOperationProgress& progress)
{
    // The results of an earlier run are cleared first, as FindDuplicates appends to the list and
    // the vertex count is added up.
    m_listDuplicate.RemoveAll();
    m_nRemovedVertexCount = 0;
    m_bLayerMade = false;
    MXBeginProgress(progress, kStatus, 0, dataSet.GetEntityCount());
    // The copies wait here until the loops are done, because inserting or removing entities at
    // once would alter the layer lists being walked. On a cancel they are freed with this vector.
    std::vector<std::pair<CMXEntity*, std::unique_ptr<CMXEntity>>> cleaned;
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        // Only the exact name: the check's own group holds the circles and moved entities.
        if (!group || group->m_pszName == kErrorGroup)
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer)
                continue;
            // The two modes exclude each other: a layer is either searched for duplicates or has
            // its vertices thinned.
            if (!m_bVerticesOnly) {
                if (!FindDuplicates(*layer, progress)) {
                    progress.DestroyWindow();
                    m_listDuplicate.RemoveAll();
                    return false;
                }
                continue;
            }
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (progress.CheckCancelButton()) {
                    progress.DestroyWindow();
                    m_nRemovedVertexCount = 0;
                    return false;
                }
                int nRemoved = 0;
                if (entity && TakesPart(*entity))
                    if (std::unique_ptr<CMXEntity> copy = WithoutRepeatedVertices(*entity, nRemoved)) {
                        cleaned.emplace_back(entity, std::move(copy));
                        m_nRemovedVertexCount += nRemoved;
                    }
                progress.StepIt();
            }
        }
    }
    progress.DestroyWindow();
    if (!cleaned.empty())
        ReplaceAll(dataSet, pUndoManager, cleaned, kOperation);

    if (m_listDuplicate.GetCount() == 0) {
        Say(kNone, MX_COMMAND_INFO);
    } else {
        MarkOrMove(dataSet, pUndoManager);
        Say("중복개체 발생개수 : " + std::to_string(m_listDuplicate.GetCount()), MX_COMMAND_ERROR);
    }
    MXMessageBox(kDone, std::string(), MXPromptIcon::Information);
    Say(std::to_string(m_nRemovedVertexCount) + "개의 중복점을 삭제하였습니다.", MX_COMMAND_INFO);
    return true;
}

// ---- The polygon filter ------------------------------------------------------------------------

std::vector<std::string> MXSplitSymbolLayerNames(const std::string& text)
{
    // Only the bytes a to z are changed, independent of the locale; blanks around a name are kept.
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = upper.find(';'); at != std::string::npos; at = upper.find(';', start)) {
        parts.push_back(upper.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(upper.substr(start));
    std::vector<std::string> names;
    // The first part is kept even when empty, so the result has at least one name and the filter
    // always has something to look up. "tree;;pole;" splits into TREE, an empty part, POLE and an
    // empty part, and yields TREE and POLE.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (i == 0 || !parts[i].empty())
            names.push_back(parts[i]);
    return names;
}

int MXFilterPolygons(CMXVectorEngine& dataSet, CMXUndoManager* pUndoManager, const std::string& symbolLayerNames,
                     const std::string& polygonLayerName)
{
    // All layer names are resolved before anything is removed, so a return of -1 leaves the data
    // set untouched.
    std::vector<const CMXSystemLayer*> symbolLayers;
    for (const std::string& name : MXSplitSymbolLayerNames(symbolLayerNames)) {
        const CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name.c_str());
        if (!layer) {
            MXMessageBox(kNoSymbolLayer);
            return -1;
        }
        symbolLayers.push_back(layer);
    }
    const CMXSystemLayer* polygonLayer = dataSet.FindSystemLayerByName(polygonLayerName.c_str());
    if (!polygonLayer) {
        MXMessageBox(kNoPolygonLayer);
        return -1;
    }
    // symbols and boxes are filled in step: a number from the grid is a position in both.
    std::vector<const CMXSymbolEntity*> symbols;
    std::vector<CMXMBR> boxes;
    for (const CMXSystemLayer* layer : symbolLayers)
        for (const CMXEntity* entity : layer->m_mxEntityList)
            if (entity && entity->GetType() == MX_ENTITY_SYMBOL) {
                symbols.push_back(static_cast<const CMXSymbolEntity*>(entity));
                boxes.push_back(entity->m_mxMBR);
            }
    const CMXBoxGrid grid(boxes);
    std::vector<CMXEntity*> removed;
    std::vector<int> candidates;
    for (CMXEntity* entity : polygonLayer->m_mxEntityList) {
        if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
            continue;
        // Only the outer ring is tested, so a symbol inside a hole still keeps the polygon. A
        // polygon without an outer ring has nothing to hold a symbol and is removed.
        const CMXVertexList* outer = static_cast<CMXPolygon*>(entity)->GetRing(0);
        grid.Query(entity->m_mxMBR, candidates);
        // The grid's candidates are narrowed by their rectangles first, then the symbol's
        // insertion point must lie in the ring. A symbol whose drawing merely overlaps the polygon
        // does not keep it.
        const bool bKept = outer && std::any_of(candidates.begin(), candidates.end(), [&](int n) {
                               return symbols[n]->m_mxMBR.GetRelation(entity->m_mxMBR) != MX_MBR_DISJOINT &&
                                      MXPointInRingV(outer, symbols[n]->m_vtInsertion) == 1;
                           });
        if (!bKept)
            removed.push_back(entity);
    }
    if (removed.empty())
        return 0;
    // Removal waits until the loop over the layer's own list has ended. The undo record then
    // refers to the removed polygons; without a manager they are destroyed here.
    MXRemoveEntities(dataSet, removed);
    CMXCursorList list;
    for (CMXEntity* entity : removed)
        list.AddTail(entity);
    if (pUndoManager)
        pUndoManager->AddRecord(MX_UNDO_DELETED, &list, kDeleteOperation);
    else
        for (CMXEntity* entity : removed)
            MXDestroyEntity(entity);
    return static_cast<int>(removed.size());
}

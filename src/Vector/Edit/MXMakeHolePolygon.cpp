/*
 * Turns selected polygons that lie inside one another into single polygons with holes. A click
 * copies the selected polygons into a work list; Make then groups them in memory, each group
 * holding an outer polygon, its inner ones and a newly built result. Only after grouping does it
 * change the data set, swapping each group's sources for the result. All swaps of one run share
 * one undo record, and an installed recorder is then called for each new polygon.
 */
#include "Vector/Edit/MXMakeHolePolygon.h"

#include "Vector/Engine/MXLinkedEntities.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXEditedCopy.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

namespace {

// Shared by every instance of the tool; while it is null, Make skips the attribute step.
MXHolePolygonAttributeRecorder g_recorder = nullptr;

constexpr const char* kNothingNested = "포함가능한 폴리곤을 선택하여 주십시요!";

// Null stands for a missing or an empty ring, so callers test one pointer before using vertices.
const CMXVertexList* OuterRing(const CMXPolygon& polygon)
{
    const CMXVertexList* ring = polygon.GetRing(0);
    return ring && ring->GetCount() > 0 ? ring : nullptr;
}

// A cheap rejection before the vertex tests; a box wholly inside the other also counts as meeting.
bool BoxesMeet(const CMXPolygon& a, const CMXPolygon& b)
{
    return a.m_mxMBR.GetRelation(b.m_mxMBR) != MX_MBR_DISJOINT;
}

// The ring of the candidate can become a hole of the polygon: every vertex strictly inside
// the polygon's outer ring, none inside or on a hole the polygon already has.
bool FitsAsHole(const CMXVertexList& candidate, const CMXPolygon& polygon)
{
    const CMXVertexList* outer = OuterRing(polygon);
    if (!outer || !MXVertexListInsideRing(&candidate, outer))
        return false;
    // Ring 0 is the outline, so the holes start at 1.
    for (int i = 1; i < polygon.GetRingCount(); ++i) {
        const CMXVertexList* hole = polygon.GetRing(i);
        if (!hole || hole->GetCount() == 0)
            continue;
        for (int v = 0; v < candidate.GetCount(); ++v)
            if (MXPointInRingV(hole, candidate.m_arrVertex[v]) >= 0)
                return false;
    }
    return true;
}

// The outer polygon's style and rings with the inner one's outline as the last ring; a
// new polygon, so no id and no UFID of its own yet.
std::unique_ptr<CMXPolygon> MakeWithHole(const CMXPolygon& outer, const CMXPolygon& inner)
{
    auto made = std::make_unique<CMXPolygon>();
    made->m_nLayerId = outer.m_nLayerId;
    made->m_byFlags = outer.m_byFlags;
    made->m_crLineColor = outer.m_crLineColor;
    made->m_nLineType = outer.m_nLineType;
    made->m_nLineWidth = outer.m_nLineWidth;
    // The rings are copied, not shared, so the sources stay intact for the undo record.
    for (const auto& ring : outer.m_ringList)
        if (ring)
            made->m_ringList.push_back(std::make_unique<CMXVertexList>(*ring));
    // Only the inner polygon's outline is taken; its own holes do not carry over. The inner
    // polygon must have a non-empty outer ring, which BuildHolePolygons checks when it collects
    // its candidates.
    made->m_ringList.push_back(std::make_unique<CMXVertexList>(*OuterRing(inner)));
    made->UpdateMBR();
    return made;
}

} // namespace

void MXSetHolePolygonAttributeRecorder(MXHolePolygonAttributeRecorder recorder)
{
    g_recorder = recorder;
}

CMXMakeHolePolygon::CMXMakeHolePolygon() = default;

CMXMakeHolePolygon::~CMXMakeHolePolygon() = default;

int CMXMakeHolePolygon::Init(CMXMapFileSet* pMapFileSet, CMXUndoManager* pUndoManager)
{
    m_pMapFileSet = pMapFileSet;
    m_pUndoManager = pUndoManager;
    m_nMode = MX_MODE_HOLE_POLYGON;
    m_pVectorEngine = pMapFileSet ? pMapFileSet->GetActive() : nullptr;
    Reset();
    return 1;
}

short CMXMakeHolePolygon::OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t)
{
    return OnLButtonDown(vtPoint.x, vtPoint.y, &select.m_listSelected);
}

// The click position is ignored. An empty selection keeps the earlier list, while a selection
// without polygons empties it and still returns MX_TOOL_DONE.
short CMXMakeHolePolygon::OnLButtonDown(double, double, CMXCursorList* pSelected)
{
    if (!pSelected || pSelected->GetCount() == 0)
        return MX_TOOL_NONE;
    m_listPolygon.RemoveAll();
    for (CMXEntity* entity : *pSelected)
        if (entity && entity->GetType() == MX_ENTITY_POLYGON)
            m_listPolygon.AddUniqueId(entity);
    return MX_TOOL_DONE;
}

void CMXMakeHolePolygon::Reset()
{
    m_vecGroup.clear();
    m_listPolygon.RemoveAll();
}

// Returns 0 below two usable polygons, otherwise 1 even when nothing nests, so Make also tests for
// an empty group list. The data set is not touched here.
int CMXMakeHolePolygon::BuildHolePolygons()
{
    m_vecGroup.clear();
    std::vector<CMXPolygon*> picked;
    // The cast relies on OnLButtonDown letting only polygons into the list.
    for (CMXEntity* entity : m_listPolygon)
        if (auto* polygon = static_cast<CMXPolygon*>(entity); polygon && OuterRing(*polygon))
            picked.push_back(polygon);
    const std::size_t n = picked.size();
    if (n < 2)
        return 0;
    std::vector<bool> taken(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (taken[i])
            continue;
        CMXPolygon& a = *picked[i];
        // Inside a polygon built already: one more hole of it.
        for (Group& group : m_vecGroup) {
            if (BoxesMeet(a, *group.made) && FitsAsHole(*OuterRing(a), *group.made)) {
                taken[i] = true;
                // The bounding box needs no update, because the new hole's vertices lie inside the
                // outline.
                group.made->m_ringList.push_back(std::make_unique<CMXVertexList>(*OuterRing(a)));
                group.inner.push_back(&a);
                break;
            }
        }
        if (taken[i])
            continue;
        // One partner is enough to open a group; later polygons join it through the loop above.
        // With picks H1, H2, O, where O surrounds both, H1 pairs with O, then H2 becomes the
        // second hole.
        for (std::size_t j = i + 1; j < n; ++j) {
            CMXPolygon& b = *picked[j];
            if (taken[j] || !BoxesMeet(a, b))
                continue;
            CMXPolygon* outer = nullptr;
            CMXPolygon* inner = nullptr;
            if (FitsAsHole(*OuterRing(b), a))
                outer = &a, inner = &b;
            else if (FitsAsHole(*OuterRing(a), b))
                outer = &b, inner = &a;
            else
                continue;
            taken[i] = taken[j] = true;
            m_vecGroup.push_back(Group{outer, {inner}, MakeWithHole(*outer, *inner)});
            break;
        }
    }
    return 1;
}

CMXEntity* CMXMakeHolePolygon::MakeGroup(CMXVectorEngine& dataSet, Group& group, CMXCursorList& before,
                                         CMXCursorList& after)
{
    std::vector<CMXPolygon*> sources{group.pOuter};
    sources.insert(sources.end(), group.inner.begin(), group.inner.end());
    // Every source is checked before anything changes, so a group with an unlinked source leaves
    // the data set as it was.
    for (CMXPolygon* source : sources)
        if (!MXIsLinkedInDataSet(dataSet, *source))
            return nullptr;
    CMXEntity* added = MXAddMadeEntity(dataSet, std::move(group.made));
    if (!added)
        return nullptr;
    for (CMXPolygon* source : sources) {
        // The removed sources are still used by the undo record and the recorder, so they must
        // outlive this call.
        dataSet.RemoveEntity(source);
        before.AddTail(source);
    }
    // A null closes each group in both lists. An outer with two holes gives O, H1, H2, null before
    // and the new polygon, null after.
    before.AddTail(nullptr);
    after.AddTail(added);
    after.AddTail(nullptr);
    return added;
}

int CMXMakeHolePolygon::Make()
{
    // The active data set is read again, since it may have changed after Init.
    m_pVectorEngine = m_pMapFileSet ? m_pMapFileSet->GetActive() : m_pVectorEngine;
    if (!m_pVectorEngine || !BuildHolePolygons() || m_vecGroup.empty()) {
        m_vecGroup.clear();
        MXMessageBox(kNothingNested);
        return 0;
    }
    CMXCursorList before;
    CMXCursorList after;
    std::vector<std::pair<CMXEntity*, CMXEntity*>> made;
    // A group that fails is skipped and the others still go in.
    for (Group& group : m_vecGroup)
        if (CMXEntity* added = MakeGroup(*m_pVectorEngine, group, before, after))
            made.emplace_back(group.pOuter, added);
    m_vecGroup.clear();
    // The list still points at sources just taken out of the data set, so it must not survive the
    // run.
    m_listPolygon.RemoveAll();
    if (made.empty())
        return 0;
    if (m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, MX_MODE_HOLE_POLYGON);
    if (m_pDBEngine && g_recorder)
        for (const auto& [outer, polygon] : made)
            g_recorder(m_pDBEngine, *m_pVectorEngine, *outer, *polygon);
    MXMessageBox("Hole Polygon 생성을 완료하였습니다.", std::string(), MXPromptIcon::Information);
    return 1;
}

bool CMXMakeHolePolygon::DropUnlinked(const CMXLinkedEntities& linked)
{
    if (!linked.KeepLinked(m_listPolygon))
        return false;
    // Groups hold plain pointers to polygons from that list, so they are dropped with it.
    m_vecGroup.clear();
    return true;
}

// The area passes of the flat-data runs: building symbols inside buildings, buildings
// crossed by contours and lines, and the new-address run's blocks, roads and admin texts
// with the symbols and texts that label them. Symbols and texts are placed at their
// insertion point; every search for them goes through a box index in list order.
#include "GeoProcess/MXGeometry.h"
#include "QA/QAEntityGrid.h"
#include "QA/QAErrorCode.h"
#include "QA/QAMain.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"

#include <cmath>

namespace {

// A building line whose ends lie closer than this is closed.
constexpr double kClosedBuilding = 0.005;

// A null ring holds nothing, and only a result of exactly 1 counts as inside.
bool Inside(const CMXVertexList* ring, const CMXVertex& p)
{
    return ring && MXPointInRing(ring, p.x, p.y) == 1;
}

// Where a symbol or text stands; an admin text drawn as a line or polygon stands at the
// centre of its rectangle.
CMXVertex PlaceOf(const CMXEntity& entity)
{
    if (const CMXVertex* place = MXEntityPlacePoint(entity))
        return *place;
    return entity.m_mxMBR.GetCentre();
}

// A rectangle test used before the costlier ring or vertex test; it does not show by itself that
// the other entity lies in the area.
bool HoldsOrOverlaps(const CMXEntity& area, const CMXEntity& other)
{
    const int nRelation = area.m_mxMBR.GetRelation(other.m_mxMBR);
    return nRelation == MX_MBR_CONTAINS || nRelation == MX_MBR_INTERSECT;
}

CMXMBR SegmentBox(const CMXVertex& a, const CMXVertex& b)
{
    CMXMBR box;
    box.SetFromVertices(a, b);
    return box;
}

// Takes the first entity of the grid, in list order, not yet taken, whose rectangle the
// area's holds or overlaps and that stands inside the ring. False when there is none.
bool TakeFirstInside(const CQAEntityGrid& grid, std::vector<bool>& taken, const CMXEntity& area,
                     const CMXVertexList* ring)
{
    // Marking the candidate lets it serve one area only. With two symbols in one building the
    // first is taken and the second stays free for a later area or for the caller's leftover
    // errors. The taken list must have one flag per grid entry, in the same order.
    for (const int i : grid.Near(area.m_mxMBR)) {
        const CMXEntity& candidate = *grid.GetAt(i);
        if (!taken[static_cast<std::size_t>(i)] && HoldsOrOverlaps(area, candidate) &&
            Inside(ring, PlaceOf(candidate))) {
            taken[static_cast<std::size_t>(i)] = true;
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- buildings

int CQAMain::GetQuadrant(const CMXVertex& centre, const CMXVertex& p)
{
    // All comparisons are strict, so a point level with the centre on either axis falls through to
    // 4. With centre (50,40), (20,70) gives 2 but (50,70) gives 4.
    if (p.x > centre.x && p.y > centre.y)
        return 1;
    if (p.x < centre.x && p.y > centre.y)
        return 2;
    if (p.x < centre.x && p.y < centre.y)
        return 3;
    return 4;
}

void CQAMain::CloseBuildingRing(const CMXLine& line, CMXVertexList& ring) const
{
    const CMXVertexList& v = line.m_mxVertices;
    // The line's vertices are appended, so the caller passes an empty ring. Without a full outline
    // of five vertices the ring stays as open as the line.
    ring.Append(v);
    if (v.m_nCount < 1 || m_mxOutline.m_nCount < 5)
        return;
    const CMXVertex centre((m_vtExtentMin.x + m_vtExtentMax.x) / 2.0, (m_vtExtentMin.y + m_vtExtentMax.y) / 2.0, 0.0);
    const CMXVertex& start = v.m_arrVertex[0];
    const CMXVertex& end = v.m_arrVertex[v.m_nCount - 1];
    const auto nearSide = [this](const CMXVertex& p, const CMXVertex& a, const CMXVertex& b) {
        return MXDistancePointToSegment(p.x, p.y, a.x, a.y, b.x, b.y) <= m_dDistTol;
    };
    // The sheet edge cut the building open: close it along the side, or through the
    // corner when both ends lie in the same quarter of the sheet.
    for (int k = 0; k < 4; ++k) {
        const CMXVertex& p = m_mxOutline.m_arrVertex[k];
        const CMXVertex& q = m_mxOutline.m_arrVertex[k + 1];
        // The start vertex selects the side; sides it is not near add nothing.
        if (!nearSide(start, p, q))
            continue;
        // Both ends on one side: returning to the start closes the ring along that side.
        if (nearSide(end, p, q)) {
            ring.AddXYZ(start.x, start.y, 0.0);
            continue;
        }
        const int nQuadrant = GetQuadrant(centre, start);
        if (GetQuadrant(centre, end) != nQuadrant)
            continue;
        // The ends are on different sides around a corner, and the side's endpoint in their
        // quarter is that corner. On a sheet from (0,0) to (100,80), a line from (0,10) to (12,0)
        // meets the left side at its start; both ends are in quarter 3, as is (0,0), so (0,0) and
        // then (0,10) are added.
        const CMXVertex& corner = GetQuadrant(centre, p) == nQuadrant ? p : q;
        ring.AddXYZ(corner.x, corner.y, 0.0);
        ring.AddXYZ(start.x, start.y, 0.0);
    }
}

CMXVertexList CQAMain::BuildingRing(const CMXEntity& building) const
{
    CMXVertexList ring;
    if (building.GetType() == MX_ENTITY_LINE) {
        const auto& line = static_cast<const CMXLine&>(building);
        const CMXVertexList& v = line.m_mxVertices;
        // Ends closer than the closing limit need no extra vertex. An empty line fails the count
        // test and comes back as an empty ring, as does an entity without an outline.
        if (v.m_nCount > 0 && MXDistance2D(v.m_arrVertex[0].x, v.m_arrVertex[0].y, v.m_arrVertex[v.m_nCount - 1].x,
                                           v.m_arrVertex[v.m_nCount - 1].y) < kClosedBuilding)
            ring = v;
        else
            CloseBuildingRing(line, ring);
    } else if (const CMXVertexList* outer = MXEntityOutline(building)) {
        ring = *outer;
    }
    return ring;
}

// Asks only whether a symbol stands in some building. Several symbols may share one building and a
// building without a symbol is no error, unlike the one-to-one matching in CheckBlockContents.
void CQAMain::CheckBuildingSymbols(const std::vector<CMXEntity*>& buildings, const std::vector<CMXEntity*>& symbols)
{
    const CQAEntityGrid symbolGrid(symbols);
    std::vector<bool> inside(symbols.size(), false);
    for (const CMXEntity* building : buildings) {
        // Leaving here also skips the error loop below; otherwise symbols whose buildings were not
        // yet visited would be reported as outside.
        if (!StepProgress())
            return;
        const CMXVertexList ring = BuildingRing(*building);
        // The box is built from the ring, not taken from the entity, because a sheet corner added
        // by the closing can lie beyond the entity's own rectangle.
        CMXMBR box;
        for (int i = 0; i < ring.m_nCount; ++i)
            box.Extend(ring.m_arrVertex[i]);
        for (const int i : symbolGrid.Near(box))
            if (!inside[static_cast<std::size_t>(i)] && Inside(&ring, PlaceOf(*symbols[static_cast<std::size_t>(i)])))
                inside[static_cast<std::size_t>(i)] = true;
    }
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (!inside[i])
            AddError(QA_ERR_B_SYMBOL_OUTSIDE, symbols[i], 0);
    SetCaption("Q/A");
}

void CQAMain::CheckBuildRange(const std::vector<CMXEntity*>& buildings, const std::vector<CMXEntity*>& outlines,
                              const std::vector<CMXLine*>& contours, const std::vector<CMXLine*>& lines)
{
    // One grid for each line list is built up front and searched for every area, so only lines
    // near an area reach the segment tests.
    const CQAEntityGrid contourGrid(contours);
    const CQAEntityGrid lineGrid(lines);
    SetCaption("Q/A - Build Range Clean");
    for (const std::vector<CMXEntity*>* areas : {&buildings, &outlines}) {
        Progress().SetRange(0, static_cast<int>(areas->size()));
        Progress().SetStep(1);
        for (const CMXEntity* area : *areas) {
            if (!StepProgress())
                return;
            for (const CQAEntityGrid* grid : {&contourGrid, &lineGrid})
                for (const int i : grid->Near(area->m_mxMBR)) {
                    // The cast holds because both grids were built from lists of CMXLine.
                    const auto* line = static_cast<const CMXLine*>(grid->GetAt(i));
                    if (area->m_mxMBR.GetRelation(line->m_mxMBR) != MX_MBR_DISJOINT)
                        CheckBuildRangePair(*area, *line);
                }
        }
    }
}

// Tests each side of the building against each segment of the line and reports each crossing at
// its own point. A line from (-5,5) to (15,5) through a square from (0,0) to (10,10) gives two
// errors, at (0,5) and (10,5).
void CQAMain::CheckBuildRangePair(const CMXEntity& building, const CMXLine& line)
{
    const CMXVertexList* ring = MXEntityOutline(building);
    const CMXVertexList& other = line.m_mxVertices;
    if (!ring)
        return;
    // Sides run between stored vertices only; the closing along the sheet outline that
    // BuildingRing makes is not applied here.
    for (int i = 0; i + 1 < ring->m_nCount; ++i) {
        const CMXVertex& s = ring->m_arrVertex[i];
        const CMXVertex& t = ring->m_arrVertex[i + 1];
        const CMXMBR segment = SegmentBox(s, t);
        // Every building side the line's box reaches is tested, also one lying wholly
        // inside that box (a long line's box holds most buildings near it).
        if (segment.GetRelation(line.m_mxMBR) == MX_MBR_DISJOINT)
            continue;
        for (int j = 0; j + 1 < other.m_nCount; ++j) {
            const CMXVertex& u = other.m_arrVertex[j];
            const CMXVertex& w = other.m_arrVertex[j + 1];
            // A line through a building corner that is its own vertex touches, not crosses.
            if (u == s || u == t || MXVertexEqual2D(u, s) || MXVertexEqual2D(w, s) || MXVertexEqual2D(u, t) ||
                MXVertexEqual2D(w, t))
                continue;
            // The tests run from cheap to exact. The second one fills the crossing point, which is
            // used only when the orientation test also confirms a crossing. The error is put on
            // the line, not on the building.
            CMXVertex crossing = s;
            if (segment.GetRelation(SegmentBox(u, w)) != MX_MBR_DISJOINT &&
                MXSegmentIntersectionPointV(&crossing, s, t, u, w) == 1 && MXSegmentsCrossByOrientation(s, t, u, w))
                AddErrorAt(QA_ERR_BUILD_RANGE_INTERSECTED, &line, crossing);
        }
    }
}

// ---------------------------------------------------------------- the new-address run

void CQAMain::CheckBlockContents(const std::vector<CMXEntity*>& blocks, const std::vector<CMXEntity*>& buildings,
                                 const std::vector<CMXEntity*>& symbols, const std::vector<CMXEntity*>& texts)
{
    // Buildings inside a block leave the list: the block carries their symbol and text.
    const CQAEntityGrid buildingGrid(buildings);
    // One flag per building, set when any block holds it; overlapping blocks can set it twice
    // without harm.
    std::vector<bool> inBlock(buildings.size(), false);
    for (const CMXEntity* block : blocks) {
        if (!PollCancel())
            return;
        const CMXVertexList* ring = MXEntityOutline(*block);
        for (const int i : buildingGrid.Near(block->m_mxMBR)) {
            const CMXEntity& building = *buildingGrid.GetAt(i);
            const int nRelation = block->m_mxMBR.GetRelation(building.m_mxMBR);
            // A building whose rectangle lies within the block's counts without a ring test. If
            // the rectangles only overlap, its first and middle vertices must both be inside the
            // ring: for a closed rectangle of five vertices these are 0 and 2, two opposite
            // corners.
            bool bInside = nRelation == MX_MBR_CONTAINS;
            if (!bInside && nRelation == MX_MBR_INTERSECT) {
                const CMXVertexList* own = MXEntityOutline(building);
                bInside = own && own->m_nCount > 0 && Inside(ring, own->m_arrVertex[0]) &&
                          Inside(ring, own->m_arrVertex[own->m_nCount / 2]);
            }
            if (bInside)
                inBlock[static_cast<std::size_t>(i)] = true;
        }
    }
    std::vector<CMXEntity*> areas;
    for (std::size_t i = 0; i < buildings.size(); ++i)
        if (!inBlock[i])
            areas.push_back(buildings[i]);
    // Blocks go last, so free-standing buildings take their symbols and texts first and a block
    // chooses from what is left.
    areas.insert(areas.end(), blocks.begin(), blocks.end());

    const CQAEntityGrid symbolGrid(symbols);
    const CQAEntityGrid textGrid(texts);
    std::vector<bool> symbolTaken(symbols.size(), false);
    std::vector<bool> textTaken(texts.size(), false);
    for (const CMXEntity* area : areas) {
        // A cancel returns before the leftover loops, which would otherwise report symbols and
        // texts that no area has yet had the chance to take.
        if (!PollCancel())
            return;
        const CMXVertexList* ring = MXEntityOutline(*area);
        // The same code marks an area without a symbol and a symbol without an area; the entity
        // shows which is meant. A building with two symbols and no text gives a text error on the
        // building and, if no other area takes it, a symbol error on the second symbol.
        if (!TakeFirstInside(symbolGrid, symbolTaken, *area, ring))
            AddError(QA_ERR_B_SYMBOL_OUTSIDE, area, 0);
        if (!TakeFirstInside(textGrid, textTaken, *area, ring))
            AddError(QA_ERR_B_TEXT_OUTSIDE, area, 0);
    }
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (!symbolTaken[i])
            AddError(QA_ERR_B_SYMBOL_OUTSIDE, symbols[i], 0);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!textTaken[i])
            AddError(QA_ERR_B_TEXT_OUTSIDE, texts[i], 0);
}

bool CQAMain::IsVertexOfList(const CMXVertexList& list, double x, double y)
{
    // A list of fewer than two vertices matches nothing, even at its own point. Otherwise x and y
    // must each agree within 1e-6.
    if (list.m_nCount < 2)
        return false;
    for (int i = 0; i < list.m_nCount; ++i)
        if (MXNearlyEqual(list.m_arrVertex[i].x, x, 1e-6) && MXNearlyEqual(list.m_arrVertex[i].y, y, 1e-6))
            return true;
    return false;
}

// Pairs each road line with one text standing on one of its vertices. For a road from (0,0) to
// (50,0), a text at (50,0) matches, but one at (25,0) does not unless the road has a vertex there.
void CQAMain::CheckRoadProperties(const std::vector<CMXEntity*>& roads, const std::vector<CMXEntity*>& texts)
{
    const CQAEntityGrid textGrid(texts);
    std::vector<bool> taken(texts.size(), false);
    for (const CMXEntity* road : roads) {
        if (!PollCancel())
            return;
        // Other entity types are passed over without an error, and they take no text.
        if (road->GetType() != MX_ENTITY_LINE)
            continue;
        const CMXVertexList& vertices = static_cast<const CMXLine*>(road)->m_mxVertices;
        bool bFound = false;
        for (const int i : textGrid.Near(road->m_mxMBR)) {
            const CMXEntity& text = *textGrid.GetAt(i);
            const CMXVertex place = PlaceOf(text);
            if (!taken[static_cast<std::size_t>(i)] && HoldsOrOverlaps(*road, text) &&
                IsVertexOfList(vertices, place.x, place.y)) {
                taken[static_cast<std::size_t>(i)] = true;
                bFound = true;
                break;
            }
        }
        if (!bFound)
            AddError(QA_ERR_NONE_ROAD_PROPERTY, road, 0);
    }
    // Texts that no road took are reported under a different code from roads without a text.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!taken[i])
            AddError(QA_ERR_ROAD_BREAK, texts[i], 0);
}

void CQAMain::CheckAdminTexts(const std::vector<CMXEntity*>& boundaries, const std::vector<CMXEntity*>& texts)
{
    const CQAEntityGrid textGrid(texts);
    std::vector<bool> taken(texts.size(), false);
    for (const CMXEntity* boundary : boundaries) {
        if (!PollCancel())
            return;
        // The result is not used: a boundary without a text is no error. It takes one text at
        // most, so a second text inside it is reported below unless another boundary takes it.
        TakeFirstInside(textGrid, taken, *boundary, MXEntityOutline(*boundary));
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!taken[i])
            AddError(QA_ERR_B_ADMIN_TEXT_OUTSIDE, texts[i], 0);
}

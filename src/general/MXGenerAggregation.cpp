/*
 * Joins selected buildings into one polygon when they fill enough of their common convex hull. The
 * run collects the corners and summed areas of all usable rings, turns the corners into the hull
 * ring in place and compares the two areas. Only then is the drawing layer looked up and the
 * polygon made from that same ring, so a refused ratio leaves the data set untouched.
 */
#include "general/MXGenerAggregation.h"

#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerDialogs.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// The ring must repeat its first point at the end, as no closing edge is added here. The square
// (0,0) (2,0) (2,2) (0,2) (0,0) sums to 8 and gives 4, whichever way round it runs.
double ShoelaceArea(const std::vector<CMXVertex>& ring)
{
    double dSum = 0.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        dSum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return std::fabs(dSum) / 2.0;
}

// The ring of a building: a line closed in x and y within 1e-6, or a polygon's outer ring.
const CMXVertexList* BuildingRing(const CMXEntity& entity)
{
    if (entity.GetType() == MX_ENTITY_POLYGON)
        return static_cast<const CMXPolygon&>(entity).GetRing(0);
    if (entity.GetType() != MX_ENTITY_LINE)
        return nullptr;
    const CMXVertexList& vertices = static_cast<const CMXLine&>(entity).m_mxVertices;
    const int n = vertices.GetCount();
    if (n < 2 || !MXVertexEqual2D(vertices.m_arrVertex[0], vertices.m_arrVertex[n - 1]))
        return nullptr;
    return &vertices;
}

// The left turn from one direction to the next, in [0, 2pi): from 3pi/2 to pi/2 the difference is
// -pi, so the turn is pi.
double TurnFrom(double dAngle, double dPrevious)
{
    double dTurn = dAngle - dPrevious;
    if (dTurn < 0.0)
        dTurn += kTwoPi;
    return dTurn;
}

} // namespace

double CMXGenerAggregation::DirectionAngle(double dx, double dy)
{
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double dAngle = std::atan2(dy, dx);
    if (dAngle < 0.0)
        dAngle += kTwoPi;
    // A tiny negative angle plus 2pi can round to 2pi itself; it must count as 0, or the
    // straightest direction would rank as the widest turn.
    return dAngle >= kTwoPi ? 0.0 : dAngle;
}

// Hull points gather at the front of p by swapping: p[0] is the lowest point, p[1] the one at the
// smallest angle from it, and each next one needs the least left turn from the last edge.
double CMXGenerAggregation::ComputeConvexHull(std::vector<CMXVertex>& p)
{
    const std::size_t n = p.size();
    if (n == 0)
        return 0.0;
    auto angleTo = [&p](std::size_t from, std::size_t to) {
        return DirectionAngle(p[to].x - p[from].x, p[to].y - p[from].y);
    };
    std::size_t nLowest = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (p[i].y < p[nLowest].y)
            nLowest = i;
    std::swap(p[0], p[nLowest]);
    std::size_t k = 1;
    if (n > 1) {
        std::size_t nBest = 1;
        for (std::size_t i = 2; i < n; ++i)
            if (angleTo(0, i) < angleTo(0, nBest))
                nBest = i;
        std::swap(p[1], p[nBest]);
        k = 2;
        for (std::size_t s = 2; s < n; ++s) {
            const double dPrevious = angleTo(s - 2, s - 1);
            std::size_t nBestTurn = s;
            double dBestTurn = TurnFrom(angleTo(s - 1, s), dPrevious);
            for (std::size_t h = s + 1; h < n; ++h) {
                const double dTurn = TurnFrom(angleTo(s - 1, h), dPrevious);
                if (dTurn < dBestTurn) {
                    dBestTurn = dTurn;
                    nBestTurn = h;
                }
            }
            // Going back to the start competes with the points left over. For (0,0) (2,0) (2,2)
            // (0,2) and (1,1), the turn at (0,2) is pi/2 to the start but 3pi/4 to (1,1), so the
            // hull closes with four corners.
            const double dClose = TurnFrom(angleTo(s - 1, 0), dPrevious);
            if (dBestTurn > dClose)
                break;
            std::swap(p[s], p[nBestTurn]);
            k = s + 1;
        }
    }
    std::vector<CMXVertex> ring;
    ring.reserve(k + 1);
    for (std::size_t i = 0; i < k; ++i)
        ring.emplace_back(p[i].x, p[i].y, 0.0);
    ring.push_back(ring.front());
    p = std::move(ring);
    return ShoelaceArea(p);
}

short CMXGenerAggregation::Run(CMXSelect* pSelect)
{
    if (!pSelect || pSelect->m_nSelectState != MX_SELECT_DONE)
        return MX_TOOL_CHANGED;
    if (pSelect->m_listSelected.GetCount() == 0)
        return MX_TOOL_NONE;
    MXAggregationParams params;
    if (!Dialogs().AskAggregation(params))
        return MX_TOOL_CHANGED;
    if (params.strDrawingLayer.empty()) {
        MXMessageBox("레이어를 입력하지 않았습니다.");
        return MX_TOOL_CHANGED;
    }
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return MX_TOOL_CHANGED;

    std::vector<CMXVertex> points;
    double dAreaSum = 0.0;
    std::vector<CMXEntity*> sources;
    for (CMXEntity* entity : pSelect->m_listSelected) {
        const CMXVertexList* ring = entity ? BuildingRing(*entity) : nullptr;
        if (!ring)
            continue;
        std::vector<CMXVertex> vertices(ring->m_arrVertex, ring->m_arrVertex + ring->GetCount());
        dAreaSum += ShoelaceArea(vertices);
        // The closing vertex is left out, since a repeated corner would give the hull search a
        // zero vector, which has no direction.
        points.insert(points.end(), vertices.begin(), vertices.end() - 1);
        sources.push_back(entity);
    }
    if (points.size() < 2) {
        MXMessageBox("선택된 건물 개체가 없습니다.");
        return MX_TOOL_NONE;
    }
    const double dHullArea = ComputeConvexHull(points);
    // Buildings whose corners all lie on one line have no hull to cover.
    if (dHullArea <= 0.0) {
        MXMessageBox("선택된 건물들이 한 직선 위에 있어 영역을 만들 수 없습니다.");
        return MX_TOOL_NONE;
    }
    // Two buildings of 100 each in a hull of 400 give 50, so a ratio of 60 makes nothing.
    // Overlapping buildings count in full, so the value may pass 100.
    if (dAreaSum / dHullArea * 100.0 < params.dRatio)
        return MX_TOOL_NONE;
    CMXSystemLayer* layer = dataSet->FindSystemLayerByName(params.strDrawingLayer.c_str());
    if (!layer) {
        MXMessageBox("해당 레이어가 존재하지 않습니다.");
        return MX_TOOL_NONE;
    }

    auto polygon = std::make_unique<CMXPolygon>();
    auto ring = std::make_unique<CMXVertexList>();
    ring->AllocVertices(static_cast<int>(points.size()));
    for (const CMXVertex& point : points)
        ring->AddVertex(point);
    polygon->m_ringList.push_back(std::move(ring));
    polygon->m_nLayerId = layer->m_nLayerId;
    polygon->m_crLineColor = layer->m_crLineColor;
    polygon->m_nLineType = layer->m_nLineType;
    polygon->m_nLineWidth = layer->m_nLineWidth;
    polygon->SetByLayer(true);
    static_cast<CMXEntity&>(*polygon).UpdateMBR();

    CMXGenerChange change(*dataSet);
    // The polygon goes in first: when it is refused, the run ends before any building is removed.
    if (!change.Add(std::move(polygon)))
        return MX_TOOL_NONE;
    if (params.bDeleteSource)
        for (CMXEntity* source : sources)
            change.Remove(source);
    change.Record(m_pUndoManager, MX_MODE_AGGREGATION);
    return MX_TOOL_CHANGED;
}

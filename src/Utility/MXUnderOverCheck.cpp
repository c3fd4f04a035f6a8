#include "Utility/MXUnderOverCheck.h"

#include "GeoProcess/MXBoxGrid.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/MXOperationProgress.h"
#include "Utility/MXCheckErrorMarks.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Edit/MXPickSupport.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cctype>
#include <limits>

namespace {

bool IsLine(const CMXEntity* entity)
{
    return entity && entity->GetType() == MX_ENTITY_LINE;
}

// The user layer under which the Q/A runs draw their error marks (closed lines): the marks
// are no map lines that an end may reach.
constexpr char kQAErrorGroup[] = "qa_error";

bool HoldsQAErrorMarks(const CMXSystemLayer& layer)
{
    if (!layer.m_pUserLayer)
        return false;
    const std::string& name = layer.m_pUserLayer->m_pszName;
    if (name.size() != sizeof(kQAErrorGroup) - 1)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kQAErrorGroup[i])
            return false;
    return true;
}

// The segment of the line nearest to the point and its distance: the true distance to
// the segment, so that an end beside a horizontal or vertical segment is measured to
// that segment rather than to its far ends. The first segment wins ties.
int NearestSegment(const CMXVertexList& vertices, const CMXVertex& point, double& dDistance)
{
    int nNearest = -1;
    dDistance = std::numeric_limits<double>::max();
    for (int i = 0; i + 1 < vertices.m_nCount; ++i) {
        const CMXVertex& a = vertices.m_arrVertex[i];
        const CMXVertex& b = vertices.m_arrVertex[i + 1];
        const double d = MXDistancePointToSegment(point.x, point.y, a.x, a.y, b.x, b.y);
        if (d < dDistance) {
            dDistance = d;
            nNearest = i;
        }
    }
    return nNearest;
}

// The end segment reaches the other segment: the line runs past (or onto) it. The box
// test answers nothing when the two segments' x or y extents happen to coincide; the
// orientation test decides those.
bool EndSegmentCrosses(const CMXVertex& p, const CMXVertex& q, const CMXVertex& s0, const CMXVertex& s1)
{
    const short r = MXSegmentsIntersectV(p, q, s0, s1);
    if (r == 0)
        return MXSegmentsCrossCCW(p, q, s0, s1);
    return r == 1;
}

} // namespace

void CMXUnderOverCheck::TakeLayers(const std::vector<CMXSystemLayer*>& layers)
{
    m_listCandidate.RemoveAll();
    for (CMXSystemLayer* layer : layers) {
        if (!layer)
            break;
        if (layer->m_bOn == 0)
            layer->m_bOn = 1;
        for (CMXEntity* entity : layer->m_mxEntityList)
            if (IsLine(entity))
                m_listCandidate.AddTail(entity);
    }
}

int CMXUnderOverCheck::CheckEnds(CMXVectorEngine& dataSet, IMXOperationProgress& progress)
{
    m_nUnderShootCount = 0;
    m_nOverShootCount = 0;
    m_listError.RemoveAll();
    if (m_listCandidate.GetCount() < 2) {
        m_listCandidate.RemoveAll();
        return 0;
    }
    // The lines a point pick would see: those of the layers that are on, in drawing
    // priority order, each with at least one segment.
    std::vector<CMXLine*> nearby;
    std::vector<CMXMBR> boxes;
    for (CMXSystemLayer* layer : MXLayersInPriorityOrder(dataSet)) {
        if (HoldsQAErrorMarks(*layer))
            continue;
        for (CMXEntity* entity : layer->m_mxEntityList)
            if (IsLine(entity) && static_cast<CMXLine*>(entity)->m_mxVertices.m_nCount >= 2) {
                nearby.push_back(static_cast<CMXLine*>(entity));
                boxes.push_back(entity->m_mxMBR);
            }
    }
    const CMXBoxGrid grid(boxes);

    std::vector<int> candidates;
    for (CMXEntity* entity : m_listCandidate) {
        if (progress.CheckCancelButton()) {
            m_listCandidate.RemoveAll();
            m_listError.RemoveAll();
            m_nUnderShootCount = m_nOverShootCount = 0;
            return 0;
        }
        progress.StepIt();
        if (!IsLine(entity))
            continue;
        const auto& line = static_cast<const CMXLine&>(*entity);
        const CMXVertexList& v = line.m_mxVertices;
        // A line without a segment has no end segment to examine.
        if (v.m_nCount < 2)
            continue;
        const int nLast = v.m_nCount - 1;
        CheckEnd(line, v.m_arrVertex[0], v.m_arrVertex[1], nearby, grid, candidates);
        CheckEnd(line, v.m_arrVertex[nLast], v.m_arrVertex[nLast - 1], nearby, grid, candidates);
    }
    return 1;
}

void CMXUnderOverCheck::CheckEnd(const CMXLine& line, const CMXVertex& p, const CMXVertex& q,
                                 const std::vector<CMXLine*>& nearby, const CMXBoxGrid& grid,
                                 std::vector<int>& candidates)
{
    // The pick square of a point pick around the end, three limits wide each way.
    const double dReach = 3.0 * m_dLimit;
    const CMXMBR pick(p.x - dReach, p.y - dReach, p.x + dReach, p.y + dReach);
    grid.Query(pick, candidates);
    for (int n : candidates) {
        const CMXLine* other = nearby[static_cast<std::size_t>(n)];
        if (other == &line || pick.GetRelation(other->m_mxMBR) == MX_MBR_DISJOINT)
            continue;
        double d = 0.0;
        const int nSegment = NearestSegment(other->m_mxVertices, p, d);
        if (nSegment < 0 || !(d > kOnLine && d < m_dLimit))
            continue;
        const CMXVertex& s0 = other->m_mxVertices.m_arrVertex[nSegment];
        const CMXVertex& s1 = other->m_mxVertices.m_arrVertex[nSegment + 1];
        const bool bOverShoot = EndSegmentCrosses(p, q, s0, s1);
        if (bOverShoot ? !m_bOverShoot : !m_bUnderShoot)
            continue;
        m_listError.AddXYZ(p.x, p.y, 0.0);
        ++(bOverShoot ? m_nOverShootCount : m_nUnderShootCount);
    }
}

bool CMXUnderOverCheck::MarkErrors(CMXVectorEngine& dataSet, bool* pbLayerMade)
{
    if (pbLayerMade)
        *pbLayerMade = false;
    if (m_listError.GetCount() == 0)
        return true;
    CMXSystemLayer* layer = MXFindOrMakeErrorLayer(dataSet, kErrorGroup, "", m_strErrorLayer, "", pbLayerMade);
    if (!layer)
        return false;
    MXErrorCircleStyle style = MXCurrentDrawingCircleStyle(dataSet);
    style.dRadius = kCircleRadius;
    MXAddErrorCircles(dataSet, *layer, m_listError, style);
    if (m_bOverShoot)
        MXFrameServices().AddCommandMessage("OverShoot 발생개수 : " + std::to_string(m_nOverShootCount),
                                            MX_COMMAND_INFO);
    if (m_bUnderShoot)
        MXFrameServices().AddCommandMessage("UnderShoot 발생개수 : " + std::to_string(m_nUnderShootCount),
                                            MX_COMMAND_INFO);
    return true;
}

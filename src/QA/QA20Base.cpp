/*
 * Gathers the findings of the check passes and turns them into marks and an error file. The line
 * checks and the crossing search read vertex lists and report through AddError or AddErrorAt;
 * these, like AddNote, end in AddRecord, which appends to the shared error list. CreateErrCircle
 * and WriteErrFile read that list, so they belong after the checks. A cancel seen while walking or
 * searching sets a flag that stays set, and both output methods then return 0 until ClearCancel
 * resets it.
 */
#include "QA/QA20Base.h"

#include "GeoProcess/MXBoxGrid.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>

namespace {

const CMXVertex kNoPosition(0.0, 0.0, 0.0);

// The vertex at the index, or the nearest existing one; (0, 0, 0) for an empty list.
CMXVertex VertexNear(const CMXVertexList* list, int nIndex)
{
    if (!list || list->m_nCount <= 0)
        return kNoPosition;
    return list->m_arrVertex[std::clamp(nIndex, 0, list->m_nCount - 1)];
}

CMXVertex ErrorPosition(const CMXEntity& entity, int nVertex, int nRing)
{
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
        return VertexNear(&static_cast<const CMXLine&>(entity).m_mxVertices, nVertex);
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        if (polygon.GetRingCount() > 1)
            return VertexNear(polygon.GetRing(polygon.GetRingCount() - 1), 0);
        return VertexNear(polygon.GetRing(nRing), nVertex);
    }
    default: {
        const CMXVertex* place = MXEntityPlacePoint(entity);
        return place ? *place : kNoPosition;
    }
    }
}

// An axis-parallel box; boxes that only touch overlap.
struct Box
{
    double minX, minY, maxX, maxY;

    static Box Of(const CMXVertex& a, const CMXVertex& b)
    {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Needs at least one vertex, since the box grows from the first; FindCrossings and
    // FindConIntersections test the count before calling.
    static Box Of(const CMXVertexList& list)
    {
        Box box = Of(list.m_arrVertex[0], list.m_arrVertex[0]);
        for (int i = 1; i < list.m_nCount; ++i)
            box = box.With(list.m_arrVertex[i]);
        return box;
    }
    Box With(const CMXVertex& v) const
    {
        return {std::min(minX, v.x), std::min(minY, v.y), std::max(maxX, v.x), std::max(maxY, v.y)};
    }
    // The comparisons are strict, so x ranges 0 to 5 and 5 to 9 overlap. Ruling out boxes that
    // touch would lose crossings that lie exactly on a box edge.
    bool Overlaps(const Box& other) const
    {
        return !(other.minX > maxX || other.maxX < minX || other.minY > maxY || other.maxY < minY);
    }
};

} // namespace

CQA20Base::CQA20Base() = default;

CQA20Base::~CQA20Base() = default;

// ---------------------------------------------------------------- errors

void CQA20Base::AddRecord(short nCode, int nEntityId, std::optional<std::string> text, const CMXVertex& where)
{
    auto record = std::make_unique<CQAErrorRecord>();
    record->m_nCode = nCode;
    record->m_nEntityId = nEntityId;
    record->m_strText = std::move(text);
    record->m_vtPosition = where;
    m_errorList.Add(std::move(record));
}

// A null entity still leaves a record, with id -1 at the origin, so the finding is not lost. The
// layer text stays unset, not empty, when the entity has no system layer.
int CQA20Base::AddError(short nCode, const CMXEntity* entity, int nVertex, int nRing)
{
    if (!entity)
        return AddErrorAt(nCode, nullptr, kNoPosition);
    std::optional<std::string> layer;
    if (entity->m_pSystemLayer)
        layer = entity->m_pSystemLayer->m_pszName;
    AddRecord(nCode, entity->m_nId, std::move(layer), ErrorPosition(*entity, nVertex, nRing));
    return 1;
}

int CQA20Base::AddErrorAt(short nCode, const CMXEntity* entity, const CMXVertex& where)
{
    AddRecord(nCode, entity ? entity->m_nId : -1, std::nullopt, where);
    return 1;
}

int CQA20Base::AddNote(const std::string& text)
{
    AddRecord(QA_NOTE_CODE, 0, text, kNoPosition);
    return 1;
}

// ---------------------------------------------------------------- line checks

void CQA20Base::CheckLineEnds(const CMXLine* line)
{
    CheckOpenEnds(line, QA_ERR_CON_BREAK);
}

void CQA20Base::CheckOpenEnds(const CMXEntity* entity, short nCode)
{
    if (!entity || entity->GetType() != MX_ENTITY_LINE)
        return;
    const CMXVertexList& v = static_cast<const CMXLine*>(entity)->m_mxVertices;
    const int n = v.m_nCount;
    // Equal ends mean a closed line, which has no open ends; a line of one vertex is compared with
    // itself and leaves here too.
    if (n <= 0 || MXVertexEqual2D(v.m_arrVertex[0], v.m_arrVertex[n - 1]))
        return;
    if (!IsFrameNode(v.m_arrVertex[0]))
        AddError(nCode, entity, 0);
    if (!IsFrameNode(v.m_arrVertex[n - 1]))
        AddError(nCode, entity, n - 1);
}

// Takes three vertices at a time, testing a and b for duplication and then the angle at b. A
// duplicate pair skips the angle, which has no meaning when one leg has no length. The loop does
// not reach the last pair: with n = 5, i runs from 0 to 2 and covers pairs 0-1 to 2-3, so pair 3-4
// is tested afterwards and reported at vertex 4.
void CQA20Base::CheckLineVertices(const CMXLine* line)
{
    if (!line)
        return;
    const CMXVertexList& list = line->m_mxVertices;
    const CMXVertex* v = list.m_arrVertex;
    const int n = list.m_nCount;
    for (int i = 0; i + 2 < n; ++i) {
        const CMXVertex& a = v[i];
        const CMXVertex& b = v[i + 1];
        const CMXVertex& c = v[i + 2];
        if (MXVertexEqual2D(a, b)) {
            AddError(QA_ERR_DUPLICATED_POINT, line, i);
            continue;
        }
        const double dAngle = MXAngleAtVertexV(a, b, c);
        if (dAngle >= 90.0)
            continue;
        AddError(QA_ERR_CON_OVER_DEGREE, line, i + 1);
        // Only angles below 90 degrees get here, so a larger angle tolerance has no further
        // effect. A vertex that meets all three limits carries both errors.
        if (dAngle < m_dAngleTol && a.Distance2D(b) < m_dDistTol && b.Distance2D(c) < m_dDistTol)
            AddError(QA_ERR_USELESS_POINT, line, i + 1);
    }
    if (n > 2 && MXVertexEqual2D(v[n - 2], v[n - 1]))
        AddError(QA_ERR_DUPLICATED_POINT, line, n - 1);
}

void CQA20Base::CheckLineDuplicates(const CMXLine* line)
{
    if (!line)
        return;
    const CMXVertexList& list = line->m_mxVertices;
    for (int i = 0; i + 1 < list.m_nCount; ++i)
        if (MXVertexEqual2D(list.m_arrVertex[i], list.m_arrVertex[i + 1]))
            AddError(QA_ERR_DUPLICATED_POINT, line, i);
}

void CQA20Base::CheckRingDuplicates(const CMXPolygon* polygon)
{
    if (!polygon)
        return;
    for (int r = 0; r < polygon->GetRingCount(); ++r) {
        const CMXVertexList* ring = polygon->GetRing(r);
        for (int i = 0; i + 1 < ring->m_nCount; ++i)
            if (MXVertexEqual2D(ring->m_arrVertex[i], ring->m_arrVertex[i + 1]))
                AddError(QA_ERR_DUPLICATED_POINT, polygon, i, r);
    }
}

// ---------------------------------------------------------------- contour intersections

void CQA20Base::FindCrossings(const CMXLine& d, const CMXLine& e)
{
    const CMXVertexList& dv = d.m_mxVertices;
    const CMXVertexList& ev = e.m_mxVertices;
    if (dv.m_nCount < 2 || ev.m_nCount < 2)
        return;
    const Box eBox = Box::Of(ev);
    // Boxes thin out the work in three stages: line against line, one segment against the whole
    // other line, then segment against segment.
    if (!Box::Of(dv).Overlaps(eBox))
        return;
    const int nLastD = dv.m_nCount - 2;
    const int nLastE = ev.m_nCount - 2;
    for (int i = 0; i <= nLastD; ++i) {
        const CMXVertex& a = dv.m_arrVertex[i];
        const CMXVertex& dd = dv.m_arrVertex[i + 1];
        const Box segmentBox = Box::Of(a, dd);
        if (!segmentBox.Overlaps(eBox))
            continue;
        // A line of two vertices has a single segment, which is both first and last. Where both
        // segments are end segments, the shared-vertex test below is skipped and the segment test
        // alone decides.
        const bool bEndI = i == 0 || i == nLastD;
        for (int j = 0; j <= nLastE; ++j) {
            const CMXVertex& f0 = ev.m_arrVertex[j];
            const CMXVertex& f1 = ev.m_arrVertex[j + 1];
            if (!segmentBox.Overlaps(Box::Of(f0, f1)))
                continue;
            // Contours that share a vertex in their middle meet there: no segment test.
            if (!(bEndI && (j == 0 || j == nLastE))) {
                const bool bDOnE = MXVertexEqual2D(dd, f0) || MXVertexEqual2D(dd, f1);
                if (bDOnE || MXVertexEqual2D(a, f0) || MXVertexEqual2D(a, f1)) {
                    AddErrorAt(QA_ERR_CON_INTERSECTED, &d, bDOnE ? dd : a);
                    continue;
                }
            }
            CMXVertex crossing = a;
            if (MXSegmentIntersectionPointV(&crossing, a, dd, f0, f1) == 1)
                AddErrorAt(QA_ERR_CON_INTERSECTED, &d, crossing);
        }
    }
}

void CQA20Base::FindSelfCrossings(const CMXLine& line)
{
    const CMXVertexList& list = line.m_mxVertices;
    const CMXVertex* v = list.m_arrVertex;
    int n = list.m_nCount;
    if (n < 2)
        return;
    // A closed contour's closing vertex meets its first one by design.
    while (n > 1 && MXVertexEqual2D(v[n - 1], v[0]))
        --n;
    for (int i = 0; i + 1 < n; ++i) {
        if (MXVertexEqual2D(v[i], v[i + 1]))
            continue;
        const Box segmentBox = Box::Of(v[i], v[i + 1]);
        // Starts two segments on, because neighbouring segments share a vertex and would meet
        // there.
        for (int j = i + 2; j + 1 < n; ++j) {
            if (MXVertexEqual2D(v[j], v[j + 1]) || !segmentBox.Overlaps(Box::Of(v[j], v[j + 1])))
                continue;
            CMXVertex crossing = v[i];
            if (MXSegmentIntersectionPointV(&crossing, v[i], v[i + 1], v[j], v[j + 1]) == 1)
                AddErrorAt(QA_ERR_CON_INTERSECTED, &line, crossing);
        }
    }
}

// The first pass compares pairs and steps the progress once per line; the second looks for self
// crossings and only polls Cancel, as the steps are used up by then. The lines must not be null.
// After a cancel, the errors found so far stay in the list.
bool CQA20Base::FindConIntersections(const std::vector<CMXLine*>& lines)
{
    std::vector<CMXMBR> boxes;
    boxes.reserve(lines.size());
    for (const CMXLine* line : lines) {
        const CMXVertexList& v = line->m_mxVertices;
        CMXMBR box;
        if (v.m_nCount > 0) {
            const Box extent = Box::Of(v);
            box.SetRect(extent.minX, extent.minY, extent.maxX, extent.maxY);
        }
        // A line without vertices still adds a box, because the grid's results are used as indexes
        // into both boxes and lines.
        boxes.push_back(box);
    }
    const CMXBoxGrid grid(boxes);
    std::vector<int> candidates;
    for (std::size_t a = 0; a < lines.size(); ++a) {
        if (!StepProgress())
            return false;
        grid.Query(boxes[a], candidates);
        for (const int b : candidates)
            if (static_cast<std::size_t>(b) > a)
                FindCrossings(*lines[a], *lines[static_cast<std::size_t>(b)]);
    }
    for (const CMXLine* line : lines) {
        if (!PollCancel())
            return false;
        FindSelfCrossings(*line);
    }
    return true;
}

// ---------------------------------------------------------------- walking

bool CQA20Base::PollCancel()
{
    // Once the flag is set the window is not asked again, so a cancel holds even if the button
    // reports it only once.
    if (!m_bCancelled && m_pProgress->CheckCancelButton())
        m_bCancelled = true;
    return !m_bCancelled;
}

bool CQA20Base::StepProgress()
{
    if (m_bCancelled)
        return false;
    m_pProgress->StepIt();
    return PollCancel();
}

bool CQA20Base::WalkEntities(CMXVectorEngine& dataSet, const std::string& status, const LayerFilter& takeLayer,
                             const EntityVisitor& visit)
{
    const auto isErrorGroup = [](const CMXUserLayer* group) { return group->m_pszName == QA_ERROR_GROUP_NAME; };
    // Layers the filter will turn down are counted too, and the walk later moves the bar past them
    // in one jump. With layers of 10, 30 and 5 entities and the second turned down, the bar steps
    // to 10, jumps to 40 and ends at 45.
    int nTotal = 0;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (!isErrorGroup(group))
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                nTotal += layer->m_mxEntityList.GetCount();
    m_pProgress->SetStatus(status);
    m_pProgress->SetRange(0, nTotal);
    m_pProgress->SetStep(1);
    m_pProgress->SetPos(0);
    int nDone = 0;
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        if (isErrorGroup(group))
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            // Polled per layer as well, because a layer that is empty or turned down makes no step
            // and would not notice a cancel.
            if (!PollCancel())
                return false;
            if (takeLayer && !takeLayer(*group, *layer)) {
                nDone += layer->m_mxEntityList.GetCount();
                m_pProgress->SetPos(nDone);
                continue;
            }
            for (CMXEntity* entity : layer->m_mxEntityList) {
                visit(*entity);
                ++nDone;
                if (!StepProgress())
                    return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- marks and the error file

short CQA20Base::CreateErrCircle(CMXVectorEngine* checked)
{
    if (!checked || m_bCancelled)
        return 0;
    return QAMakeErrorMarks(*checked, m_errorList, QAErrorMarkShape::ClosedLine);
}

std::string CQA20Base::GetErrFileTitle(short nScaleCode)
{
    switch (nScaleCode) {
    case 2:
        return "## Mirox V2.0 1/5,000 Facilities Err File ##\r\n\r\n";
    case 3:
        return "## Mirox V2.0 1/1,000 Facilities Err File ##\r\n\r\n";
    default:
        return std::string();
    }
}

std::string CQA20Base::GetErrorTypeName(short nCode)
{
    return QAGetErrorTypeName(nCode);
}

short CQA20Base::WriteErrFile(CMXVectorEngine* checked, short nScaleCode)
{
    if (!checked || m_bCancelled)
        return 0;
    // The error file's path is derived from the map's, so a map without one cannot have an error
    // file. A null data set or a cancelled run has already returned above without a message.
    if (checked->m_pszFilePath.empty()) {
        MXMessageBox(std::string(QA_MSG_CANNOT_CREATE) + "\n검수한 지도에 파일 경로가 없습니다.");
        return 0;
    }
    const std::string text = QAErrorFileText(GetErrFileTitle(nScaleCode), m_errorList, &QAGetErrorTypeName);
    return QAWriteErrorFile(QAErrorFilePath(checked->m_pszFilePath), text) ? 1 : 0;
}

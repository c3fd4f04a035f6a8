#include "Utility/MXUtilityIntersection.h"

#include "Database/MXEditEntityAttributes.h"
#include "GeoProcess/MXBoxGrid.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXVList.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

// The entities of an undo list (the lists also hold the separators between replaced lines).
int CountEntities(const CMXCursorList& list)
{
    int nCount = 0;
    for (const CMXEntity* entity : list)
        nCount += entity ? 1 : 0;
    return nCount;
}

constexpr const char* kStatus = "Intersection 실행 중...";
constexpr const char* kNoResult = "Intersection을 수행하였으나 결과값이 존재하지 않습니다!";
// Two points are one vertex when they differ by less than this in x and in y.
constexpr double kSameVertex = 1e-5;

enum class End
{
    None,
    Start,
    End
};

// The point lies in the segment's box (1e-6 slack) and within the tolerance of the line
// through the segment.
bool Touches(const CMXVListItem& point, const CMXVListItem& s0, const CMXVListItem& s1, double dTolerance)
{
    const CMXMBR box(s0.x, s0.y, s1.x, s1.y);
    return MXMBRContainsXY(&box, point.x, point.y) && MXDistancePointToLineEx(s0, s1, point) <= dTolerance;
}

// The segments have the same two ends (x and y), in either direction.
bool SameEnds(const CMXVListItem& a0, const CMXVListItem& a1, const CMXVListItem& b0, const CMXVListItem& b1)
{
    auto same = [](const CMXVListItem& p, const CMXVListItem& q) { return p.x == q.x && p.y == q.y; };
    return (same(a0, b0) && same(a1, b1)) || (same(a0, b1) && same(a1, b0));
}

double Distance(const CMXVListItem& a, const CMXVListItem& b)
{
    return MXDistance2D(a.x, a.y, b.x, b.y);
}

// Within the tolerance but not on the point itself.
bool CloseButApart(double dDistance, double dTolerance)
{
    return dDistance > 0.0 && dDistance <= dTolerance;
}

// What the end tests of one segment pair found.
struct EndContact
{
    bool bHit = false;
    bool bNear = false;
    End touchA = End::None;
    End touchB = End::None;

    const CMXVListItem& PointOfA(const CMXVListItem& a0, const CMXVListItem& a1) const
    {
        return touchA == End::Start ? a0 : a1;
    }
    const CMXVListItem& PointOfB(const CMXVListItem& b0, const CMXVListItem& b1) const
    {
        return touchB == End::Start ? b0 : b1;
    }
};

} // namespace

CMXUtilityIntersection::CMXUtilityIntersection() = default;

CMXUtilityIntersection::~CMXUtilityIntersection()
{
    Clear();
}

int CMXUtilityIntersection::Init(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager, CMXDBEngine* pDBEngine,
                                 float fTolerance)
{
    m_pDataSet = pDataSet;
    m_pUndoManager = pUndoManager;
    m_pDBEngine = pDBEngine;
    m_fTolerance = fTolerance;
    return 1;
}

void CMXUtilityIntersection::Clear()
{
    m_SourceEntityList.RemoveAll();
    m_arrResult.clear();
    m_arrInResult.clear();
    m_VList2Array.clear();
    m_arrListSource.clear();
    m_VList2ArrayCount = 0;
}

short CMXUtilityIntersection::Run(short nMode)
{
    m_nSplitMode = nMode == kSplitMode ? 1 : 0;
    m_nInsertMode = 1 - m_nSplitMode;
    CMXNoProgress noProgress;
    IMXOperationProgress& progress = m_pProgress ? *m_pProgress : noProgress;
    progress.Create(kStatus);
    if (!m_pDataSet || !FindIntersections(progress)) {
        Clear();
        progress.DestroyWindow();
        return 0;
    }

    CMXCursorList before;
    CMXCursorList after;
    progress.SetRange(0, static_cast<int>(m_arrResult.size()));
    progress.SetStep(1);
    for (int nList : m_arrResult) {
        progress.StepIt();
        const CMXVList& list = *m_VList2Array[static_cast<std::size_t>(nList)];
        CMXEntity* source = FindSourceEntity(nList);
        if (list.m_bClosed || !source || source->GetType() != MX_ENTITY_LINE)
            continue;
        const auto& line = static_cast<const CMXLine&>(*source);
        ReplaceLine(*source, NewLinesOf(line, list), before, after);
    }
    progress.DestroyWindow();
    // Only lines change; the operator hears of a search whose finds changed none.
    if (before.GetCount() == 0) {
        Clear();
        MXMessageBox(kNoResult);
        return 0;
    }
    m_nReplacedLines = CountEntities(before);
    m_nResultLines = CountEntities(after);
    before.AddTail(nullptr);
    after.AddTail(nullptr);
    if (m_pUndoManager)
        m_pUndoManager->AddModifyRecord(&before, &after, kOperation);
    Clear();
    return 1;
}

void CMXUtilityIntersection::LoadLists()
{
    m_VList2Array.clear();
    m_arrListSource.clear();
    // An entity listed twice would be compared with itself and replaced twice.
    std::unordered_set<const CMXEntity*> loaded;
    for (CMXEntity* entity : m_SourceEntityList) {
        if (!entity || !loaded.insert(entity).second)
            continue;
        auto list = std::make_unique<CMXVList>();
        if (!list->LoadFromEntity(*entity))
            continue;
        list->m_bClosed = entity->GetType() == MX_ENTITY_POLYGON ? 1 : 0;
        m_VList2Array.push_back(std::move(list));
        m_arrListSource.push_back(entity);
    }
    m_VList2ArrayCount = static_cast<int>(m_VList2Array.size());
    m_arrInResult.assign(m_VList2Array.size(), 0);
    m_arrResult.clear();
}

short CMXUtilityIntersection::FindIntersections(IMXOperationProgress& progress)
{
    LoadLists();
    const int n = m_VList2ArrayCount;
    progress.SetRange(0, n);
    progress.SetStep(1);
    // Every pair of lists whose boxes meet is compared, in the order i < j; the grid only
    // spares the box tests of pairs that lie apart.
    std::vector<CMXMBR> boxes;
    boxes.reserve(m_VList2Array.size());
    for (const auto& list : m_VList2Array)
        boxes.push_back(list->m_mxMBR);
    const CMXBoxGrid grid(boxes);
    std::vector<int> candidates;
    for (int i = 0; i < n - 1; ++i) {
        if (progress.CheckCancelButton())
            return 0;
        progress.StepIt();
        grid.Query(boxes[static_cast<std::size_t>(i)], candidates);
        for (int j : candidates) {
            if (j <= i)
                continue;
            if (boxes[static_cast<std::size_t>(i)].GetRelation(boxes[static_cast<std::size_t>(j)]) == MX_MBR_DISJOINT)
                continue;
            CompareLists(i, j);
        }
    }
    return 1;
}

// Both lists may grow while they are compared: the bounds are read afresh on every test.
void CMXUtilityIntersection::CompareLists(int a, int b)
{
    CMXVList& listA = *m_VList2Array[static_cast<std::size_t>(a)];
    CMXVList& listB = *m_VList2Array[static_cast<std::size_t>(b)];
    const double dTolerance = m_fTolerance;
    for (int u = 0; u < listA.GetCount() - 1; ++u) {
        const CMXVListItem a0 = listA.m_pItems[u];
        CMXVListItem a1 = listA.m_pItems[u + 1];
        for (int v = 0; v < listB.GetCount() - 1; ++v) {
            const CMXVListItem b0 = listB.m_pItems[v];
            const CMXVListItem b1 = listB.m_pItems[v + 1];
            short r = MXSegmentsIntersect(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y);
            // The test compares the extents axis by axis, so the two diagonals of a square
            // look like one segment to it, and it gives no answer when only the x or only
            // the y extents coincide: such pairs are decided here by their crossing point.
            if (r == 2 && !SameEnds(a0, a1, b0, b1))
                r = 0;
            if (r == 2)
                continue; // the same segment in both lists
            if (r == 0) {
                double dUnusedX = 0.0, dUnusedY = 0.0;
                r = MXSegmentIntersectionPoint(&dUnusedX, &dUnusedY, a0.x, a0.y, a0.z, a1.x, a1.y, a1.z, b0.x, b0.y,
                                               b0.z, b1.x, b1.y, b1.z) == 1
                        ? 1
                        : -1;
            }
            // An end of one segment that touches the other segment counts as a meeting; a
            // later passing test overrides what an earlier one found.
            EndContact contact;
            if (v == 0 && Touches(b0, a0, a1, dTolerance)) {
                r = 1;
                contact.bHit = true;
                contact.touchB = End::Start;
                contact.bNear = Distance(a0, b0) <= dTolerance || Distance(a1, b0) <= dTolerance;
            }
            if (v == listB.GetCount() - 2 && Touches(b1, a0, a1, dTolerance)) {
                r = 1;
                contact.bHit = true;
                contact.touchB = End::End;
                contact.bNear =
                    CloseButApart(Distance(a0, b1), dTolerance) || CloseButApart(Distance(a1, b1), dTolerance);
            }
            if (u == 0 && Touches(a0, b0, b1, dTolerance)) {
                r = 1;
                contact.bHit = true;
                contact.touchA = End::Start;
                contact.bNear =
                    CloseButApart(Distance(b0, a0), dTolerance) || CloseButApart(Distance(b1, a0), dTolerance);
            }
            if (u == listA.GetCount() - 2 && Touches(a1, b0, b1, dTolerance)) {
                r = 1;
                contact.bHit = true;
                contact.touchA = End::End;
                contact.bNear =
                    CloseButApart(Distance(b0, a1), dTolerance) || CloseButApart(Distance(b1, a1), dTolerance);
            }
            if (r != 1)
                continue;

            double x = std::numeric_limits<double>::quiet_NaN();
            double y = x;
            MXSegmentIntersectionPoint(&x, &y, a0.x, a0.y, a0.z, a1.x, a1.y, a1.z, b0.x, b0.y, b0.z, b1.x, b1.y, b1.z);
            // Parallel segments have no crossing point: each side then looks for a vertex at
            // the other segment's touching end (or its own).
            const bool bParallel = std::isnan(x) || std::isnan(y);
            const CMXVListItem& testA =
                contact.touchB != End::None ? contact.PointOfB(b0, b1) : contact.PointOfA(a0, a1);
            const CMXVListItem& testB =
                contact.touchA != End::None ? contact.PointOfA(a0, a1) : contact.PointOfB(b0, b1);

            bool bLeaveSegment = false;
            if (!MarkExistingVertex(a, bParallel ? testA.x : x, bParallel ? testA.y : y) && !listA.m_bClosed) {
                if (!contact.bHit) {
                    InsertIntersection(a, u, x, y);
                    a1 = listA.m_pItems[u + 1];
                } else if (!contact.bNear && contact.touchA == End::None) {
                    // B's end lies on this segment: A gets a vertex exactly there, and the
                    // rest of the old segment is not compared with B again.
                    const CMXVListItem& end = contact.PointOfB(b0, b1);
                    InsertIntersection(a, u, end.x, end.y);
                    bLeaveSegment = true;
                }
            }
            if (!MarkExistingVertex(b, bParallel ? testB.x : x, bParallel ? testB.y : y) && !listB.m_bClosed) {
                if (!contact.bHit) {
                    InsertIntersection(b, v, x, y);
                } else if (!contact.bNear && contact.touchB == End::None) {
                    const CMXVListItem& end = contact.PointOfA(a0, a1);
                    InsertIntersection(b, v, end.x, end.y);
                    ++v; // the new vertex's first segment is passed over
                }
            }
            if (bLeaveSegment) {
                ++u;
                break;
            }
        }
    }
}

bool CMXUtilityIntersection::MarkExistingVertex(int nList, double x, double y)
{
    CMXVList& list = *m_VList2Array[static_cast<std::size_t>(nList)];
    int nFound = -1;
    for (int k = 0; k < list.GetCount(); ++k) {
        if (std::fabs(list.m_pItems[k].x - x) < kSameVertex && std::fabs(list.m_pItems[k].y - y) < kSameVertex) {
            nFound = k;
            break;
        }
    }
    if (nFound < 0)
        return false;
    if (m_nInsertMode)
        return true;
    // A line's end is no split point; a polygon is never split.
    CMXVListItem& item = list.m_pItems[nFound];
    if (item.m_byFlag == 1 || nFound == 0 || nFound == list.GetCount() - 1 || list.m_bClosed)
        return true;
    item.m_byFlag = 1;
    AddResult(nList);
    return true;
}

void CMXUtilityIntersection::InsertIntersection(int nList, int nAfter, double x, double y)
{
    CMXVList& list = *m_VList2Array[static_cast<std::size_t>(nList)];
    if (list.InsertAt(nAfter + 1, x, y, 0.0, 1))
        AddResult(nList);
}

void CMXUtilityIntersection::AddResult(int nList)
{
    char& bIn = m_arrInResult[static_cast<std::size_t>(nList)];
    if (bIn)
        return;
    bIn = 1;
    m_arrResult.push_back(nList);
}

CMXEntity* CMXUtilityIntersection::FindSourceEntity(int nList) const
{
    return m_arrListSource[static_cast<std::size_t>(nList)];
}

std::unique_ptr<CMXLine> CMXUtilityIntersection::MakeLinePiece(const CMXLine& source, const CMXVList& list, int nFirst,
                                                               int nLast) const
{
    auto piece = std::make_unique<CMXLine>(source);
    piece->m_mxVertices.RemoveAll();
    for (int k = nFirst; k <= nLast; ++k) {
        const CMXVListItem& item = list.m_pItems[k];
        piece->AddVertex(item.x, item.y, m_nSplitMode ? item.z : 0.0);
    }
    return piece;
}

std::vector<std::unique_ptr<CMXLine>> CMXUtilityIntersection::NewLinesOf(const CMXLine& source,
                                                                         const CMXVList& list) const
{
    std::vector<std::unique_ptr<CMXLine>> lines;
    const int nLast = list.GetCount() - 1;
    if (!m_nSplitMode) {
        lines.push_back(MakeLinePiece(source, list, 0, nLast));
        return lines;
    }
    // Neighbouring pieces share their split vertex.
    int nStart = 0;
    for (int k = 1; k < nLast; ++k) {
        if (list.m_pItems[k].m_byFlag != 1)
            continue;
        lines.push_back(MakeLinePiece(source, list, nStart, k));
        nStart = k;
    }
    lines.push_back(MakeLinePiece(source, list, nStart, nLast));
    return lines;
}

bool CMXUtilityIntersection::ReplaceLine(CMXEntity& source, std::vector<std::unique_ptr<CMXLine>> lines,
                                         CMXCursorList& before, CMXCursorList& after)
{
    // Only a line linked in its own layer of this data set is replaced: unlinking goes by
    // id, and a line of another data set would take an entity of this one with it.
    CMXSystemLayer* layer = m_pDataSet->FindSystemLayerById(source.m_nLayerId);
    if (!layer || source.m_pSystemLayer != layer)
        return false;
    std::vector<CMXEntity*> added;
    bool bRefused = false;
    for (std::unique_ptr<CMXLine>& line : lines) {
        if (m_pDataSet->AddEntity(line.get()) != MX_RESULT_SUCCESS) {
            bRefused = true;
            break;
        }
        added.push_back(line.release());
    }
    if (!bRefused && m_pDataSet->RemoveEntity(&source) != MX_RESULT_SUCCESS)
        bRefused = true;
    if (bRefused) {
        for (CMXEntity* entity : added) {
            m_pDataSet->RemoveEntity(entity);
            delete entity;
        }
        return false;
    }
    CopyAttributes(source, std::vector<const CMXEntity*>(added.begin(), added.end()));
    before.AddTail(&source);
    before.AddTail(nullptr);
    for (CMXEntity* entity : added)
        after.AddTail(entity);
    after.AddTail(nullptr);
    return true;
}

short CMXUtilityIntersection::CopyAttributes(const CMXEntity& source, const std::vector<const CMXEntity*>& targets)
{
    if (!m_pDBEngine)
        return -1;
    MXRecordPieceAttributes(m_pDBEngine, *m_pDataSet, source, targets, kOperation, true);
    return 1;
}

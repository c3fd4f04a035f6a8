/*
 * Snaps the shared edge of two polygons together by pairing nearby vertices of their outer rings,
 * then rebuilds both rings without the leftover vertices along that edge. Run is a three-click
 * state machine on m_nStep: two clicks store the polygons, and the third calls JoinBoundary and
 * commits the result. JoinBoundary works on copies held in m_pNewFirst and m_pNewSecond, so the
 * picked polygons stay untouched until Run passes the copies to the change object. A failed join
 * or a finished one goes through Reset, which returns the tool to its first click.
 */
#include "general/MXAcreEdit.h"

#include "GeoProcess/MXGeometry.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerCommand.h"

#include <cfloat>

namespace {

constexpr short kFree = 0;
constexpr short kMatched = 1;
constexpr short kDropped = -1;

CMXPolygon* AsPolygon(CMXEntity* entity)
{
    return entity && entity->GetType() == MX_ENTITY_POLYGON ? static_cast<CMXPolygon*>(entity) : nullptr;
}

// Both bounds are inclusive, and an empty range such as 0 to -1 does nothing. Matched vertices are
// never dropped, because only free ones are tested.
void DropNearLine(std::vector<CMXVertex>& w, std::vector<short>& marks, int nFrom, int nTo, const CMXVertex& a,
                  const CMXVertex& b)
{
    for (int c = nFrom; c <= nTo; ++c)
        if (marks[c] == kFree && MXDistancePointToLine(a, b, w[c]) < CMXAcreEdit::kDropDistance)
            marks[c] = kDropped;
}

// Drops the free vertices lying on the joined boundary and rebuilds the closed ring.
void PruneRing(CMXVertexList& ring, std::vector<CMXVertex>& w, std::vector<short>& marks)
{
    // The last vertex repeats the first to close the ring, so scans stop at n - 2. With n = 5 the
    // distinct vertices are 0 to 3.
    const int n = static_cast<int>(w.size());
    int nFirst = -1;
    int nSecond = -1;
    int nStart = 0;
    while (CMXAcreEdit::FindMatchedPair(nStart, nFirst, nSecond, marks, n - 1) == 1) {
        if (nSecond - nFirst != 1)
            DropNearLine(w, marks, nFirst + 1, nSecond - 1, w[nFirst], w[nSecond]);
        // The end of this stretch starts the next one. With matches at 2, 5 and 6, the stretch 2-5
        // tests vertices 3 and 4, and 5-6 has nothing between.
        nFirst = nSecond;
        nStart = nSecond;
        nSecond = -1;
    }
    // The loop above covers only stretches between matches. Vertices before the first match and
    // after the last are tested against the line joining those two matches. The caller guarantees
    // at least two matches, so both indices are valid.
    int nFirstMatched = -1;
    int nLastMatched = -1;
    for (int i = 0; i <= n - 2; ++i)
        if (marks[i] == kMatched) {
            if (nFirstMatched < 0)
                nFirstMatched = i;
            nLastMatched = i;
        }
    const CMXVertex o = w[nFirstMatched];
    const CMXVertex p = w[nLastMatched];
    DropNearLine(w, marks, 0, nFirstMatched - 1, o, p);
    DropNearLine(w, marks, nLastMatched + 1, n - 2, o, p);

    ring.RemoveAll();
    for (int i = 0; i <= n - 2; ++i)
        if (marks[i] != kDropped)
            ring.AddVertex(w[i]);
    // The closing vertex is taken from the rebuilt ring, since the old first vertex may have moved
    // or been dropped.
    if (ring.GetCount() > 0)
        ring.AddVertex(ring.m_arrVertex[0]);
}

} // namespace

CMXAcreEdit::CMXAcreEdit() = default;
CMXAcreEdit::~CMXAcreEdit() = default;

void CMXAcreEdit::Reset()
{
    m_nStep = 0;
    m_pFirst = nullptr;
    m_pSecond = nullptr;
    m_pNewFirst.reset();
    m_pNewSecond.reset();
}

// Passing the previous second index as both nStart and nFirst walks the matches pairwise. nFirst
// may be changed even when 0 is returned.
int CMXAcreEdit::FindMatchedPair(int nStart, int& nFirst, int& nSecond, const std::vector<short>& marks, int nCount)
{
    for (int i = nStart; i < nCount; ++i) {
        if (marks[i] != kMatched)
            continue;
        if (nFirst == -1) {
            nFirst = i;
        } else if (i != nFirst) {
            nSecond = i;
            return 1;
        }
    }
    return 0;
}

int CMXAcreEdit::JoinBoundary(const CMXPolygon& first, const CMXPolygon& second)
{
    const CMXVertexList* ringA = first.GetRing(0);
    const CMXVertexList* ringB = second.GetRing(0);
    if (!ringA || !ringB || ringA->GetCount() < 2 || ringB->GetCount() < 2)
        return -1;
    const int nA = ringA->GetCount();
    const int nB = ringB->GetCount();
    std::vector<short> marksA(nA, kFree);
    std::vector<short> marksB(nB, kFree);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i <= nA - 2; ++i) {
        const CMXVertex& a = ringA->m_arrVertex[i];
        int nNearest = -1;
        double dNearest = DBL_MAX;
        for (int j = 0; j <= nB - 2; ++j) {
            const CMXVertex& b = ringB->m_arrVertex[j];
            const double d = MXDistance2D(a.x, a.y, b.x, b.y);
            if (d < dNearest) {
                dNearest = d;
                nNearest = j;
            }
        }
        // Only the nearest vertex is considered: if an earlier vertex already claimed it, this one
        // stays free instead of trying the next nearest. Each vertex therefore moves at most once.
        if (nNearest >= 0 && dNearest < kPairDistance && marksB[nNearest] == kFree) {
            pairs.emplace_back(i, nNearest);
            marksA[i] = kMatched;
            marksB[nNearest] = kMatched;
        }
    }
    if (pairs.size() < 2)
        return -1;

    m_pNewFirst = std::make_unique<CMXPolygon>(first);
    m_pNewSecond = std::make_unique<CMXPolygon>(second);
    std::vector<CMXVertex> wA(ringA->m_arrVertex, ringA->m_arrVertex + nA);
    std::vector<CMXVertex> wB(ringB->m_arrVertex, ringB->m_arrVertex + nB);
    // Both rings receive the same midpoint, so the edges coincide exactly: x values 10 and 12 both
    // become 11.
    for (const auto& [i, j] : pairs) {
        const CMXVertex mid((wA[i].x + wB[j].x) / 2.0, (wA[i].y + wB[j].y) / 2.0, (wA[i].z + wB[j].z) / 2.0);
        wA[i] = mid;
        wB[j] = mid;
    }
    PruneRing(*m_pNewFirst->GetRing(0), wA, marksA);
    PruneRing(*m_pNewSecond->GetRing(0), wB, marksB);
    return 1;
}

short CMXAcreEdit::OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t)
{
    return Run(&select);
}

// The candidate matters only in the first two steps; the confirming click uses the stored
// polygons, whatever it hits.
short CMXAcreEdit::Run(CMXSelect* pSelect)
{
    if (!pSelect)
        return MX_TOOL_CHANGED;
    CMXEntity* picked = pSelect->m_listCandidate.GetCount() > 0 ? *pSelect->m_listCandidate.begin() : nullptr;
    switch (m_nStep) {
    case 0:
        m_pFirst = AsPolygon(picked);
        m_nStep = m_pFirst ? 1 : 0;
        return MX_TOOL_NONE;
    case 1: {
        CMXPolygon* second = AsPolygon(picked);
        // The same parcel twice has no common boundary with itself.
        if (!second || second == m_pFirst)
            return MX_TOOL_NONE;
        m_pSecond = second;
        m_nStep = 2;
        return MX_TOOL_DONE;
    }
    case 2:
        break;
    default:
        return MX_TOOL_CHANGED;
    }
    // JoinBoundary fills the copies read below, so it has to succeed before anything is replaced.
    if (!m_pDataSet || JoinBoundary(*m_pFirst, *m_pSecond) < 0) {
        Reset();
        return MX_TOOL_NONE;
    }
    m_pNewFirst->m_nLayerId = m_pFirst->m_nLayerId;
    m_pNewSecond->m_nLayerId = m_pSecond->m_nLayerId;
    // The vertices have moved, so the bounding boxes are recomputed before the copies enter the
    // data set.
    static_cast<CMXEntity&>(*m_pNewFirst).UpdateMBR();
    static_cast<CMXEntity&>(*m_pNewSecond).UpdateMBR();
    CMXGenerChange change(*m_pDataSet);
    change.Replace(m_pFirst, std::move(m_pNewFirst));
    change.Replace(m_pSecond, std::move(m_pNewSecond));
    change.Record(m_pUndoManager, MX_MODE_ACRE_EDIT);
    Reset();
    return MX_TOOL_CHANGED;
}

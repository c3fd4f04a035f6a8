/*
 * Joins lines and polygons that touch, within one set or between two sets, and puts the results
 * into a data set. SetTarget and SetMode come first, since the attribute mode is refused without a
 * database or framework to read from. The join passes build chains in m_arrChains: item 0 is the
 * new entity and the rest are its sources, which the chain merely points to. CreateJoinedEntities
 * then adds the new entities, unlinks or keeps the sources and writes the undo and attribute
 * records. Until that call the new entities belong to the chains, and Reset frees them.
 */
#include "Vector/Edit/MXJoin.h"

#include "GeoProcess/MXGeosBridge.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXRemoveEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <unordered_map>
#include <utility>

namespace {

// Both pointers are borrowed: the setters store them and nothing here deletes them, so the object
// behind each must live as long as it is registered.
IMXJoinAttributeStore* g_attributeStore = nullptr;
IMXFrameworkAttributeReader* g_frameworkReader = nullptr;

// The limit is inclusive, so a tolerance of zero still lets ends with equal coordinates meet.
bool Meets(double x1, double y1, double x2, double y2, double dTolerance)
{
    return std::hypot(x1 - x2, y1 - y2) <= dTolerance;
}

// Finds the ends that may meet a point: a grid of cells as wide as the tolerance, so
// that every end within the tolerance lies in the 3 x 3 cells around the point.
class EndGrid
{
public:
    EndGrid(const std::vector<MXLineJoinItem>& items, double dTolerance)
    {
        double dExtent = 0.0;
        for (const MXLineJoinItem& item : items)
            dExtent = std::max({dExtent, std::fabs(item.x), std::fabs(item.y)});
        // Cells never so small that a cell number overflows.
        m_dCell = std::max({dTolerance, 1e-12 * dExtent, 1e-9});
        // With a zero tolerance the cell width has no bearing on which ends meet, so a wider cell
        // is taken to keep the cell numbers small. An extent of 500000 gives cells of 0.5 and
        // numbers up to about a million.
        if (dTolerance == 0.0)
            m_dCell = std::max(m_dCell, 1e-6 * dExtent);
        for (std::size_t i = 0; i < items.size(); ++i)
            m_cells[Key(Cell(items[i].x), Cell(items[i].y))].push_back(static_cast<int>(i));
    }

    // The indices of the ends near the point, ascending.
    std::vector<int> Near(double x, double y) const
    {
        // The result is a set of candidates: it holds the queried end itself and may hold ends up
        // to two cells away, so the caller still has to test the distance.
        std::vector<int> found;
        const long long cx = Cell(x);
        const long long cy = Cell(y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = m_cells.find(Key(cx + dx, cy + dy));
                if (it != m_cells.end())
                    found.insert(found.end(), it->second.begin(), it->second.end());
            }
        // The cells are visited in grid order. Sorting restores the order of the items, on which
        // it depends which ends are linked first and which chain is turned.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    // floor, unlike a plain cast, keeps the cells equally wide on both sides of zero: with a width
    // of 2, the value -1 falls in cell -1 and the value 1 in cell 0.
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / m_dCell)); }
    static std::pair<long long, long long> Key(long long cx, long long cy) { return {cx, cy}; }
    struct KeyHash
    {
        std::size_t operator()(const std::pair<long long, long long>& key) const
        {
            return std::hash<unsigned long long>()(static_cast<unsigned long long>(key.first) * 0x9E3779B97F4A7C15ULL ^
                                                   static_cast<unsigned long long>(key.second));
        }
    };
    double m_dCell = 1.0;
    std::unordered_map<std::pair<long long, long long>, std::vector<int>, KeyHash> m_cells;
};

int Partner(int i)
{
    // The two ends of line k are stored as items 2k and 2k + 1, so flipping the lowest bit leads
    // from either end to the other: 4 gives 5 and 5 gives 4.
    return i ^ 1;
}

// The effective kind: start (3) or end (4), swapped for a reversed line.
int EffectiveKind(const MXLineJoinItem& item)
{
    if (!item.reversed)
        return item.kind;
    return item.kind == 3 ? 4 : 3;
}

// Reverses the line of item i and every line hanging beyond it in the direction (the
// next links, or the prev links), so that the chain keeps running one way.
void ReverseChain(std::vector<MXLineJoinItem>& items, int i, bool bTowardsNext)
{
    // A chain holds each line once; the bound only guards against a broken chain.
    for (std::size_t nSteps = 0; i >= 0 && nSteps <= items.size() / 2; ++nSteps) {
        MXLineJoinItem& item = items[std::size_t(i)];
        MXLineJoinItem& partner = items[std::size_t(Partner(i))];
        const std::int16_t reversed = item.reversed ? 0 : 1;
        item.reversed = partner.reversed = reversed;
        // An effective start is linked through prev and an effective end through next. Turning the
        // line exchanges the two roles, so the links have to change sides together with the flag.
        std::swap(item.prev, item.next);
        std::swap(partner.prev, partner.next);
        // The links were swapped just above, so the partner's next is what was its prev before.
        // The walk thus enters the neighbouring line at the end that touches this one.
        i = bTowardsNext ? partner.next : partner.prev;
    }
}

// Marks the item and what its blocking link reaches as a junction.
void MarkConflict(std::vector<MXLineJoinItem>& items, int i, int nLink)
{
    // The flag goes on the ends at the junction and not on their partners, so the far end of the
    // same line can still join elsewhere.
    items[std::size_t(i)].conflict = 1;
    if (nLink >= 0)
        items[std::size_t(nLink)].conflict = 1;
}

// Links end p to end q where the link sides allow it; marks a junction where not.
void LinkEnds(std::vector<MXLineJoinItem>& items, int p, int q)
{
    MXLineJoinItem& P = items[std::size_t(p)];
    MXLineJoinItem& Q = items[std::size_t(q)];
    // A link joins the next of an effective end to the prev of an effective start, and both sides
    // name each other. Unequal kinds can be linked as they stand; for equal kinds one of the
    // chains has to be turned first.
    const int kp = EffectiveKind(P);
    const int kq = EffectiveKind(Q);
    if (kp == 3 && kq == 4) {
        if (P.prev == -1 && Q.next == -1) {
            P.prev = q;
            Q.next = p;
            return;
        }
        MarkConflict(items, p, P.prev);
        MarkConflict(items, q, Q.next);
    } else if (kp == 4 && kq == 3) {
        if (P.next == -1 && Q.prev == -1) {
            P.next = q;
            Q.prev = p;
            return;
        }
        MarkConflict(items, p, P.next);
        MarkConflict(items, q, Q.prev);
    } else if (kp == 4 && kq == 4) {
        // The free ends of one open chain are one start and one end, so two free ends of the same
        // kind belong to different chains and turning q's leaves p's alone. For lines (0,0)-(1,0)
        // and (2,0)-(1,0), items 1 and 3 are both ends: the second line is turned, item 3 becomes
        // a start, and 1 links on to 3.
        if (P.next == -1 && Q.prev == -1 && Q.next == -1) {
            ReverseChain(items, q, true);
            assert(items[std::size_t(p)].next == -1 && "pLineJoinArray[i].next == -1");
            assert(items[std::size_t(q)].prev == -1 && "pLineJoinArray[j].prev == -1");
            items[std::size_t(p)].next = q;
            items[std::size_t(q)].prev = p;
            return;
        }
        MarkConflict(items, p, P.next);
        MarkConflict(items, q, Q.prev);
        MarkConflict(items, q, Q.next);
    } else {
        // The mirror case of two starts: q's chain is turned the other way, so that q becomes an
        // end which runs into p.
        if (P.prev == -1 && Q.prev == -1 && Q.next == -1) {
            ReverseChain(items, q, false);
            assert(items[std::size_t(p)].prev == -1 && "pLineJoinArray[i].prev == -1");
            assert(items[std::size_t(q)].next == -1 && "pLineJoinArray[j].next == -1");
            items[std::size_t(p)].prev = q;
            items[std::size_t(q)].next = p;
            return;
        }
        MarkConflict(items, p, P.prev);
        MarkConflict(items, q, Q.prev);
        MarkConflict(items, q, Q.next);
    }
}

// Cuts the item loose from both neighbours (their links back to it as well).
void Unlink(std::vector<MXLineJoinItem>& items, int i)
{
    MXLineJoinItem& item = items[std::size_t(i)];
    for (const int other : {item.prev, item.next}) {
        if (other < 0)
            continue;
        MXLineJoinItem& linked = items[std::size_t(other)];
        // Both sides are tested because the link back can have moved: when JoinLines turns a
        // neighbour's chain back just before this call, the neighbour's prev and next have changed
        // places.
        if (linked.prev == i)
            linked.prev = -1;
        if (linked.next == i)
            linked.next = -1;
    }
    item.prev = item.next = -1;
}

void AppendLineVertices(CMXLine& target, const CMXLine& source, bool bReversed)
{
    const CMXVertexList& vertices = source.m_mxVertices;
    if (bReversed)
        for (int k = vertices.m_nCount - 1; k >= 0; --k)
            target.m_mxVertices.AddVertex(vertices.m_arrVertex[k]);
    else
        for (int k = 0; k < vertices.m_nCount; ++k)
            target.m_mxVertices.AddVertex(vertices.m_arrVertex[k]);
}

// Builds the chain that starts at item nStart (an effective start); the items of its
// lines are marked taken.
std::unique_ptr<CMXCursorList> BuildChain(std::vector<MXLineJoinItem>& items, int nStart)
{
    auto chain = std::make_unique<CMXCursorList>();
    const CMXLine& first = *items[std::size_t(nStart)].line;
    // Copying the first line gives the joined line its layer and style. The copied id belongs to
    // the source and is cleared, and the vertices are collected anew below.
    auto made = std::make_unique<CMXLine>(first);
    made->m_nId = 0;
    made->m_mxVertices.RemoveAll();
    chain->AddTail(made.get());
    int r = nStart;
    for (std::size_t nSteps = 0; r >= 0 && nSteps <= items.size() / 2; ++nSteps) {
        // r enters a line at its effective start. The partner is the effective end, whose next
        // names the start of the line that follows.
        r = Partner(r);
        MXLineJoinItem& end = items[std::size_t(r)];
        AppendLineVertices(*made, *end.line, end.reversed != 0);
        chain->AddTail(end.line);
        const int nNext = end.next;
        // A kind of 0 marks both ends as used, so that JoinLines does not start another chain from
        // this line.
        items[std::size_t(r)].kind = 0;
        items[std::size_t(Partner(r))].kind = 0;
        r = nNext;
        // A closed ring is back at its start here. Leaving before the removal below keeps the last
        // vertex, so the joined line ends where it began.
        if (r == nStart)
            break;
        // At every joint the following line's first vertex stays.
        if (r >= 0)
            made->m_mxVertices.RemoveAt(made->m_mxVertices.m_nCount - 1);
    }
    made->ComputeLength();
    made->UpdateMBR();
    // The chain's item 0 now stands for the ownership: CreateJoinedEntities hands it to the data
    // set or Reset destroys it.
    made.release();
    return chain;
}

// Sums the cross products of successive vertices. The extra closing term is zero when the last
// vertex repeats the first, so open and closed vertex lists give the same area, and the absolute
// value makes the walking direction irrelevant.
double RingArea(const CMXVertexList& ring)
{
    double dSum = 0.0;
    for (int i = 0; i + 1 < ring.m_nCount; ++i)
        dSum += ring.m_arrVertex[i].x * ring.m_arrVertex[i + 1].y - ring.m_arrVertex[i + 1].x * ring.m_arrVertex[i].y;
    if (ring.m_nCount > 2) {
        const CMXVertex& last = ring.m_arrVertex[ring.m_nCount - 1];
        const CMXVertex& first = ring.m_arrVertex[0];
        dSum += last.x * first.y - first.x * last.y;
    }
    return std::fabs(dSum) / 2.0;
}

// Compares the areas after rounding to whole units, which absorbs small shifts within the
// tolerance. 10.2 and 5.1 give 15.3, rounded to 15: a result of 15.4 also rounds to 15 and passes,
// while 15.6 rounds to 16 and is refused.
bool AreasAddUp(double dFirst, double dSecond, double dResult)
{
    return static_cast<long long>(dFirst + dSecond + 0.5) == static_cast<long long>(dResult + 0.5);
}

// The drawing attributes and layer of the source.
void TakeStyle(CMXEntity& target, const CMXEntity& source)
{
    target.m_byFlags = source.m_byFlags;
    target.m_crLineColor = source.m_crLineColor;
    target.m_nLineType = source.m_nLineType;
    target.m_nLineWidth = source.m_nLineWidth;
    target.m_nLayerId = source.m_nLayerId;
}

// A cheap test before the costly geometry. Boxes that just touch, or lie apart by no more than the
// tolerance in x and y, count as meeting.
bool BoxesMeet(const CMXMBR& a, const CMXMBR& b, double dTolerance)
{
    return a.m_vtMin.x <= b.m_vtMax.x + dTolerance && b.m_vtMin.x <= a.m_vtMax.x + dTolerance &&
           a.m_vtMin.y <= b.m_vtMax.y + dTolerance && b.m_vtMin.y <= a.m_vtMax.y + dTolerance;
}

// A pair group of the cross-set passes: [joined entity, entity of A, entity of B].
struct PairGroup
{
    // Owned by the group until AppendPairChains passes it on. Null marks a dissolved group, which
    // stays in the list so that its members are still recognised.
    std::unique_ptr<CMXEntity> joined;
    CMXEntity* a = nullptr;
    CMXEntity* b = nullptr;
};

// Dissolves every group that holds a or b: their joined entities are freed and all
// entities involved handed back; a and b are then used (in a dissolved group).
void Dissolve(std::vector<PairGroup>& groups, CMXEntity* a, CMXEntity* b, CMXCursorList& output,
              std::vector<char>& usedA, std::vector<char>& usedB, int nA, int nB)
{
    bool bFound = false;
    for (PairGroup& group : groups) {
        // Groups are matched by id, and dissolved ones count too, so a further entity that touches
        // an old member is drawn in as well.
        const bool bHolds = (group.a && (group.a->m_nId == a->m_nId || group.a->m_nId == b->m_nId)) ||
                            (group.b && (group.b->m_nId == a->m_nId || group.b->m_nId == b->m_nId));
        if (!bHolds)
            continue;
        bFound = true;
        // If A1 was joined with B1 and A2 now meets B1, the line made of A1 and B1 is freed here,
        // and A1, B1 and A2 go to the output unjoined.
        group.joined.reset();
        if (group.a && group.b) {
            output.AddUniqueId(group.a);
            output.AddUniqueId(group.b);
        }
        output.AddUniqueId(a);
        output.AddUniqueId(b);
    }
    if (bFound) {
        // Added after the loop, because growing the vector inside it would invalidate the
        // references it runs on. The empty group records a and b as members for later calls.
        groups.push_back(PairGroup{nullptr, a, b});
        usedA[std::size_t(nA)] = 1;
        usedB[std::size_t(nB)] = 1;
    }
}

// Each group that still holds its joined entity becomes a chain [joined, a, b].
void AppendPairChains(std::vector<PairGroup>& groups, std::vector<std::unique_ptr<CMXCursorList>>& chains)
{
    for (PairGroup& group : groups) {
        if (!group.joined)
            continue;
        auto chain = std::make_unique<CMXCursorList>();
        // The chain takes over the joined entity; a and b remain the property of their data set.
        chain->AddTail(group.joined.release());
        chain->AddTail(group.a);
        chain->AddTail(group.b);
        chains.push_back(std::move(chain));
    }
}

std::vector<CMXEntity*> ListItems(const CMXCursorList& list)
{
    return std::vector<CMXEntity*>(list.begin(), list.end());
}

// Both nFrom and nTo are included, and a range that starts beyond its end adds nothing. A
// one-vertex source walked backwards from nCount - 2 is such a case: it starts at -1 and stops at
// once.
void AppendVertices(CMXVertexList& target, const CMXVertexList& source, int nFrom, int nTo, int nStep)
{
    for (int k = nFrom; nStep > 0 ? k <= nTo : k >= nTo; k += nStep)
        target.AddVertex(source.m_arrVertex[k]);
}

// The joined line of a and b by the ends that meet (0 first-first, 1 first-last,
// 2 last-first, 3 last-last).
std::unique_ptr<CMXLine> JoinLinePair(const CMXLine& a, const CMXLine& b, int nEnds)
{
    const CMXVertexList& va = a.m_mxVertices;
    const CMXVertexList& vb = b.m_mxVertices;
    std::unique_ptr<CMXLine> made;
    // One vertex of the meeting pair is kept in each case, so the joint is not doubled. For
    // first-first, a = (0,0),(5,0) and b = (0,0),(0,5) give (5,0),(0,0),(0,5): a is walked
    // backwards without its first vertex, then b follows whole.
    switch (nEnds) {
    case 2: // a's last meets b's first
        made = std::make_unique<CMXLine>(a);
        made->m_mxVertices.RemoveAt(made->m_mxVertices.m_nCount - 1);
        AppendVertices(made->m_mxVertices, vb, 0, vb.m_nCount - 1, 1);
        break;
    case 1: // a's first meets b's last
        made = std::make_unique<CMXLine>(b);
        made->m_mxVertices.RemoveAt(made->m_mxVertices.m_nCount - 1);
        AppendVertices(made->m_mxVertices, va, 0, va.m_nCount - 1, 1);
        break;
    case 3: // last meets last
        made = std::make_unique<CMXLine>(a);
        AppendVertices(made->m_mxVertices, vb, vb.m_nCount - 2, 0, -1);
        break;
    default: // first meets first
        made = std::make_unique<CMXLine>(a);
        made->m_mxVertices.RemoveAll();
        AppendVertices(made->m_mxVertices, va, va.m_nCount - 1, 1, -1);
        AppendVertices(made->m_mxVertices, vb, 0, vb.m_nCount - 1, 1);
        break;
    }
    made->m_nId = 0;
    made->ComputeLength();
    made->UpdateMBR();
    return made;
}

// Which end pair of a and b meets first, in the order first-first, first-last,
// last-first, last-last; -1 when none.
int MeetingEnds(const CMXLine& a, const CMXLine& b, double dTolerance)
{
    const CMXVertexList& va = a.m_mxVertices;
    const CMXVertexList& vb = b.m_mxVertices;
    const CMXVertex* aEnds[] = {&va.m_arrVertex[0], &va.m_arrVertex[va.m_nCount - 1]};
    const CMXVertex* bEnds[] = {&vb.m_arrVertex[0], &vb.m_arrVertex[vb.m_nCount - 1]};
    // k encodes the pair: k / 2 picks a's end and k % 2 picks b's, so 2 means a's last with b's
    // first, the numbering JoinLinePair switches on. Both lines need at least one vertex, which
    // CrossJoinLines checks beforehand.
    for (int k = 0; k < 4; ++k) {
        const CMXVertex& p = *aEnds[k / 2];
        const CMXVertex& q = *bEnds[k % 2];
        if (Meets(p.x, p.y, q.x, q.y, dTolerance))
            return k;
    }
    return -1;
}

// nLast is the last distinct vertex of a closed ring, nCount - 2, since the final vertex repeats
// the first. After it the walk wraps to 0.
int NextIndex(int i, int nLast)
{
    return i >= nLast ? 0 : i + 1;
}

// from and to run in parallel, as CountVertexMatches fills them. The 0 returned on failure is also
// a valid vertex index, so the caller must look at bFound.
int MatchedPartner(const std::vector<unsigned>& from, const std::vector<unsigned>& to, unsigned nIndex, bool& bFound)
{
    for (std::size_t k = 0; k < from.size(); ++k)
        if (from[k] == nIndex) {
            bFound = true;
            return static_cast<int>(to[k]);
        }
    bFound = false;
    return 0;
}

// Uses a fixed limit for each axis, height included, and not the join tolerance.
bool SameVertex(const CMXVertex& a, const CMXVertex& b)
{
    return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6 && std::fabs(a.z - b.z) <= 1e-6;
}

// Cuts out the first section that the ring walks twice (a spike), found as the first
// repeated vertex among the inner vertices.
void CutSpike(CMXVertexList& ring)
{
    for (int i = 1; i <= ring.m_nCount - 2; ++i)
        for (int j = i + 1; j <= ring.m_nCount - 2; ++j)
            if (SameVertex(ring.m_arrVertex[i], ring.m_arrVertex[j])) {
                // Removes vertices i + 1 to j and keeps i. In the ring A B C B D A, i is 1 and j
                // is 3, so position 2 is removed twice and A B D A remains.
                for (int k = j; k > i; --k)
                    ring.RemoveAt(i + 1);
                return;
            }
}

// An empty or non-numeric text gives 0, so a member without a value adds nothing to a sum.
double ParseNumber(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Writes six decimals, so 12.5 becomes "12.500000".
std::string FormatNumber(double dValue)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", dValue);
    return buffer;
}

} // namespace

void MXSetFrameworkAttributeReader(IMXFrameworkAttributeReader* reader)
{
    g_frameworkReader = reader;
}

IMXFrameworkAttributeReader* MXFrameworkAttributeReader()
{
    // A registered reader that is not connected is reported as null too, so callers have one case
    // to test.
    return g_frameworkReader && g_frameworkReader->IsConnected() ? g_frameworkReader : nullptr;
}

void MXSetJoinAttributeStore(IMXJoinAttributeStore* store)
{
    g_attributeStore = store;
}

IMXJoinAttributeStore* MXJoinAttributeStore()
{
    return g_attributeStore;
}

CMXJoin::CMXJoin() = default;

CMXJoin::~CMXJoin()
{
    Reset();
}

double CMXJoin::Tolerance()
{
    // Read from the settings at each call, so a changed value applies from the next pass on. A
    // negative setting counts as zero, where only equal coordinates meet.
    return std::max(0.0, MXAppSettings().Join_Tol);
}

void CMXJoin::SetTarget(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager)
{
    m_pDataSet = pDataSet;
    m_pDBEngine = pDBEngine;
    m_pUndoManager = pUndoManager;
}

short CMXJoin::SetMode(int nJoinBase, int bDeleteSources, int bAcreJoin, CMXSystemLayer* pTargetLayer)
{
    // Attributes can come from the database or from the framework, so one of them must be set
    // before this mode is chosen. A refusal also drops the picked entities and any uncommitted
    // results, and leaves the earlier mode in place.
    if (nJoinBase == MX_JOIN_BY_ATTRIBUTE && !m_pDBEngine && !m_pFramework) {
        Reset();
        MXMessageBox("DataBase가 연결되어있지 않습니다!", std::string(), MXPromptIcon::Warning);
        return -1;
    }
    m_nJoinBase = nJoinBase;
    m_bDeleteSources = bDeleteSources;
    m_bAcreJoin = bAcreJoin;
    m_pTargetLayer = pTargetLayer;
    return 1;
}

void CMXJoin::Reset()
{
    // These lists point to entities of the data set, so they are emptied without deleting
    // anything.
    m_listLineA.RemoveAll();
    m_listLineB.RemoveAll();
    m_listPolygonA.RemoveAll();
    m_listPolygonB.RemoveAll();
    // What was made and never committed is the engine's own.
    m_listKept.DeleteAllEntities();
    // Item 0 is the made entity; the items after it are sources owned elsewhere and must not be
    // destroyed. Committed chains are no longer in this array.
    for (const auto& chain : m_arrChains)
        if (chain->GetCount() > 0)
            MXDestroyEntity(chain->GetAt(0));
    m_arrChains.clear();
    m_arrMatchA.clear();
    m_arrMatchB.clear();
}

std::string CMXJoin::TableOf(const CMXEntity& entity) const
{
    if (!m_pDataSet)
        return {};
    const CMXSystemLayer* layer = m_pDataSet->FindSystemLayerById(entity.m_nLayerId);
    const CMXUserLayer* group = layer ? m_pDataSet->FindUserLayerById(layer->m_nUserLayerId) : nullptr;
    // The table carries the name of the user layer that holds the entity's system layer. The name
    // is empty when either layer cannot be found.
    return group ? group->m_pszName : std::string();
}

bool CMXJoin::FieldValue(CMXDBEngine& engine, const std::string& table, const CMXEntity& entity, int nField,
                         std::string& value)
{
    // The store is used without a test here, so callers must have made sure that one is
    // registered.
    IMXJoinAttributeStore* store = MXJoinAttributeStore();
    if (store->GetValue(engine, table, entity.m_nId, nField, value))
        return true;
    std::vector<std::string> history;
    // When the store has no current value, the entity's history stands in, with nField as the
    // position in it. A field missing there as well gives false and an empty text.
    if (store->GetHistoryValues(engine, entity.m_nId, history) && std::size_t(nField) < history.size()) {
        value = history[std::size_t(nField)];
        return true;
    }
    value.clear();
    return false;
}

bool CMXJoin::IsAttributeCompatible(const CMXEntity& first, const CMXEntity& second)
{
    switch (m_nJoinBase) {
    case MX_JOIN_BY_TERRAIN:
        return true;
    case MX_JOIN_BY_LAYER:
        return first.m_nLayerId == second.m_nLayerId;
    case MX_JOIN_BY_ATTRIBUTE:
        break;
    default:
        return false;
    }
    // The framework takes precedence over the database, and in this branch the layers are not
    // compared. Entities without attributes, or with different numbers of them, do not match; the
    // values are compared without regard to the case of ASCII letters.
    if (m_pFramework) {
        std::vector<std::string> firstValues;
        std::vector<std::string> secondValues;
        m_pFramework->ReadFeatureAttributes(first, firstValues);
        m_pFramework->ReadFeatureAttributes(second, secondValues);
        if (firstValues.empty() || firstValues.size() != secondValues.size())
            return false;
        for (std::size_t i = 0; i < firstValues.size(); ++i)
            if (strcasecmp(firstValues[i].c_str(), secondValues[i].c_str()) != 0)
                return false;
        return true;
    }
    if (first.m_nLayerId != second.m_nLayerId)
        return false;
    IMXJoinAttributeStore* store = MXJoinAttributeStore();
    // Without a database or a store there is nothing more to compare, so being in the same layer
    // is enough.
    if (!m_pDBEngine || !store)
        return true;
    const std::string table = TableOf(first);
    const std::vector<std::string> names = store->GetFieldNames(*m_pDBEngine, table);
    // The area, length and floor count are combined when the join is made, never compared;
    // the entity ids of a key field differ by nature.
    for (std::size_t j = store->HasKeyField(*m_pDBEngine, table) ? 1 : 0; j < names.size(); ++j) {
        const std::string& name = names[j];
        if (name == "UFID" || name == "면적" || name == "연장" || name == "층수")
            continue;
        std::string firstValue;
        std::string secondValue;
        // The results are not tested because a missing value comes back as an empty text: two
        // missing values are equal, and a missing one differs from a filled one.
        FieldValue(*m_pDBEngine, table, first, int(j), firstValue);
        FieldValue(*m_pDBEngine, table, second, int(j), secondValue);
        if (firstValue != secondValue)
            return false;
    }
    return true;
}

short CMXJoin::JoinLines()
{
    const std::vector<CMXEntity*> lines = ListItems(m_listLineA);
    // Returned before any chain is built, as a single line has nothing to join with.
    if (lines.size() < 2)
        return -1;
    const double dTolerance = Tolerance();
    std::vector<MXLineJoinItem> items(lines.size() * 2);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        auto* line = static_cast<CMXLine*>(lines[k]);
        // Each line must have at least one vertex, since its first and last are read without a
        // test.
        const CMXVertexList& vertices = line->m_mxVertices;
        MXLineJoinItem& start = items[2 * k];
        MXLineJoinItem& end = items[2 * k + 1];
        start.line = end.line = line;
        start.kind = 3;
        end.kind = 4;
        start.x = vertices.m_arrVertex[0].x;
        start.y = vertices.m_arrVertex[0].y;
        end.x = vertices.m_arrVertex[vertices.m_nCount - 1].x;
        end.y = vertices.m_arrVertex[vertices.m_nCount - 1].y;
    }

    // Pairing in index order, as every later end of another line would be tried, but
    // only among the ends near enough to meet.
    const EndGrid grid(items, dTolerance);
    for (int p = 0; p < int(items.size()); ++p) {
        for (const int q : grid.Near(items[std::size_t(p)].x, items[std::size_t(p)].y)) {
            // Pairs are tried once, and a line's own two ends are not paired with each other. A
            // flagged q is skipped but a flagged p goes on, so that further ends at the junction
            // are flagged too. If ends 1, 2 and 4 meet, 1 links to 2; then 1 meets 4, finds its
            // side taken, and all three are flagged.
            if (q <= p || q / 2 == p / 2 || items[std::size_t(q)].conflict)
                continue;
            const MXLineJoinItem& P = items[std::size_t(p)];
            const MXLineJoinItem& Q = items[std::size_t(q)];
            if (!Meets(P.x, P.y, Q.x, Q.y, dTolerance) || !IsAttributeCompatible(*P.line, *Q.line))
                continue;
            LinkEnds(items, p, q);
        }
    }

    // Junctions of three or more ends join nothing: chains turned towards them turn back.
    for (int i = 0; i < int(items.size()); ++i) {
        MXLineJoinItem& item = items[std::size_t(i)];
        if (!item.conflict)
            continue;
        // The turning starts at the neighbour and runs away from this item, so it must come before
        // Unlink clears the link that leads there.
        if (item.next >= 0 && items[std::size_t(item.next)].reversed)
            ReverseChain(items, item.next, false);
        else if (item.prev >= 0 && items[std::size_t(item.prev)].reversed)
            ReverseChain(items, item.prev, true);
        Unlink(items, i);
    }

    // Open chains start at their head: an effective start without a link before it
    // whose line links on; what is left linked after that are closed rings.
    for (const bool bRings : {false, true}) {
        for (int i = 0; i < int(items.size()); ++i) {
            const MXLineJoinItem& item = items[std::size_t(i)];
            // A chain starts at an unused effective start whose line links on at its other end. A
            // line without links fails the last test and gets no chain.
            if (item.kind == 0 || EffectiveKind(item) != 3 || items[std::size_t(Partner(i))].next < 0)
                continue;
            // Open chains go first so that none is entered in the middle: there the start of an
            // inner line has a link before it and is passed over. In the second pass any start of
            // a ring will do.
            if (!bRings && item.prev >= 0)
                continue;
            m_arrChains.push_back(BuildChain(items, i));
        }
    }
    return 1;
}

std::unique_ptr<CMXPolygon> CMXJoin::UnionPolygonPair(const CMXPolygon& u, const CMXPolygon& p)
{
    std::unique_ptr<CMXCursorList> result;
    if (!CMXGeosBridge().UnionPolygons(u, p, result) || !result)
        return nullptr;
    std::unique_ptr<CMXPolygon> union_;
    // Only a union that is one polygon is accepted. It is taken out of the list before
    // DeleteAllEntities, which would otherwise free it along with the rest.
    if (result->GetCount() == 1 && result->GetAt(0)->GetType() == MX_ENTITY_POLYGON) {
        union_.reset(static_cast<CMXPolygon*>(result->GetAt(0)));
        result->RemoveAll();
    }
    result->DeleteAllEntities();
    if (!union_)
        return nullptr;
    // The areas are computed on copies because UpdateArea writes to the polygon and the inputs are
    // const.
    CMXPolygon first(u);
    CMXPolygon second(p);
    first.UpdateArea();
    second.UpdateArea();
    union_->UpdateArea();
    // Overlapping polygons are refused here: areas of 100 and 50 that share 10 unite to 140, not
    // 150.
    if (!AreasAddUp(first.m_dArea, second.m_dArea, union_->m_dArea))
        return nullptr;
    TakeStyle(*union_, u);
    union_->m_pSystemLayer = u.m_pSystemLayer;
    union_->m_strUFID.clear();
    union_->UpdateMBR();
    return union_;
}

short CMXJoin::JoinPolygons()
{
    const std::vector<CMXEntity*> polygons = ListItems(m_listPolygonA);
    const std::size_t n = polygons.size();
    const double dTolerance = Tolerance();
    std::vector<char> taken(n, 0);
    // Neighbours: polygons whose boxes meet. Only they can union into one polygon.
    std::vector<std::size_t> byLeft(n);
    for (std::size_t i = 0; i < n; ++i)
        byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t a, std::size_t b) {
        return polygons[a]->m_mxMBR.m_vtMin.x < polygons[b]->m_mxMBR.m_vtMin.x;
    });
    std::vector<std::vector<std::size_t>> neighbours(n);
    for (std::size_t s = 0; s < n; ++s) {
        const std::size_t a = byLeft[s];
        for (std::size_t t = s + 1; t < n; ++t) {
            const std::size_t b = byLeft[t];
            // The boxes are sorted by their left edge, so once one starts too far right the later
            // ones do too. With a's right edge at 10 and a tolerance of 0.5, a box starting at
            // 10.6 ends the search.
            if (polygons[b]->m_mxMBR.m_vtMin.x > polygons[a]->m_mxMBR.m_vtMax.x + dTolerance)
                break;
            if (BoxesMeet(polygons[a]->m_mxMBR, polygons[b]->m_mxMBR, dTolerance)) {
                neighbours[a].push_back(b);
                neighbours[b].push_back(a);
            }
        }
    }
    // The sweep finds neighbours from left to right. Sorting puts them back in the order of the
    // picked list, so the groups grow in that order.
    for (auto& list : neighbours)
        std::sort(list.begin(), list.end());

    for (std::size_t i = 0; i < n; ++i) {
        if (taken[i])
            continue;
        auto* first = static_cast<CMXPolygon*>(polygons[i]);
        auto chain = std::make_unique<CMXCursorList>();
        std::unique_ptr<CMXPolygon> union_;
        std::vector<std::size_t> members{i};
        // The group grows from its first polygon through neighbours of its members; a
        // neighbour that fails now is tried again when a new member neighbours it.
        std::vector<std::size_t> pending(neighbours[i].begin(), neighbours[i].end());
        // Runs by index because pending grows inside the loop, which would invalidate iterators. A
        // polygon may stand in it several times; the taken flag stops it from being joined twice.
        for (std::size_t next = 0; next < pending.size(); ++next) {
            const std::size_t k = pending[next];
            if (taken[k] || k == i)
                continue;
            auto* candidate = static_cast<CMXPolygon*>(polygons[k]);
            // Attributes are compared with the group's first polygon, while the geometry is united
            // with everything gathered so far.
            if (!IsAttributeCompatible(*first, *candidate))
                continue;
            const CMXPolygon& current = union_ ? *union_ : *first;
            std::unique_ptr<CMXPolygon> grown = UnionPolygonPair(current, *candidate);
            if (!grown)
                continue;
            TakeStyle(*grown, *first);
            union_ = std::move(grown);
            // The first polygon is marked once something has joined it. One that stays alone
            // remains free for a later group, and in an acre join it is copied at the end.
            if (members.size() == 1)
                taken[i] = 1;
            taken[k] = 1;
            members.push_back(k);
            pending.insert(pending.end(), neighbours[k].begin(), neighbours[k].end());
        }
        if (!union_)
            continue;
        // The union goes in first and the sources after it, the layout that the commit, Reset and
        // ChainValues rely on.
        chain->AddTail(union_.release());
        for (const std::size_t k : members)
            chain->AddTail(polygons[k]);
        m_arrChains.push_back(std::move(chain));
    }
    if (m_bAcreJoin)
        for (std::size_t i = 0; i < n; ++i)
            if (!taken[i])
                m_listKept.AddTail(polygons[i]->Clone().release());
    return 1;
}

std::vector<std::string> CMXJoin::ChainValues(CMXDBEngine& engine, const CMXCursorList& chain)
{
    IMXJoinAttributeStore* store = MXJoinAttributeStore();
    // Item 0 is the new entity, so the values start from those of the first source.
    const CMXEntity& source = *chain.GetAt(1);
    const std::string table = TableOf(source);
    const std::vector<std::string> names = store->GetFieldNames(engine, table);
    std::vector<std::string> values;
    for (std::size_t j = 0; j < names.size(); ++j) {
        std::string value;
        if (store->GetValue(engine, table, source.m_nId, int(j), value)) {
            values.push_back(value);
            continue;
        }
        std::vector<std::string> history;
        if (store->GetHistoryValues(engine, source.m_nId, history)) {
            // The history holds a whole set of values, so it replaces what was gathered so far and
            // ends the loop. It may be shorter than the list of names, which is why the next loop
            // checks both sizes.
            values = history;
            break;
        }
        values.emplace_back();
    }
    // The joined entity covers all its sources: their areas and lengths add up, and it
    // is as high as the highest.
    for (std::size_t j = 1; j < names.size() && j < values.size(); ++j) {
        const std::string& name = names[j];
        const bool bSum = name == "면적" || name == "연장";
        if (!bSum && name != "층수")
            continue;
        // Areas "10.5" and "4" give "14.500000"; floor counts "3" and "5" give "5".
        double dSum = 0.0;
        long nMax = 0;
        bool bFirst = true;
        for (int m = 1; m < chain.GetCount(); ++m) {
            const CMXEntity& member = *chain.GetAt(m);
            std::string value;
            FieldValue(engine, TableOf(member), member, int(j), value);
            if (bSum) {
                dSum += ParseNumber(value);
                continue;
            }
            const long nFloors = std::strtol(value.c_str(), nullptr, 10);
            // The first member sets the maximum whatever its value, so the starting 0 does not
            // take part in the comparison.
            if (bFirst || nFloors >= nMax)
                nMax = nFloors;
            bFirst = false;
        }
        values[j] = bSum ? FormatNumber(dSum) : std::to_string(nMax);
    }
    return values;
}

void CMXJoin::RecordChainAttributes(CMXDBEngine& engine, const CMXCursorList& chain)
{
    IMXJoinAttributeStore* store = MXJoinAttributeStore();
    const std::vector<std::string> values = ChainValues(engine, chain);
    const CMXEntity& made = *chain.GetAt(0);
    // The chain is walked from item 0, so the joined entity gets a record under its own id too.
    // The new id must be settled by then, which is why this runs after the commit.
    for (CMXEntity* member : chain)
        store->AddChangeRecord(engine, member->m_nId, made.m_nId, TableOf(*member), MX_MODE_JOIN, values);
}

int CMXJoin::CreateJoinedEntities()
{
    if (!m_pDataSet)
        return 1;
    // With no target layer given, the joined entity stays in the layer it took from its source.
    const bool bToTarget = (m_nJoinBase == MX_JOIN_BY_TERRAIN || m_bAcreJoin) && m_pTargetLayer;
    // Every joined entity goes in first; a chain whose entity the data set refuses
    // (its layer is gone) is dropped and its sources stay as they are.
    std::vector<std::unique_ptr<CMXCursorList>> committed;
    for (auto& chain : m_arrChains) {
        CMXEntity* made = chain->GetAt(0);
        assert(made != nullptr && "pNewEntity != NULL");
        if (!made)
            continue;
        if (bToTarget)
            made->m_nLayerId = m_pTargetLayer->m_nLayerId;
        if (m_pDataSet->AddEntity(made) != MX_RESULT_SUCCESS) {
            MXDestroyEntity(made);
            // The freed entity's pointer is cleared from the chain, so nothing can reach or free
            // it again.
            chain->SetAt(0, nullptr);
            continue;
        }
        committed.push_back(std::move(chain));
    }
    // The joined entities now belong to the data set. Emptying the array keeps a later Reset from
    // destroying them.
    m_arrChains.clear();
    CMXCursorList kept;
    if (m_bAcreJoin) {
        for (CMXEntity* copy : m_listKept) {
            if (m_pTargetLayer)
                copy->m_nLayerId = m_pTargetLayer->m_nLayerId;
            if (m_pDataSet->AddEntity(copy) == MX_RESULT_SUCCESS)
                kept.AddTail(copy);
            else
                MXDestroyEntity(copy);
        }
        // The copies have been taken by the data set or destroyed, so the list is emptied without
        // deleting them.
        m_listKept.RemoveAll();
    }

    // The two lists run in parallel, with a null closing each chain's part. If J1 comes from S1
    // and S2, and J2 from S3 to S5, made is J1, null, J2, null and sources is S1, S2, null, S3,
    // S4, S5, null.
    CMXCursorList made;
    CMXCursorList sources;
    for (const auto& chain : committed) {
        made.AddTail(chain->GetAt(0));
        made.AddTail(nullptr);
        for (int m = 1; m < chain->GetCount(); ++m)
            sources.AddTail(chain->GetAt(m));
        sources.AddTail(nullptr);
    }
    // A join by layer replaces its sources whatever the delete setting says; in the other two
    // modes they go only when that setting asks for it.
    const bool bKeepSources =
        (m_nJoinBase == MX_JOIN_BY_TERRAIN || m_nJoinBase == MX_JOIN_BY_ATTRIBUTE) && !m_bDeleteSources;
    if (bKeepSources) {
        if (m_pUndoManager && !committed.empty())
            m_pUndoManager->AddRecord(MX_UNDO_ADDED, &made, MX_OPERATION_JOIN_KEEPING_SOURCES, &sources);
        if (m_pUndoManager && kept.GetCount() > 0)
            m_pUndoManager->AddRecord(MX_UNDO_ADDED, &kept, MX_OPERATION_JOIN_KEEPING_SOURCES);
    } else if (!committed.empty()) {
        // The nulls that separate the chains are left out here, while the undo record below gets
        // the list with them.
        std::vector<CMXEntity*> leaving;
        for (CMXEntity* source : sources)
            if (source)
                leaving.push_back(source);
        MXRemoveEntities(*m_pDataSet, leaving);
        if (m_pUndoManager)
            m_pUndoManager->AddModifyRecord(&sources, &made, MX_MODE_JOIN);
    }

    if (m_nJoinBase == MX_JOIN_BY_ATTRIBUTE && m_pDBEngine && MXJoinAttributeStore())
        for (const auto& chain : committed)
            RecordChainAttributes(*m_pDBEngine, *chain);
    return 1;
}

// ---------------------------------------------------------------- two sets

int CMXJoin::CrossJoinLines(CMXCursorList& output)
{
    const std::vector<CMXEntity*> setA = ListItems(m_listLineA);
    const std::vector<CMXEntity*> setB = ListItems(m_listLineB);
    const double dTolerance = Tolerance();
    std::vector<char> usedA(setA.size(), 0);
    std::vector<char> usedB(setB.size(), 0);
    std::vector<PairGroup> groups;
    for (std::size_t ia = 0; ia < setA.size(); ++ia) {
        if (usedA[ia])
            continue;
        auto* a = static_cast<CMXLine*>(setA[ia]);
        if (a->m_mxVertices.m_nCount < 1)
            continue;
        for (std::size_t ib = 0; ib < setB.size(); ++ib) {
            auto* b = static_cast<CMXLine*>(setB[ib]);
            // An entity picked in both sets must not be joined with itself.
            if (b->m_nId == a->m_nId || b->m_mxVertices.m_nCount < 1 || !BoxesMeet(a->m_mxMBR, b->m_mxMBR, dTolerance))
                continue;
            const int nEnds = MeetingEnds(*a, *b, dTolerance);
            if (nEnds < 0)
                continue;
            // a or b already has a partner, so this is a junction: rather than choose between the
            // pairs, the earlier one is undone. The inner loop goes on after a join precisely to
            // find such further partners.
            if (usedA[ia] || usedB[ib]) {
                Dissolve(groups, a, b, output, usedA, usedB, int(ia), int(ib));
                continue;
            }
            std::unique_ptr<CMXLine> made = JoinLinePair(*a, *b, nEnds);
            // The lengths are cut to whole units and may differ by one. 10.7 and 5.6 give 16.3,
            // cut to 16: a joined line of 17.2 passes as 17, one of 18.0 is refused.
            const long long nSum = static_cast<long long>(a->m_dLength + b->m_dLength);
            const long long nMade = static_cast<long long>(made->m_dLength);
            if (std::llabs(nSum - nMade) > 1 || made->m_dLength == 0.0)
                continue;
            // JoinLinePair copies b when a's first vertex meets b's last, so the style is set from
            // a here whichever line was copied.
            TakeStyle(*made, *a);
            groups.push_back(PairGroup{std::move(made), a, b});
            usedA[ia] = 1;
            usedB[ib] = 1;
        }
    }
    AppendPairChains(groups, m_arrChains);
    return 1;
}

int CMXJoin::CountVertexMatches(const CMXPolygon& p, const CMXPolygon& q)
{
    // The matches are members that HasOppositeDirections and MergePolygonPair read afterwards, so
    // this must have run last for the very pair they are given.
    m_arrMatchA.clear();
    m_arrMatchB.clear();
    const CMXVertexList* ringP = p.GetRing(0);
    const CMXVertexList* ringQ = q.GetRing(0);
    if (!ringP || !ringQ)
        return 0;
    const double dTolerance = Tolerance();
    // The closing vertex repeats the first and is left out. The outer loop runs over p, so the
    // indices in m_arrMatchA ascend and the partner of each stands at the same position in
    // m_arrMatchB.
    for (int i = 0; i < ringP->m_nCount - 1; ++i)
        for (int j = 0; j < ringQ->m_nCount - 1; ++j) {
            const CMXVertex& a = ringP->m_arrVertex[i];
            const CMXVertex& b = ringQ->m_arrVertex[j];
            if (Meets(a.x, a.y, b.x, b.y, dTolerance)) {
                m_arrMatchA.push_back(unsigned(i));
                m_arrMatchB.push_back(unsigned(j));
            }
        }
    return static_cast<int>(m_arrMatchA.size());
}

bool CMXJoin::HasOppositeDirections(const CMXPolygon& p, const CMXPolygon& q) const
{
    if (m_arrMatchA.size() < 2 || !p.GetRing(0) || !q.GetRing(0))
        return false;
    // The first two matches show which way the shared section runs. A step from 0 to the last
    // vertex goes backwards across the ring's seam, and one from the last to 0 goes forwards,
    // although the plain comparison would say the reverse.
    auto direction = [](const std::vector<unsigned>& matches, int nLast) {
        const int first = int(matches[0]);
        const int second = int(matches[1]);
        if (first == 0 && second == nLast)
            return -1;
        if (first == nLast && second == 0)
            return 1;
        return second > first ? 1 : -1;
    };
    const int dirP = direction(m_arrMatchA, p.GetRing(0)->m_nCount - 2);
    const int dirQ = direction(m_arrMatchB, q.GetRing(0)->m_nCount - 2);
    // Both values are 1 or -1, so the test holds when they differ. Matches 1, 2 in p and 0, 3 in
    // q, both rings having four distinct vertices, give 1 and -1: the shared edge is walked in
    // opposite directions.
    return dirP * dirQ <= 0;
}

void CMXJoin::BuildMergedRing(CMXVertexList& out, const CMXVertexList& p, const CMXVertexList& q, int nStartP,
                              int nEndP, int nStartQ, int nEndQ)
{
    out.RemoveAll();
    const int nLastP = p.m_nCount - 2;
    const int nLastQ = q.m_nCount - 2;
    // An index outside its ring leaves out empty, which MergePolygonPair takes as no result.
    if (nLastP < 0 || nLastQ < 0 || nStartP > nLastP || nEndP > nLastP || nStartQ > nLastQ || nEndQ > nLastQ)
        return;
    // Walks from p's start along q to the end of the shared section, then along the rest of p back
    // to the start. For P = (0,0),(1,0),(1,1),(0,1) and Q = (1,0),(2,0),(2,1),(1,1), with starts 1
    // and 0 and ends 2 and 3, this gives (1,0),(2,0),(2,1),(1,1),(0,1),(0,0),(1,0).
    out.AddVertex(p.m_arrVertex[nStartP]);
    for (int j = NextIndex(nStartQ, nLastQ), nSteps = 0; j != nEndQ && nSteps <= nLastQ;
         j = NextIndex(j, nLastQ), ++nSteps)
        out.AddVertex(q.m_arrVertex[j]);
    out.AddVertex(p.m_arrVertex[nEndP]);
    for (int i = NextIndex(nEndP, nLastP), nSteps = 0; i != nStartP && nSteps <= nLastP;
         i = NextIndex(i, nLastP), ++nSteps)
        out.AddVertex(p.m_arrVertex[i]);
    out.AddVertex(p.m_arrVertex[nStartP]);
}

void CMXJoin::ReverseOuterRing(CMXPolygon& polygon)
{
    CMXVertexList* ring = polygon.GetRing(0);
    // The whole list is turned, closing vertex included, so the ring stays closed.
    if (ring)
        std::reverse(ring->m_arrVertex, ring->m_arrVertex + ring->m_nCount);
}

std::unique_ptr<CMXPolygon> CMXJoin::MergePolygonPair(const CMXPolygon& a, const CMXPolygon& b)
{
    const CMXVertexList* ringA = a.GetRing(0);
    const CMXVertexList* ringB = b.GetRing(0);
    if (!ringA || !ringB || m_arrMatchA.size() < 2)
        return nullptr;
    const int nLastA = ringA->m_nCount - 2;
    int nStartA = int(m_arrMatchA.front());
    int nEndA = int(m_arrMatchA.back());
    int nStartB = int(m_arrMatchB.front());
    int nEndB = int(m_arrMatchB.back());
    bool bEnds = true;
    if (nStartA == 0 && nEndA == nLastA) {
        // The shared section runs over a's first vertex.
        if (int(m_arrMatchA.size()) < nLastA) {
            // Looks for the gap in the matched indices: the shared section ends before it and
            // begins after it. With a's distinct vertices 0 to 5 and matches 0, 1 and 5, k stops
            // at 1, so the start becomes 1 and the end 5, and the section 5, 0, 1 lies across the
            // seam.
            std::size_t k = 0;
            while (k + 1 < m_arrMatchA.size() && m_arrMatchA[k + 1] == m_arrMatchA[k] + 1)
                ++k;
            nStartA = int(m_arrMatchA[k]);
            nStartB = int(m_arrMatchB[k]);
            if (k + 1 < m_arrMatchA.size()) {
                nEndA = int(m_arrMatchA[k + 1]);
                nEndB = int(m_arrMatchB[k + 1]);
            }
        } else {
            nEndB = MatchedPartner(m_arrMatchA, m_arrMatchB, 0, bEnds);
            nEndA = 0;
            if (!bEnds) {
                nEndB = MatchedPartner(m_arrMatchA, m_arrMatchB, 2, bEnds);
                nEndA = 2;
            }
        }
    }
    std::unique_ptr<CMXPolygon> result;
    if (bEnds) {
        CMXVertexList ring1;
        CMXVertexList ring2;
        // The matches do not tell which way round encloses both polygons, so both are built and
        // the larger is kept. For two squares that share an edge, the second ring just runs along
        // that edge and back, with an area of 0.
        BuildMergedRing(ring1, *ringA, *ringB, nStartA, nEndA, nStartB, nEndB);
        BuildMergedRing(ring2, *ringA, *ringB, nEndA, nStartA, nEndB, nStartB);
        CMXVertexList& chosen = ring2.m_nCount > 0 && RingArea(ring2) > RingArea(ring1) ? ring2 : ring1;
        if (chosen.m_nCount > 0) {
            result = std::make_unique<CMXPolygon>(a);
            result->m_nId = 0;
            result->m_ringList.clear();
            result->m_ringList.push_back(std::make_unique<CMXVertexList>(chosen));
            // With more than two shared vertices the ring may walk part of the shared section
            // there and back; that part is cut out before the area is checked.
            if (m_arrMatchA.size() > 2)
                CutSpike(*result->m_ringList[0]);
            // Ring 0 is the outline just built; the further rings of both polygons are carried
            // over as they are.
            for (const CMXPolygon* source : {&a, &b})
                for (int r = 1; r < source->GetRingCount(); ++r)
                    result->m_ringList.push_back(std::make_unique<CMXVertexList>(*source->GetRing(r)));
            CMXPolygon first(a);
            CMXPolygon second(b);
            first.UpdateArea();
            second.UpdateArea();
            result->UpdateArea();
            result->UpdateMBR();
            if (!AreasAddUp(first.m_dArea, second.m_dArea, result->m_dArea) || result->m_dArea == 0.0)
                result.reset();
        }
    }
    // When the walk along the vertices gives no ring whose area adds up, the geometric union is
    // tried instead, under the same area rule.
    if (!result)
        result = UnionPolygonPair(a, b);
    return result;
}

int CMXJoin::CrossJoinPolygons(CMXCursorList& output)
{
    const std::vector<CMXEntity*> setA = ListItems(m_listPolygonA);
    const std::vector<CMXEntity*> setB = ListItems(m_listPolygonB);
    const double dTolerance = Tolerance();
    std::vector<char> usedA(setA.size(), 0);
    std::vector<char> usedB(setB.size(), 0);
    std::vector<PairGroup> groups;
    for (std::size_t ia = 0; ia < setA.size(); ++ia) {
        if (usedA[ia])
            continue;
        auto* a = static_cast<CMXPolygon*>(setA[ia]);
        for (std::size_t ib = 0; ib < setB.size(); ++ib) {
            auto* b = static_cast<CMXPolygon*>(setB[ib]);
            if (b->m_nId == a->m_nId || !BoxesMeet(a->m_mxMBR, b->m_mxMBR, dTolerance))
                continue;
            // A shared edge needs at least two matching vertices; polygons that touch in a single
            // one are passed over.
            if (CountVertexMatches(*a, *b) <= 1 || !IsAttributeCompatible(*a, *b))
                continue;
            if (usedA[ia] || usedB[ib]) {
                Dissolve(groups, a, b, output, usedA, usedB, int(ia), int(ib));
                continue;
            }
            // The merge walks the rings in opposite directions; the data set's polygon
            // is never turned, only the working copy.
            CMXPolygon working(*b);
            if (!HasOppositeDirections(*a, working)) {
                ReverseOuterRing(working);
                // Turning the ring renumbers its vertices, so the earlier matches no longer fit:
                // in a closed ring of five, index 1 becomes 3.
                CountVertexMatches(*a, working);
            }
            std::unique_ptr<CMXPolygon> merged = MergePolygonPair(*a, working);
            if (!merged)
                continue;
            TakeStyle(*merged, *a);
            merged->m_pSystemLayer = a->m_pSystemLayer;
            // The group holds b itself and not the working copy, since the chain must name the
            // data set's own entities as sources.
            groups.push_back(PairGroup{std::move(merged), a, b});
            usedA[ia] = 1;
            usedB[ib] = 1;
        }
    }
    AppendPairChains(groups, m_arrChains);
    return 1;
}

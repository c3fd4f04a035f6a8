/*
 * Manages a growable array of points that the list owns through a raw pointer, with a count of
 * points in use and a separate capacity. Insertion and appending make room through Reserve, which
 * may replace the array, so pointers and references to vertices do not survive them. The
 * coordinate versions of the editing methods wrap the vertex versions.
 */
#include "Vector/Data/MXVertexList.h"

#include "Vector/Data/MXMBR.h"

#include <algorithm>
#include <climits>
#include <utility>

CMXVertexList::CMXVertexList(const CMXVertexList& other)
{
    *this = other;
}

CMXVertexList::CMXVertexList(CMXVertexList&& other) noexcept
{
    *this = std::move(other);
}

CMXVertexList& CMXVertexList::operator=(const CMXVertexList& other)
{
    if (this == &other)
        return *this;
    const int nCount = other.UsedCount();
    // The new array is made before the old one is deleted, so a failed allocation leaves this list
    // as it was. The copy's capacity is cut to the points in use.
    CMXVertex* pCopy = nCount > 0 ? new CMXVertex[nCount] : nullptr;
    std::copy(other.m_arrVertex, other.m_arrVertex + nCount, pCopy);
    delete[] m_arrVertex;
    m_arrVertex = pCopy;
    m_nCount = nCount;
    m_nCapacity = nCount;
    return *this;
}

CMXVertexList& CMXVertexList::operator=(CMXVertexList&& other) noexcept
{
    if (this == &other)
        return *this;
    delete[] m_arrVertex;
    m_arrVertex = other.m_arrVertex;
    m_nCount = other.m_nCount;
    m_nCapacity = other.m_nCapacity;
    // The source must let go of the array, or both destructors would delete it.
    other.m_arrVertex = nullptr;
    other.m_nCount = 0;
    other.m_nCapacity = 0;
    return *this;
}

CMXVertexList::~CMXVertexList()
{
    delete[] m_arrVertex;
}

// Discards the old points and fills the new slots with the unset position. The count m_nCount is
// not changed here; the caller has to set it.
void CMXVertexList::AllocVertices(int nCount)
{
    delete[] m_arrVertex;
    m_arrVertex = nCount > 0 ? new CMXVertex[nCount] : nullptr;
    m_nCapacity = nCount > 0 ? nCount : 0;
}

bool CMXVertexList::Reserve(long long nCount)
{
    // The size arrives as a long long so that a caller's sum cannot overflow before this check.
    if (nCount > INT_MAX)
        return false;
    if (nCount <= m_nCapacity)
        return true;
    // Doubling keeps point-by-point building linear.
    const long long nGrown = std::max<long long>({nCount, 2LL * m_nCapacity, 8LL});
    // A full array of 8 asked for 9 grows to 16, an empty one asked for 1 gets 8, and one of 16
    // asked for 100 gets 100. Doubling is capped at INT_MAX.
    const int nCapacity = static_cast<int>(std::min<long long>(nGrown, INT_MAX));
    CMXVertex* pGrown = new CMXVertex[nCapacity];
    std::copy(m_arrVertex, m_arrVertex + UsedCount(), pGrown);
    delete[] m_arrVertex;
    m_arrVertex = pGrown;
    m_nCapacity = nCapacity;
    return true;
}

bool CMXVertexList::InsertAt(int nIndex, const CMXVertex& vertex)
{
    const int nCount = UsedCount();
    if (nIndex < 0 || nIndex > nCount)
        return false;
    // The vertex may live in this list's own array, which Reserve may replace.
    const CMXVertex copy = vertex;
    if (!Reserve(static_cast<long long>(nCount) + 1))
        return false;
    // Source and target overlap, so the copy runs from the end. Inserting X at 1 into A B C moves
    // C, then B, and X takes the freed slot: A X B C.
    std::copy_backward(m_arrVertex + nIndex, m_arrVertex + nCount, m_arrVertex + nCount + 1);
    m_arrVertex[nIndex] = copy;
    m_nCount = nCount + 1;
    return true;
}

bool CMXVertexList::InsertXYZAt(int nIndex, double dX, double dY, double dZ)
{
    return InsertAt(nIndex, CMXVertex(dX, dY, dZ));
}

bool CMXVertexList::RemoveAt(int nIndex)
{
    const int nCount = UsedCount();
    if (nIndex < 0 || nIndex >= nCount)
        return false;
    if (nCount == 1) {
        // An emptied list holds no array, as after RemoveAll.
        RemoveAll();
        return true;
    }
    // Closing the gap copies toward the front, where a forward copy is correct despite the
    // overlap. The capacity stays, ready for later insertions.
    std::copy(m_arrVertex + nIndex + 1, m_arrVertex + nCount, m_arrVertex + nIndex);
    m_nCount = nCount - 1;
    return true;
}

bool CMXVertexList::MoveVertexByVertex(int nIndex, const CMXVertex& offset)
{
    if (nIndex < 0 || nIndex >= UsedCount())
        return false;
    m_arrVertex[nIndex].OffsetByVertex(offset);
    return true;
}

bool CMXVertexList::MoveVertex(int nIndex, double dX, double dY, double dZ)
{
    return MoveVertexByVertex(nIndex, CMXVertex(dX, dY, dZ));
}

void CMXVertexList::RemoveAll()
{
    delete[] m_arrVertex;
    m_arrVertex = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
}

void CMXVertexList::Move(double dX, double dY, double dZ)
{
    for (int i = 0; i < UsedCount(); ++i)
        m_arrVertex[i].Offset(dX, dY, dZ);
}

void CMXVertexList::MoveByVertex(const CMXVertex& offset)
{
    Move(offset.x, offset.y, offset.z);
}

void CMXVertexList::Append(const CMXVertexList& other)
{
    // Both counts are fixed before the array changes, so appending a list of 3 to itself gives 6.
    const int nCount = UsedCount();
    const int nOther = other.UsedCount();
    if (nOther == 0 || !Reserve(static_cast<long long>(nCount) + nOther))
        return;
    // Read the source only after Reserve: when it is this list, its array has moved.
    std::copy(other.m_arrVertex, other.m_arrVertex + nOther, m_arrVertex + nCount);
    m_nCount = nCount + nOther;
}

CMXVertex CMXVertexList::PopNearestVertex(const CMXVertex& point)
{
    const int nCount = UsedCount();
    // A real vertex may have these coordinates too, so callers that must tell the cases apart
    // should check the count first.
    if (nCount == 0)
        return {-1.0, -1.0, -1.0};
    int nBest = 0;
    double dBest = point.Distance2D(m_arrVertex[0]);
    for (int i = 1; i < nCount; ++i) {
        const double d = point.Distance2D(m_arrVertex[i]);
        // The strict comparison keeps the earliest of equally near vertices; z plays no part in
        // the distance.
        if (d < dBest) {
            dBest = d;
            nBest = i;
        }
    }
    // The vertex is copied out first, because RemoveAt overwrites its slot or frees the array.
    const CMXVertex nearest = m_arrVertex[nBest];
    RemoveAt(nBest);
    return nearest;
}

void CMXVertexList::SetRectangle(const CMXMBR& rect)
{
    const double x0 = rect.m_vtMin.x, y0 = rect.m_vtMin.y, x1 = rect.m_vtMax.x, y1 = rect.m_vtMax.y;
    // Resetting only the count lets the existing array be reused. The corners run from the minimum
    // and close the ring: (0, 0) to (4, 2) gives (0, 0), (4, 0), (4, 2), (0, 2), (0, 0).
    m_nCount = 0;
    AddXYZ(x0, y0, 0.0);
    AddXYZ(x1, y0, 0.0);
    AddXYZ(x1, y1, 0.0);
    AddXYZ(x0, y1, 0.0);
    AddXYZ(x0, y0, 0.0);
}

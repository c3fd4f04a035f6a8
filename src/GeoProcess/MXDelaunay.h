#pragma once
// Delaunay triangulation of control points used as a piecewise-affine (rubber-sheet)
// mapping. Each control point has a position before the mapping (x, y: the
// triangulation is built on it) and after it (x2, y2). Every triangle is an affine
// warping fitted to its three corner pairs; a point maps forward through the triangle
// of the first positions that holds it and back through the triangle of the second
// positions that holds it, and through the nearest triangle when none does.
#include "GeoProcess/MXPoint2D.h"
#include "GeoProcess/MXWarping.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <vector>

class CMXDelaunayVertex
{
public:
    CMXDelaunayVertex() = default;
    CMXDelaunayVertex(double dX, double dY, double dX2, double dY2) : x(dX), y(dY), x2(dX2), y2(dY2) {}

    // Sets the first pair and zeroes the second.
    void Init(double dX, double dY);
    void SetX2(double dX2) { x2 = dX2; }
    void SetY2(double dY2) { y2 = dY2; }
    double GetX() const { return x; }
    double GetY() const { return y; }
    double GetX2() const { return x2; }
    double GetY2() const { return y2; }

    // By x, then y: only the first pair counts, so a set holds one vertex per position.
    bool operator<(const CMXDelaunayVertex& other) const { return x < other.x || (x == other.x && y < other.y); }

    double x = 0.0;
    double y = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

using CMXDelaunayVertexSet = std::set<CMXDelaunayVertex>;

// Told now and then how many of the points the triangulation has put in (of all it takes);
// answering false stops it, and it makes nothing.
using MXDelaunayProgress = std::function<bool(std::size_t nDone, std::size_t nTotal)>;

// An edge with its smaller vertex (vertex order) first.
class CMXDelaunayEdge
{
public:
    CMXDelaunayEdge(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB);
    bool operator<(const CMXDelaunayEdge& other) const;

    const CMXDelaunayVertex* m_pLow;
    const CMXDelaunayVertex* m_pHigh;
};

using CMXDelaunayEdgeSet = std::set<CMXDelaunayEdge>;

// The control points (the source array gets (x, y) of A, B, C, the target array (x2, y2))
// are loaded when the triangle is first fitted: a triangulation makes a great many
// triangles, and two heap blocks each would cost more than the triangulation itself.
// Until then the corners are read from the vertices, which must live as long.
class CMXDelaunayTriangle : public CMXWarping
{
public:
    // Computes the circumcircle of the first pairs.
    CMXDelaunayTriangle(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB, const CMXDelaunayVertex* pC);
    // From three consecutive vertices.
    explicit CMXDelaunayTriangle(const CMXDelaunayVertex* pCorners);

    // By circumcentre x, then y, then by the corners: two triangles with one
    // circumcentre (the halves of a square) are two triangles.
    bool operator<(const CMXDelaunayTriangle& other) const;

    // Loads the control points (once), then fits them as CMXWarping::Fit does.
    int Fit();
    // Copies the corners into the control points unless they are there already; from then
    // on the triangle no longer needs its vertices.
    void LoadControlPoints();

    const CMXDelaunayVertex* GetVertex(int nIndex) const { return m_pCorners[nIndex]; }
    // Inside or on the border of the triangle of the first (0) or second (1) pairs.
    bool Contains(double dX, double dY, int nSet) const;
    // Distance to the nearest edge of the triangle of the first (0) or second (1) pairs.
    double DistanceTo(double dX, double dY, int nSet) const;
    CMXPoint2D MapForward(const CMXPoint2D& p) const { return TransformPoint(p); }
    CMXPoint2D MapInverse(const CMXPoint2D& p) const { return TransformPointInverse(p); }
    // The vertex lies right of the circumcircle, so no later vertex of an x-sorted sweep
    // can fall into it.
    bool IsCompletedBy(const CMXDelaunayVertex& vertex) const { return vertex.x > m_dCentreX + m_dRadius; }
    bool IsInCircumcircle(const CMXDelaunayVertex& vertex) const;

    double GetCentreX() const { return m_dCentreX; }
    double GetCentreY() const { return m_dCentreY; }
    double GetRadius() const { return m_dRadius; }

    // The circumcircle (centre, squared radius) as the triangulation computed it for its
    // triangle order; only the triangulation makes one.
    class KnownCircle
    {
        friend class CMXDelaunay;
        friend class CMXDelaunayTriangle;
        KnownCircle(double dCentreX, double dCentreY, double dSquaredRadius)
            : m_dCentreX(dCentreX), m_dCentreY(dCentreY), m_dSquaredRadius(dSquaredRadius)
        {}
        double m_dCentreX;
        double m_dCentreY;
        double m_dSquaredRadius;
    };
    // The same triangle as the first constructor makes, without computing the circle again.
    CMXDelaunayTriangle(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB, const CMXDelaunayVertex* pC,
                        const KnownCircle& circle);

private:
    // Corner i of the first (0) or second (1) pairs: the control point once loaded, else
    // the vertex's.
    CMXPoint2D Corner(int i, int nSet) const;

    const CMXDelaunayVertex* m_pCorners[3];
    double m_dCentreX = 0.0;
    double m_dCentreY = 0.0;
    double m_dRadius = 0.0;
    double m_dEnlargedSquaredRadius = 0.0;
};

// Blocks of one size carved from larger pieces, for the nodes of triangle sets: a
// triangulation makes a great many triangles at once, and one general heap block each
// would cost more than the triangulation itself. Freed blocks are kept for reuse; the
// pieces go back when the pool goes (with the last set or node that uses it). Sets moved
// from one another share their pool, so blocks are handed out under a lock.
class CMXDelaunayBlockPool
{
public:
    CMXDelaunayBlockPool(std::size_t nSize, std::size_t nAlignment);
    ~CMXDelaunayBlockPool();
    CMXDelaunayBlockPool(const CMXDelaunayBlockPool&) = delete;
    CMXDelaunayBlockPool& operator=(const CMXDelaunayBlockPool&) = delete;

    void* Allocate();
    void Deallocate(void* pBlock) noexcept;
    // Whether the pool hands out blocks for objects of this size and alignment.
    bool Fits(std::size_t nSize, std::size_t nAlignment) const
    {
        return nSize == m_nRequested && nAlignment <= m_nAlignment;
    }

private:
    struct FreeBlock
    {
        FreeBlock* pNext;
    };
    void AddPiece();

    std::mutex m_mutex;
    std::size_t m_nRequested;
    std::size_t m_nAlignment;
    std::size_t m_nBlockSize;
    std::size_t m_nPieceBlocks;
    FreeBlock* m_pFree = nullptr;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    std::vector<void*> m_pieces;
};

// Allocates single objects from a pool of its own, made on the first allocation; anything
// else (arrays, other sizes) from the general heap. A copied container starts a pool of
// its own; moved and swapped containers take theirs along.
template <class T> class CMXDelaunayPoolAllocator
{
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    CMXDelaunayPoolAllocator() noexcept = default;
    template <class U>
    CMXDelaunayPoolAllocator(const CMXDelaunayPoolAllocator<U>& other) noexcept : m_pool(other.m_pool)
    {}

    CMXDelaunayPoolAllocator select_on_container_copy_construction() const { return CMXDelaunayPoolAllocator(); }

    T* allocate(std::size_t n)
    {
        if (n == 1 && !m_pool)
            m_pool = std::make_shared<CMXDelaunayBlockPool>(sizeof(T), alignof(T));
        if (n == 1 && m_pool->Fits(sizeof(T), alignof(T)))
            return static_cast<T*>(m_pool->Allocate());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1 && m_pool && m_pool->Fits(sizeof(T), alignof(T)))
            m_pool->Deallocate(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <class U> bool operator==(const CMXDelaunayPoolAllocator<U>& other) const noexcept
    {
        return m_pool == other.m_pool;
    }

private:
    template <class U> friend class CMXDelaunayPoolAllocator;
    std::shared_ptr<CMXDelaunayBlockPool> m_pool;
};

using CMXDelaunayTriangleSet =
    std::set<CMXDelaunayTriangle, std::less<CMXDelaunayTriangle>, CMXDelaunayPoolAllocator<CMXDelaunayTriangle>>;

class CMXDelaunay
{
public:
    CMXDelaunay();
    ~CMXDelaunay();
    CMXDelaunay(const CMXDelaunay&) = delete;
    CMXDelaunay& operator=(const CMXDelaunay&) = delete;

    // Adds the triangles of the vertices (kept with those already there) and fits every
    // triangle. The vertex set must live while this runs; mapping uses the triangles'
    // own copies of the coordinates.
    void Triangulate(const CMXDelaunayVertexSet& vertices);
    // Through the first triangle (in triangle order) that holds p, else the nearest one
    // (the first of equally near ones); p unchanged when there are no triangles.
    CMXPoint2D MapPoint(const CMXPoint2D& p) const;
    // The same search on the second pairs, then the triangle's inverse mapping.
    CMXPoint2D MapPointInverse(const CMXPoint2D& p) const;
    void Clear();

    // The triangles in triangle order.
    const std::vector<CMXDelaunayTriangle>& GetTriangles() const { return m_triangles; }
    // The places (in triangle order) of the triangles that the last Triangulate could not
    // fit: corners whose second pairs lie on one line, or numbers that are not finite.
    // Such a triangle has no mapping; a point mapped through it goes nowhere sensible.
    const std::vector<std::uint32_t>& GetUnfittedTriangles() const { return m_unfitted; }

    // Every triangle of the Delaunay triangulation of the first pairs, the convex hull's
    // included; points on one circle get one fixed choice of diagonals. Fewer than three
    // vertices, or all on one line, make nothing.
    static void BuildTriangles(const CMXDelaunayVertexSet& vertices, CMXDelaunayTriangleSet& triangles);
    // The same triangulation as the mesh alone: three corners per triangle (places in the
    // vector), counter-clockwise. A point at the position of an earlier one, or with a
    // coordinate that is not finite or beyond 1e60, is left out. With a progress callback
    // that stops the work, nothing.
    static std::vector<std::uint32_t> TriangleCorners(const std::vector<const CMXDelaunayVertex*>& points,
                                                      const MXDelaunayProgress& fnProgress = {});
    // Every edge of the triangles, once.
    static void CollectEdges(const CMXDelaunayTriangleSet& triangles, CMXDelaunayEdgeSet& edges);
    static void AddEdge(const CMXDelaunayVertex* pA, const CMXDelaunayVertex* pB, CMXDelaunayEdgeSet& edges);

private:
    // Cells of a uniform grid over the triangles of one coordinate set, each listing
    // the triangles whose box meets it, so that a point is looked up among a few.
    struct TriangleGrid
    {
        double dMinX = 0.0, dMinY = 0.0, dMaxX = 0.0, dMaxY = 0.0, dCell = 1.0;
        int nColumns = 0, nRows = 0;
        std::vector<std::uint32_t> cellStart;
        std::vector<std::uint32_t> triangleIds;
    };
    void BuildGrid(int nSet, TriangleGrid& grid) const;
    const CMXDelaunayTriangle* FindTriangle(const TriangleGrid& grid, int nSet, double dX, double dY) const;

    std::vector<CMXDelaunayTriangle> m_triangles;
    std::vector<std::uint32_t> m_unfitted;
    TriangleGrid m_forwardGrid;
    TriangleGrid m_inverseGrid;
};

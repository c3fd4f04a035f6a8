#pragma once
// The vertex list of lines, polygon rings and styled lines.
//
// m_arrVertex and m_nCount are public: entity code, readers and tools index
// m_arrVertex[0 .. m_nCount - 1] directly. The list owns the array. It keeps spare room
// behind the used vertices so that a list built point by point costs linear time; copies
// are exact-size. Code outside the class may lower m_nCount or write vertices in place,
// but obtains a bigger array only through AllocVertices (never by replacing
// m_arrVertex), so that the list always knows how much room it has.
#include "Vector/Data/MXVertex.h"

class CMXMBR;

class CMXVertexList
{
public:
    CMXVertex* m_arrVertex = nullptr;
    int m_nCount = 0;

    CMXVertexList() = default;
    CMXVertexList(const CMXVertexList& other);
    CMXVertexList(CMXVertexList&& other) noexcept;
    CMXVertexList& operator=(const CMXVertexList& other);
    CMXVertexList& operator=(CMXVertexList&& other) noexcept;
    ~CMXVertexList();

    // Frees the array and allocates nCount unset vertices (-DBL_MAX, -DBL_MAX, 0).
    // m_nCount is left alone: a reader sets m_nCount from its file, calls
    // AllocVertices(m_nCount) and reads the vertices into the array.
    void AllocVertices(int nCount);

    // Appends one vertex; inline because point-by-point building is the common bulk path.
    bool AddVertex(const CMXVertex& vertex)
    {
        if (m_nCount >= 0 && m_nCount < m_nCapacity) {
            m_arrVertex[m_nCount++] = vertex;
            return true;
        }
        return InsertAt(UsedCount(), vertex);
    }
    bool AddXYZ(double dX, double dY, double dZ) { return AddVertex(CMXVertex(dX, dY, dZ)); }
    // Inserts before nIndex, 0 <= nIndex <= count (count appends); false and no change otherwise.
    bool InsertAt(int nIndex, const CMXVertex& vertex);
    bool InsertXYZAt(int nIndex, double dX, double dY, double dZ);
    // Removes the vertex at 0 <= nIndex < count; false and no change otherwise.
    bool RemoveAt(int nIndex);
    // Offsets the vertex at 0 <= nIndex < count; false and no change otherwise.
    bool MoveVertexByVertex(int nIndex, const CMXVertex& offset);
    bool MoveVertex(int nIndex, double dX, double dY, double dZ);
    void RemoveAll();
    int GetCount() const { return m_nCount; }

    // Offsets every vertex.
    void Move(double dX, double dY, double dZ);
    void MoveByVertex(const CMXVertex& offset);
    // Appends all vertices of the other list (which may be this list itself).
    void Append(const CMXVertexList& other);
    // Removes and returns the vertex nearest to the point in x and y; the first of equally
    // near vertices wins. An empty list returns (-1, -1, -1).
    CMXVertex PopNearestVertex(const CMXVertex& point);
    // Replaces the contents by the closed outline of the rectangle, counter-clockwise from
    // the lower left corner, z 0.
    void SetRectangle(const CMXMBR& rect);

private:
    // Makes room for at least nCount vertices, keeping the used ones; false when the
    // count cannot be represented.
    bool Reserve(long long nCount);
    int UsedCount() const { return m_nCount > 0 ? m_nCount : 0; }

    int m_nCapacity = 0;
};

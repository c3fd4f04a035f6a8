/*
 * Converts between std::vector literals and CMXVertexList, so that a test can compare a whole list
 * at once, and prints vertices and rectangles in GoogleTest failures.
 */
#pragma once
// Building vertex lists from literals, and readable vertices and rectangles in test
// failure messages.
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexList.h"

#include <ostream>
#include <vector>

inline void PrintTo(const CMXVertex& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline void PrintTo(const CMXMBR& r, std::ostream* os)
{
    *os << "[";
    PrintTo(r.m_vtMin, os);
    *os << " - ";
    PrintTo(r.m_vtMax, os);
    *os << "]";
}

inline CMXVertexList ListOf(const std::vector<CMXVertex>& vertices)
{
    CMXVertexList list;
    for (const CMXVertex& v : vertices)
        list.AddVertex(v);
    return list;
}

inline std::vector<CMXVertex> Contents(const CMXVertexList& list)
{
    // An empty list with a null array gives an empty vector; a negative count would make the range
    // invalid.
    return std::vector<CMXVertex>(list.m_arrVertex, list.m_arrVertex + list.m_nCount);
}

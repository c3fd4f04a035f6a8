#pragma once
// Length and extent of a vertex list, as lines, styled lines and stroke elements take them.
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertexList.h"

// Sum of the 2D distances between consecutive vertices; 0 below two vertices.
inline double MXVertexListLength2D(const CMXVertexList& vertices)
{
    double dLength = 0.0;
    for (int i = 0; i + 1 < vertices.m_nCount; ++i)
        dLength += vertices.m_arrVertex[i].Distance2D(vertices.m_arrVertex[i + 1]);
    return dLength;
}

// The rectangle of the vertices' x and y (empty for none); z of both corners 0.
inline CMXMBR MXVertexListMBR(const CMXVertexList& vertices)
{
    CMXMBR mbr;
    for (int i = 0; i < vertices.m_nCount; ++i)
        mbr.Extend(vertices.m_arrVertex[i]);
    return mbr;
}

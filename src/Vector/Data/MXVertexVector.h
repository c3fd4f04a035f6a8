#pragma once
// A 3D vector for the vector functions of the geometry library; it wraps one vertex.
#include "Vector/Data/MXVertex.h"

#include <cmath>

class CMXVertexVector
{
public:
    CMXVertex m_vtValue;

    CMXVertexVector(double dX, double dY, double dZ) : m_vtValue(dX, dY, dZ) {}
    explicit CMXVertexVector(const CMXVertex& vertex) : m_vtValue(vertex) {}
    CMXVertexVector(const CMXVertexVector&) = default;
    CMXVertexVector& operator=(const CMXVertexVector&) = default;
    // Deletable through a base pointer.
    virtual ~CMXVertexVector() = default;

    CMXVertexVector operator*(double dFactor) const { return CMXVertexVector(m_vtValue * dFactor); }
    // Division by zero is not guarded: it gives infinities like plain double division.
    CMXVertexVector operator/(double dDivisor) const
    {
        return {m_vtValue.x / dDivisor, m_vtValue.y / dDivisor, m_vtValue.z / dDivisor};
    }
    CMXVertexVector& operator*=(double dFactor)
    {
        m_vtValue = m_vtValue * dFactor;
        return *this;
    }
    CMXVertexVector& operator/=(double dDivisor)
    {
        *this = *this / dDivisor;
        return *this;
    }
    double Length() const
    {
        return std::sqrt(m_vtValue.x * m_vtValue.x + m_vtValue.y * m_vtValue.y + m_vtValue.z * m_vtValue.z);
    }
};

/*
 * Holds the point's arithmetic that is not inline; the compound operators and OffsetByVertex all
 * go through Offset.
 */
#include "Vector/Data/MXVertex.h"

#include "Vector/Data/MXVertexVector.h"

#include <cmath>

CMXVertex::CMXVertex(const CMXVertexVector& vector) : CMXVertex(vector.m_vtValue) {}

CMXVertex& CMXVertex::operator+=(const CMXVertex& other)
{
    Offset(other.x, other.y, other.z);
    return *this;
}

CMXVertex& CMXVertex::operator-=(const CMXVertex& other)
{
    // Offset takes its values by copy, so subtracting a vertex from itself gives zeros even though
    // x changes before y and z are used.
    Offset(-other.x, -other.y, -other.z);
    return *this;
}

double& CMXVertex::operator[](int nIndex)
{
    return nIndex == 0 ? x : (nIndex == 1 ? y : z);
}

const double& CMXVertex::operator[](int nIndex) const
{
    return nIndex == 0 ? x : (nIndex == 1 ? y : z);
}

void CMXVertex::Set(double dX, double dY, double dZ)
{
    x = dX;
    y = dY;
    z = dZ;
}

// Unlike Distance2D this counts z: from (0, 0, 0) to (2, 3, 6) it gives the root of 4 + 9 + 36,
// which is 7.
double CMXVertex::Distance3D(const CMXVertex& other) const
{
    const double dx = x - other.x;
    const double dy = y - other.y;
    const double dz = z - other.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CMXVertex::Offset(double dX, double dY, double dZ)
{
    x += dX;
    y += dY;
    z += dZ;
}

void CMXVertex::OffsetByVertex(const CMXVertex& offset)
{
    Offset(offset.x, offset.y, offset.z);
}

#pragma once
// The 3D point every part of the data model is built on. Coordinates are map units.
#include <cfloat>
#include <cmath>

class CMXVertexVector;

class CMXVertex
{
public:
    double x;
    double y;
    double z;

    // A vertex that has not been given a position: (-DBL_MAX, -DBL_MAX, 0). Freshly
    // allocated vertex arrays are filled with it.
    CMXVertex() : x(-DBL_MAX), y(-DBL_MAX), z(0.0) {}
    CMXVertex(double dX, double dY, double dZ) : x(dX), y(dY), z(dZ) {}
    explicit CMXVertex(const CMXVertexVector& vector);

    // Exact comparison of x, y and z; geometry code that needs a tolerance uses
    // MXVertexEqual2D/3D.
    bool operator==(const CMXVertex& other) const { return x == other.x && y == other.y && z == other.z; }

    CMXVertex operator+(const CMXVertex& other) const { return {x + other.x, y + other.y, z + other.z}; }
    CMXVertex operator-(const CMXVertex& other) const { return {x - other.x, y - other.y, z - other.z}; }
    CMXVertex& operator+=(const CMXVertex& other);
    CMXVertex& operator-=(const CMXVertex& other);
    CMXVertex operator*(double dFactor) const { return {x * dFactor, y * dFactor, z * dFactor}; }

    // 0 is x, 1 is y, 2 is z; no other index is valid (any other index gives z, so a
    // wrong index never reaches outside the vertex).
    double& operator[](int nIndex);
    const double& operator[](int nIndex) const;

    void Set(double dX, double dY, double dZ);
    // Inline: a line's length is a sum of these, one per segment of every line read.
    double Distance2D(const CMXVertex& other) const
    {
        const double dx = x - other.x;
        const double dy = y - other.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    double Distance3D(const CMXVertex& other) const;
    void Offset(double dX, double dY, double dZ);
    void OffsetByVertex(const CMXVertex& offset);
};

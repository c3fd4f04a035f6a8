#pragma once
// The 2D point in which control points and mapped points are passed to the warping
// models and the triangulated mapping.

class CMXPoint2D
{
public:
    CMXPoint2D() = default;
    CMXPoint2D(const double& dX, const double& dY) : x(dX), y(dY) {}
    CMXPoint2D(const CMXPoint2D&) = default;
    CMXPoint2D& operator=(const CMXPoint2D&) = default;
    virtual ~CMXPoint2D() = default;

    double x = 0.0;
    double y = 0.0;
};

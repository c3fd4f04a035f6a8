#pragma once
// An anchored 2D vector (an origin and a component pair) for the point-to-segment distance.

struct CMXVector2D
{
    double originX;
    double originY;
    double dx;
    double dy;

    CMXVector2D(double dDX, double dDY, double dOriginX, double dOriginY)
        : originX(dOriginX), originY(dOriginY), dx(dDX), dy(dDY)
    {}
    // Dot product of the components; the origins play no part.
    double Dot(const CMXVector2D& other) const { return dx * other.dx + dy * other.dy; }
};

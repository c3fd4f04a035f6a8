#pragma once
// The geometry of the 3D views: an orthographic box padded to the view's shape, the
// rotation of each viewing direction about a centre, and the projection of a world
// point to a pixel of the view. The same column-major 4 x 4 matrices a fixed-function
// pipeline would use, so the picture is the one an OpenGL view of the scene shows.
#include "Vector/Data/MXMBR.h"

#include <array>

struct MX3DAngles
{
    int x;
    int y;
    int z;
    bool operator==(const MX3DAngles& other) const = default;
};

class CMX3DScene
{
public:
    using Matrix = std::array<double, 16>;

    // The viewing directions, in the order of the dialog's radio buttons.
    enum Direction
    {
        Top,
        Bottom,
        Side,
        Front,
        Back,
        Isometric,
        RIsometric,
        Custom
    };

    // The extent widened in x or heightened in y, about its centre, to the shape of a
    // w x h view. An extent or view of no width or height is returned as it is.
    static CMXMBR PadToAspect(const CMXMBR& extent, double w, double h);
    // The angles a preset direction writes into the angle fields (Custom: 0, 0, 0).
    static MX3DAngles AnglesOf(int nDirection);
    // The rotations of the direction about (cx, cy, 0): translate there, rotate in the
    // direction's order, translate back. Custom turns by the angles about x, y, then z.
    static Matrix Rotation(int nDirection, const MX3DAngles& custom, double cx, double cy);
    static Matrix Ortho(double l, double r, double b, double t, double n, double f);
    static Matrix Multiply(const Matrix& a, const Matrix& b);
    static Matrix Identity();

    // A world point through the model-view and projection matrices to a pixel of a
    // w x h view (y down).
    static void Project(const Matrix& projection, const Matrix& modelView, double x, double y, double z, int w, int h,
                        double& px, double& py);
};

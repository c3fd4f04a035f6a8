/*
 * Does the matrix and box arithmetic for looking at a map extent from a chosen direction, and
 * keeps no state between calls. A matrix is stored by columns: the element at a row and column is
 * at col * 4 + row, and a translation sits at 12 to 14. Points are columns, so in Multiply(a, b)
 * the matrix b acts first. A view pads its extent, makes an Ortho box from it and a Rotation about
 * its centre, and Project joins the two to turn world points into pixels.
 */
#include "view/MX3DScene.h"

#include <cmath>
#include <numbers>

namespace {

CMX3DScene::Matrix Translate(double x, double y, double z)
{
    CMX3DScene::Matrix m = CMX3DScene::Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// A turn by the angle (degrees) about a unit axis, as glRotate builds it.
CMX3DScene::Matrix Rotate(double dAngle, double ax, double ay, double az)
{
    // A positive angle turns counterclockwise when seen from the tip of the axis. For 90 degrees
    // about z, c is 0 and s is 1, so m[1] is 1 and m[4] is -1, and (1, 0, 0) goes to (0, 1, 0).
    const double a = dAngle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    CMX3DScene::Matrix m = CMX3DScene::Identity();
    m[0] = ax * ax * t + c;
    m[1] = ay * ax * t + az * s;
    m[2] = ax * az * t - ay * s;
    m[4] = ax * ay * t - az * s;
    m[5] = ay * ay * t + c;
    m[6] = ay * az * t + ax * s;
    m[8] = ax * az * t + ay * s;
    m[9] = ay * az * t - ax * s;
    m[10] = az * az * t + c;
    return m;
}

} // namespace

CMX3DScene::Matrix CMX3DScene::Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

CMX3DScene::Matrix CMX3DScene::Multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[col * 4 + k];
            m[col * 4 + row] = sum;
        }
    return m;
}

CMX3DScene::Matrix CMX3DScene::Ortho(double l, double r, double b, double t, double n, double f)
{
    Matrix m = Identity();
    // Maps l to -1 and r to 1: with 0 and 200 the scale is 0.01 and the offset -1. A range of no
    // size keeps the identity for its axis, which avoids a division by zero.
    if (r != l) {
        m[0] = 2.0 / (r - l);
        m[12] = -(r + l) / (r - l);
    }
    if (t != b) {
        m[5] = 2.0 / (t - b);
        m[13] = -(t + b) / (t - b);
    }
    if (f != n) {
        m[10] = -2.0 / (f - n);
        m[14] = -(f + n) / (f - n);
    }
    return m;
}

CMXMBR CMX3DScene::PadToAspect(const CMXMBR& extent, double w, double h)
{
    const double W = extent.GetWidth(), H = extent.GetHeight();
    // Written as negated comparisons so that a NaN size also returns the extent unchanged.
    if (!(w > 0.0) || !(h > 0.0) || !(W > 0.0) || !(H > 0.0))
        return extent;
    const double rc = w / h, rm = W / H;
    const CMXVertex centre = extent.GetCentre();
    CMXMBR padded = extent;
    // One side grows and the other stays, so nothing of the extent is cut off. A 100 x 100 extent
    // in a 200 x 100 view has rc 2 and rm 1, and its width becomes 200; in a 100 x 200 view its
    // height becomes 200.
    if (rc > rm) {
        padded.m_vtMin.x = centre.x - H * rc / 2.0;
        padded.m_vtMax.x = centre.x + H * rc / 2.0;
    } else if (rc < rm) {
        padded.m_vtMin.y = centre.y - W / rc / 2.0;
        padded.m_vtMax.y = centre.y + W / rc / 2.0;
    }
    return padded;
}

// Gives the turns of Rotation as angles from 0 to 359, so -90 there is 270 here and -45 is 315. A
// preset changed in one place has to be changed in the other.
MX3DAngles CMX3DScene::AnglesOf(int nDirection)
{
    switch (nDirection) {
    case Bottom:
        return {180, 0, 0};
    case Side:
        return {270, 90, 0};
    case Front:
        return {270, 0, 0};
    case Back:
        return {90, 180, 0};
    case Isometric:
        return {315, 0, 45};
    case RIsometric:
        return {315, 0, 315};
    default:
        return {0, 0, 0};
    }
}

CMX3DScene::Matrix CMX3DScene::Rotation(int nDirection, const MX3DAngles& custom, double cx, double cy)
{
    Matrix m = Translate(cx, cy, 0.0);
    const auto turn = [&m](double dAngle, double ax, double ay, double az) {
        // Each turn is multiplied on the right, so the one listed last acts on a point first.
        // Isometric spins the map 45 degrees about z and then tips it by -45 about x.
        m = Multiply(m, Rotate(dAngle, ax, ay, az));
    };
    switch (nDirection) {
    case Bottom:
        turn(180, 1, 0, 0);
        break;
    case Side:
        turn(90, 0, 1, 0);
        turn(-90, 1, 0, 0);
        break;
    case Front:
        turn(-90, 1, 0, 0);
        break;
    case Back:
        turn(90, 1, 0, 0);
        turn(180, 0, 1, 0);
        break;
    case Isometric:
        turn(-45, 1, 0, 0);
        turn(45, 0, 0, 1);
        break;
    case RIsometric:
        turn(-45, 1, 0, 0);
        turn(-45, 0, 0, 1);
        break;
    case Custom:
        turn(custom.x, 1, 0, 0);
        turn(custom.y, 0, 1, 0);
        turn(custom.z, 0, 0, 1);
        break;
    default:
        break;
    }
    return Multiply(m, Translate(-cx, -cy, 0.0));
}

void CMX3DScene::Project(const Matrix& projection, const Matrix& modelView, double x, double y, double z, int w, int h,
                         double& px, double& py)
{
    const Matrix m = Multiply(projection, modelView);
    const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    // An orthographic box gives a cw of 1; the test keeps a matrix that gives 0 from causing a
    // division by zero.
    const double nx = cw != 0.0 ? cx / cw : cx, ny = cw != 0.0 ? cy / cw : cy;
    px = (nx + 1.0) / 2.0 * w;
    // Flips y, as pixel rows count downwards: ny of 1 gives row 0 and ny of -1 gives row h.
    py = h - (ny + 1.0) / 2.0 * h;
}

#pragma once
// An item of the flagged vertex list: a vertex and a mark set by the list's user
// (0 for a vertex copied from an entity; the intersection check marks the points it
// inserts with 1).

struct CMXVListItem
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    unsigned char m_byFlag = 0;

    CMXVListItem& Set(double dX, double dY, double dZ, unsigned char byFlag)
    {
        x = dX;
        y = dY;
        z = dZ;
        m_byFlag = byFlag;
        return *this;
    }
    // Compares the vertex exactly; the flag is not part of the comparison.
    bool operator==(const CMXVListItem& other) const { return x == other.x && y == other.y && z == other.z; }
};

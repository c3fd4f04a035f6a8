#include "Vector/Engine/MXChangeKind.h"

std::uint16_t MXFWDGetChangeKind(std::uint16_t nOperation)
{
    switch (nOperation) {
    case 1: // line, polyline, rectangle, orthogonal polyline, polygon, filled and orthogonal rectangle
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 15: // point
        return CT_CREATE;
    case 54: // delete
        return CT_DELETE;
    case 58:
    case 81: // trim
    case 82: // break
    case 83: // explode
    case 84: // join
    case 96:
    case 98: // hole polygon
        return CT_USE_ATTRIBUTE | CT_DELETE | CT_CREATE | CT_SOURCE_GROUPS;
    case 91: // join that keeps its sources
        return CT_USE_ATTRIBUTE | CT_CREATE | CT_SOURCE_GROUPS;
    case 0x1030: // copy, parallel copy, mirror copy
    case 0x1031:
    case 0x1032:
        return CT_USE_ATTRIBUTE | CT_CREATE;
    default: // moves, resizes, rotations, vertex edits, information changes and the rest
        return CT_UPDATE;
    }
}

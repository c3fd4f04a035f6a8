#pragma once
// The alignment byte shared by text entities and the text elements of user line
// styles, and the box a text of a given size takes around its reference point.
#include "Vector/Data/MXMBR.h"

#include <cstdint>

// One horizontal and one vertical bit. A byte with neither LEFT nor H_CENTER counts as
// right-aligned; one with neither TOP nor V_CENTER as bottom-aligned.
enum MXTextAlignment : std::uint8_t
{
    MX_TEXT_ALIGN_LEFT = 0x80,
    MX_TEXT_ALIGN_H_CENTER = 0x40,
    MX_TEXT_ALIGN_RIGHT = 0x20,
    MX_TEXT_ALIGN_TOP = 0x02,
    MX_TEXT_ALIGN_V_CENTER = 0x04,
    MX_TEXT_ALIGN_BOTTOM = 0x08,
};

// The smallest x-y box holding a text of width dWidth and height dHeight placed at
// (0, 0) with the alignment, turned counter-clockwise by nAngle whole degrees about
// (0, 0). z of both corners is 0.
CMXMBR MXAlignedTextBox(double dWidth, double dHeight, std::uint8_t byAlignment, int nAngle);

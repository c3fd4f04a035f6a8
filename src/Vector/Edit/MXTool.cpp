/*
 * Supplies the neutral defaults a derived tool inherits: clicks answer MX_TOOL_DONE, backspace
 * reports nothing dropped, and the remaining hooks do nothing.
 */
#include "Vector/Edit/MXTool.h"

short CMXTool::OnLButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return MX_TOOL_DONE;
}

short CMXTool::OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t)
{
    return MX_TOOL_DONE;
}

void CMXTool::OnMouseMove(const CMXVertex&) {}

void CMXTool::DrawFeedback() {}

int CMXTool::RemoveLastVertex()
{
    return 0;
}

void CMXTool::AddPickPoint(const CMXVertex&, CMXEntity*) {}

void CMXTool::End() {}

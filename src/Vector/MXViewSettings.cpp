/*
 * Keeps the map background choice in one process-wide flag, initially white.
 */
#include "Vector/MXViewSettings.h"

namespace {
bool g_bWhiteBackground = true;
}

bool MXIsWhiteBackground()
{
    return g_bWhiteBackground;
}

void MXSetWhiteBackground(bool bWhite)
{
    g_bWhiteBackground = bWhite;
}

#include "Vector/Engine/MXViewSettings.h"

#include "Platform/MXAppSettings.h"

// The flag is the application setting itself ("BackGroundColor"), so that the settings
// read at start and those the settings sheet changes are what the map is drawn on.
bool MXIsWhiteBackground()
{
    return MXAppSettings().m_bWhiteBackground == 1;
}

void MXSetWhiteBackground(bool bWhite)
{
    MXAppSettings().m_bWhiteBackground = bWhite ? 1 : 0;
}

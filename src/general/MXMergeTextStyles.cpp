/*
 * Copies font name, width and height onto every target style that bears a seed style's name. The
 * merge takes the seed list in the order given, so MXSortedSeedStyles has to run first for the
 * dialog's order to decide.
 */
#include "general/MXMergeTextStyles.h"

#include "Vector/Data/MXTextStyle.h"

#include <algorithm>

std::vector<const CMXTextStyle*> MXSortedSeedStyles(const CMXTextStyleList& seed)
{
    std::vector<const CMXTextStyle*> styles;
    for (int i = 0; i < seed.GetCount(); ++i)
        if (const CMXTextStyle* style = seed.GetAt(i))
            styles.push_back(style);
    // Stability matters: equal names must stay in file order, since the last one wins.
    std::stable_sort(styles.begin(), styles.end(), [](const CMXTextStyle* a, const CMXTextStyle* b) {
        return a->m_pszStyleName < b->m_pszStyleName;
    });
    return styles;
}

int MXMergeTextStyles(CMXTextStyleList& target, const std::vector<const CMXTextStyle*>& seedStyles)
{
    int nChanged = 0;
    for (int i = 0; i < target.GetCount(); ++i) {
        CMXTextStyle* style = target.GetAt(i);
        if (!style)
            continue;
        for (const CMXTextStyle* seed : seedStyles) {
            if (!seed || seed->m_pszStyleName != style->m_pszStyleName)
                continue;
            style->m_pszFontName = seed->m_pszFontName;
            style->m_dWidth = seed->m_dWidth;
            style->m_dHeight = seed->m_dHeight;
            // Counts assignments, not styles: a target matched by two seeds adds 2.
            ++nChanged;
        }
    }
    return nChanged;
}

#pragma once
// "&Text (주기)": the text styles of a seed file lend their font name, width and height to
// the equally named (case-sensitive) text styles of the active data set. The styles are
// applied in the order the dialog lists them (sorted by name, equal names in file
// order), so of two seed styles of one name the later one wins. Not undoable.
#include <vector>

class CMXTextStyle;
class CMXTextStyleList;

// The seed styles in the order the dialog lists them.
std::vector<const CMXTextStyle*> MXSortedSeedStyles(const CMXTextStyleList& seed);
// Applies the seed styles in order; returns the number of changes made.
int MXMergeTextStyles(CMXTextStyleList& target, const std::vector<const CMXTextStyle*>& seedStyles);

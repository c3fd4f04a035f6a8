#pragma once
// The application-wide display values that drawing reads. The application sets them
// from its settings at start and whenever the settings sheet changes them.

// 1: the map is drawn on white, 0: on black.
bool MXIsWhiteBackground();
void MXSetWhiteBackground(bool bWhite);

#pragma once
// The application-wide display values that drawing reads: views of the application
// settings, which are read at start and changed by the settings sheet.

// 1: the map is drawn on white, 0: on black.
bool MXIsWhiteBackground();
void MXSetWhiteBackground(bool bWhite);

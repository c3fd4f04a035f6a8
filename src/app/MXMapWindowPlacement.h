#pragma once
// Map windows that are not maximized show their map: a map window restored, or opened
// while the others are restored, lies wholly inside the main window's client area at a
// size the operator can work in, each a step below and right of the one before, so that
// every title bar stays in reach.

class QMdiArea;
class QMdiSubWindow;

// Gives the window, which the area has just taken, its place for when it is not
// maximized, and keeps giving it one whenever it leaves the maximized or minimized state
// with no room of its own (never shown that way, or larger than the area, or outside it).
void MXKeepMapWindowRoomy(QMdiArea& area, QMdiSubWindow& window);

#pragma once
// Where a dialog opens, and that it stays where the operator puts it: the one place that
// stores and restores dialog positions.
//
// A dialog given to MXKeepDialogPlace is placed each time it is shown:
// - placed by the operator (moved while it was shown, or with a position stored in the
//   profile section "DialogPosition" under its title): it opens where it was put;
// - otherwise beside the map the operator works on (the active map view's top-right corner,
//   clear of the view's centre; without a map, the main window's work area under its menu
//   bar and toolbars), never over the middle of the map, modal or not.
// Either way its frame lies on the screen and never over the main window's title bar, menu
// bar or toolbars: a position from a larger screen or over the bars is brought into the
// room there is. When it is hidden after the operator moved it, its position is stored under
// its title, so that it opens there again, also in the next session; a dialog nobody moved
// (where the window system put it as it mapped the window included) stores nothing.
#include <QPoint>
#include <QRect>

class QWidget;

// Installs the placement on the dialog (once; later calls do nothing). Call it before the
// dialog is first shown.
void MXKeepDialogPlace(QWidget* dialog);

// Lets the dialog open where the toolkit puts it (centred over its owner), moved as little as
// it takes to lie on the screen and off the main window's bars; nothing is stored. For the
// passing dialogs made anew each time (the file dialogs). Call it before the dialog is shown.
void MXKeepOffTheBars(QWidget* dialog);

// Places every dialog window of the program that is given neither of the two above as
// MXKeepOffTheBars does, modal or not, each time it is shown. Installed on the application
// once (later calls do nothing), before the dialogs take their size (MXInstallDialogFit),
// so that a dialog is placed at the size it opens with.
void MXInstallDialogPlacement();

// Shows the dialog as MXKeepDialogPlace places it, but beside the given target (screen
// coordinates, inside area, the screen rectangle of what the dialog points at) instead of
// the active map view. The dialog is raised.
void MXShowBeside(QWidget* dialog, const QRect& area, const QPoint& target);

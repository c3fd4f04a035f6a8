#pragma once
// Where a dialog opens, and that it stays where the operator puts it: the one place that
// stores and restores dialog positions.
//
// A dialog given to MXKeepDialogPlace is placed each time it is shown:
// - placed by the operator (moved after the program placed it, or with a position stored in
//   the profile section "DialogPosition" under its title): it opens where it was put;
// - otherwise beside the map the operator works on (the active map view's top-right corner,
//   clear of the view's centre; without a map, the main window's work area under its menu
//   bar and toolbars), never over the middle of the map, modal or not.
// When it is hidden after the operator placed it, its position is stored under its title, so
// that it opens there again, also in the next session.
#include <QPoint>
#include <QRect>

class QWidget;

// Installs the placement on the dialog (once; later calls do nothing). Call it before the
// dialog is first shown.
void MXKeepDialogPlace(QWidget* dialog);

// Shows the dialog as MXKeepDialogPlace places it, but beside the given target (screen
// coordinates, inside area, the screen rectangle of what the dialog points at) instead of
// the active map view. The dialog is raised.
void MXShowBeside(QWidget* dialog, const QRect& area, const QPoint& target);

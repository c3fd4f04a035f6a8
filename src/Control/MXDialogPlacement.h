#pragma once
// Where a modeless dialog opens: clear of the point the operator works on.
#include <QPoint>
#include <QRect>

class QWidget;

// Shows a modeless dialog without covering the point the operator works on (target, in
// screen coordinates, inside area, the view's screen rectangle): a dialog the operator
// has placed (moved, or stored from an earlier run) stays where it was put; otherwise it
// goes to the area's top-right corner, or beside the area or the target when that corner
// would cover the target. The dialog is raised.
void MXShowBeside(QWidget* dialog, const QRect& area, const QPoint& target);

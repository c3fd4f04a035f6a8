#pragma once
// Helpers every dialog of the program uses: controls are named by their template id
// (objectName "1370"), dialog sizes are given in dialog units of the dialog's font,
// and modeless dialogs keep their screen position in the profile section
// "DialogPosition" under "<window title>X" and "<window title>Y".
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QTreeWidget;

// The dialog result numbers that some callers store and compare.
enum MXDialogResult
{
    MX_IDOK = 1,
    MX_IDCANCEL = 2
};

// The object name a control with this template id carries.
inline QString MXControlName(int id)
{
    return QString::number(id);
}

// Names the widget after its template id and returns it, so a dialog can build and
// name a control in one expression.
template <class Widget> Widget* MXSetControlId(Widget* widget, int id)
{
    widget->setObjectName(MXControlName(id));
    return widget;
}

// The control of the dialog with that template id, or nullptr (also when it is not a T).
template <class T = QWidget> T* MXFindControl(const QWidget* dialog, int id)
{
    return dialog ? dialog->findChild<T*>(MXControlName(id)) : nullptr;
}

// Converts dialog units to pixels for the widget's font: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth of its height.
QSize MXDialogUnitsToPixels(const QWidget* widget, int nWidthUnits, int nHeightUnits);

// The width a window needs for its title bar to show the whole title beside the window
// manager's icon and buttons (the title bar's bold face of the program's font).
int MXTitleBarWidth(const QString& title);

// Moves the window to the position stored under its title; does nothing unless both
// coordinates are stored. The window keeps its size. A stored position that lies off every
// screen there is now is brought onto the screen that holds the main window.
void MXRestoreDialogPosition(QWidget* window);
// Stores the top-left corner (screen coordinates) of the window's inside under its title:
// the frame the window manager adds is not known until a window is first shown, so the
// inside is what a restore puts back exactly. Nothing is stored for a window never shown,
// nor for one still where the program put it (MXNoteProgramPlacement).
void MXSaveDialogPosition(const QWidget* window);
// Whether both coordinates are stored under the window's title ((0, 0), which no
// operator chooses, counts as nothing stored).
bool MXHasStoredDialogPosition(const QWidget* window);
// Notes the corner where the program itself put the window, or, with none, that the
// operator has placed it: a window standing where the program put it has no position of
// the operator's to store.
void MXNoteProgramPlacement(QWidget* window, std::optional<QPoint> corner);

// Positions of the selected top-level rows of a list, in list order.
std::vector<int> MXSelectedRows(const QTreeWidget* list);

// The program's main window: the owner of dialogs made without a parent. The main
// frame installs itself; without one the application's active window stands in.
QWidget* MXMainWindow();
void MXSetMainWindow(QWidget* window);

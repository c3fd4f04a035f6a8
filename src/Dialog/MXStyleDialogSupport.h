#pragma once
// What the symbol, text style and user line style dialogs share: reaching the main
// window's services and showing numbers in their edits.
#include <QString>

#include <string>

class CMXUndoManager;
class QLineEdit;

// The open document's edit history; null without one.
CMXUndoManager* MXFrameUndoManager();
// The map is drawn again (the main frame's redraw request).
void MXRedrawMap();
// The selection and the entity pane let go of every entity, before entities are freed.
void MXForgetPickedEntities();
// A line in the command window.
void MXCommandPrompt(const char* text);

QString MXFromUtf8(const std::string& text);
// Doubles as the edits show them, and read back (unreadable text reads as 0).
QString MXNumberText(double value);
double MXReadNumber(const QLineEdit* edit);

#pragma once
// What the three modeless option dialogs of the entity input tool share: the messages
// they send to the active view, the reading of their number fields with the standard
// refusals, and the angle spin that steps the angle field without being coupled to it.
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;
class QSpinBox;
class QWidget;

// Sends a message to the main frame's active view; tests replace it to record.
using MXViewMessageSender = std::function<std::intptr_t(int id, std::uintptr_t wParam, std::intptr_t lParam)>;
MXViewMessageSender MXDefaultViewMessageSender();

// One step of the angle spin: an angle above 359.9 becomes 0, one below 0 becomes 360.
double MXStepInputAngle(double dAngle, int nStep);

// What a field's own rule says of a number: why it is refused, or nothing to take it.
using MXNumberRule = std::function<std::string(double)>;

// Reads a number field into the member. A text that is no finite number, or one outside
// [dMin, dMax] when bRange is set, keeps the member and shows the standard message
// (once for the same refused text, since the tool reads the fields at every mouse
// move); false then, and the caller reads no further field.
class CMXNumberField
{
public:
    bool Read(const QLineEdit* edit, double& dMember, bool bRange = false, double dMin = 0, double dMax = 0);
    // The same with the field's own rule. With bTell off a refused text is only not taken
    // (a field read while the operator is still typing in it: "0" on the way to "0.5").
    bool ReadByRule(const QLineEdit* edit, double& dMember, const MXNumberRule& rule, bool bTell = true);
    static void Show(QLineEdit* edit, double dValue);

private:
    QString m_strRefused;
};

// An up-down control: reports each change as a step (+1 / -1 per click) and keeps its
// own position within -360..360.
QSpinBox* MXCreateAngleSpin(QWidget* parent, int nId, std::function<void(int)> onStep);

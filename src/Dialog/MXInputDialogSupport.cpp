/*
 * Turns typed text and spin clicks into checked numbers for the option dialogs. Read builds a
 * range rule and leaves the work to ReadByRule, which writes the member once the text has passed.
 */
#include "Dialog/MXInputDialogSupport.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXMainWindowMessage.h"
#include "Platform/Prompt.h"

#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <memory>

MXViewMessageSender MXDefaultViewMessageSender()
{
    return [](int id, std::uintptr_t wParam, std::intptr_t lParam) { return MXSendToMainWindow(id, wParam, lParam); };
}

// From 359 a step of +1 gives 360, which becomes 0; from 0 a step of -1 gives -1, which becomes
// 360.
double MXStepInputAngle(double dAngle, int nStep)
{
    dAngle += nStep;
    if (dAngle > 359.9)
        dAngle = 0;
    else if (dAngle < 0)
        dAngle = 360;
    return dAngle;
}

bool CMXNumberField::Read(const QLineEdit* edit, double& dMember, bool bRange, double dMin, double dMax)
{
    if (!bRange)
        return ReadByRule(edit, dMember, MXNumberRule());
    // Both bounds are themselves allowed.
    return ReadByRule(edit, dMember, [dMin, dMax](double dValue) {
        if (dValue >= dMin && dValue <= dMax)
            return std::string();
        return QStringLiteral("%1와(과) %2 사이의 숫자를 입력하십시오.").arg(dMin).arg(dMax).toStdString();
    });
}

bool CMXNumberField::ReadByRule(const QLineEdit* edit, double& dMember, const MXNumberRule& rule, bool bTell)
{
    // A missing field counts as read, so the caller goes on with its member unchanged.
    if (!edit)
        return true;
    const QString text = edit->text().trimmed();
    bool bOk = false;
    const double dValue = text.toDouble(&bOk);
    // "inf" and "nan" read as numbers, but no field takes them.
    bOk = bOk && std::isfinite(dValue);
    const std::string refusal = !bOk ? std::string("숫자를 입력하십시오.") : rule ? rule(dValue) : std::string();
    if (refusal.empty()) {
        // Forgotten after a good value, so the same bad text is reported again if it comes back.
        m_strRefused.clear();
        dMember = dValue;
        return true;
    }
    if (bTell && text != m_strRefused) {
        m_strRefused = text;
        MXMessageBox(refusal);
    }
    return false;
}

void CMXNumberField::Show(QLineEdit* edit, double dValue)
{
    if (edit)
        edit->setText(QString::number(dValue, 'g', 15));
}

QSpinBox* MXCreateAngleSpin(QWidget* parent, int nId, std::function<void(int)> onStep)
{
    auto* spin = MXSetControlId(new QSpinBox(parent), nId);
    spin->setRange(-360, 360);
    spin->setValue(0);
    spin->setWrapping(false);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFixedWidth(MXDialogUnitsToPixels(parent, 11, 14).width() + 40);
    // Shared with the handler below, so the last position outlives this function. Going 0, 1, 0
    // reports +1 and then -1; at 360 a further click up changes nothing and reports nothing.
    auto previous = std::make_shared<int>(0);
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [previous, onStep](int nValue) {
        const int nStep = nValue - *previous;
        *previous = nValue;
        if (nStep != 0)
            onStep(nStep);
    });
    return spin;
}

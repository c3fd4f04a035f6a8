/*
 * Turns a prompt request into a modal QMessageBox and its result back into a prompt answer. Small
 * switch tables in the unnamed namespace translate buttons, icon and default answer into Qt's
 * values, and one translates the pressed button back. The member function applies them in that
 * order and blocks in exec() until the operator answers.
 */
#include "app/MXMessageBoxResponder.h"

#include "Control/MXDialogUtil.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {
QMessageBox::StandardButtons Buttons(MXPromptButtons buttons)
{
    switch (buttons) {
    case MXPromptButtons::Ok:
        return QMessageBox::Ok;
    case MXPromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MXPromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MXPromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MXPromptButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumerators; one Ok button still lets the operator
    // dismiss the box.
    return QMessageBox::Ok;
}

QMessageBox::Icon Icon(MXPromptIcon icon)
{
    switch (icon) {
    case MXPromptIcon::None:
        return QMessageBox::NoIcon;
    case MXPromptIcon::Information:
        return QMessageBox::Information;
    case MXPromptIcon::Question:
        return QMessageBox::Question;
    case MXPromptIcon::Warning:
        return QMessageBox::Warning;
    case MXPromptIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton Button(MXPromptAnswer answer)
{
    switch (answer) {
    case MXPromptAnswer::Ok:
        return QMessageBox::Ok;
    case MXPromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case MXPromptAnswer::Retry:
        return QMessageBox::Retry;
    case MXPromptAnswer::Yes:
        return QMessageBox::Yes;
    case MXPromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Takes an int because exec() returns one. A result that matches none of the listed buttons
// becomes Cancel, so an unexpected value never reads as consent.
MXPromptAnswer Answer(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MXPromptAnswer::Ok;
    case QMessageBox::Yes:
        return MXPromptAnswer::Yes;
    case QMessageBox::No:
        return MXPromptAnswer::No;
    case QMessageBox::Retry:
        return MXPromptAnswer::Retry;
    default:
        return MXPromptAnswer::Cancel;
    }
}
} // namespace

MXPromptAnswer CMXMessageBoxResponder::Answer(const MXPromptRequest& request)
{
    const QString caption =
        request.caption.empty() ? QStringLiteral("Kartovia") : QString::fromStdString(request.caption);
    QMessageBox box(Icon(request.icon), caption, QString::fromStdString(request.text), Buttons(request.buttons),
                    MXMainWindow());
    // Left unset, the choice of default button stays with Qt.
    if (request.defaultButton)
        box.setDefaultButton(Button(*request.defaultButton));
    // The box sizes itself to its text as it is shown; a short text would leave it narrower
    // than its title bar, and the window manager would cut the caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(MXTitleBarWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // The leading :: is needed: a plain Answer would find this member, which takes a request, and
    // hide the free function that takes the button number.
    return ::Answer(box.exec());
}

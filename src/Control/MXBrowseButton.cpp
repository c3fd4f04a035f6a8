#include "Control/MXBrowseButton.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"

#include <QLineEdit>
#include <QMouseEvent>

CMXBrowseButton::CMXBrowseButton(QWidget* parent) : QPushButton(parent) {}

void CMXBrowseButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // The press opens a modal dialog, which takes the release: the button is not put
    // into its pressed state, or it would stay down after the dialog.
    CMXFileDialog dialog(true, nullptr, nullptr, MX_OFN_HIDEREADONLY, "All Files(*.*)|*.*|", MXMainWindow());
    if (dialog.DoModal() == MX_IDOK && m_pEdit)
        m_pEdit->setText(QString::fromStdString(dialog.GetPathName()));
    if (m_pEdit)
        m_pEdit->setFocus(Qt::MouseFocusReason);
    event->accept();
}

/*
 * Builds a dialog with one name field and an accept button, and runs it modally through DoModal.
 * The name travels in and out through m_strName, which the caller sets beforehand.
 */
#include "Control/MXTableNameDlg.h"

#include "Control/MXDialogUtil.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CMXTableNameDlg::CMXTableNameDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Table Dialog"));
    auto* frame = new QGroupBox(this);
    auto* label = new QLabel(QStringLiteral("이름"), frame);
    m_wndName = MXSetControlId(new QLineEdit(frame), IDC_NAME);
    label->setBuddy(m_wndName);
    // There is no cancel button: Escape or closing the window rejects the dialog, and DoModal then
    // returns MX_IDCANCEL.
    auto* ok = MXSetControlId(new QPushButton(QStringLiteral("확인"), this), MX_IDOK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(label);
    frameLayout->addWidget(m_wndName, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(ok, 0, Qt::AlignBottom);
    setMinimumSize(MXDialogUnitsToPixels(this, 127, 34));
}

int CMXTableNameDlg::DoModal()
{
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    // The field is refilled at each call, so text left from a rejected run does not reappear.
    m_wndName->setText(m_strName);
    m_wndName->selectAll();
    m_wndName->setFocus();
    if (exec() != QDialog::Accepted)
        return MX_IDCANCEL;
    // The name is taken over as typed, also when it is empty; a rejected dialog leaves m_strName
    // as it was.
    m_strName = m_wndName->text();
    return MX_IDOK;
}

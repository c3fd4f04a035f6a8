/*
 * Builds a small dialog with one edit and passes its text through m_strName: DoModal puts the
 * field into the edit before showing it, and accept reads it back. Cancel leaves m_strName as it
 * was.
 */
#include "Dialog/MXLayerNameDlg.h"

#include "Control/MXDialogUtil.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CMXLayerNameDlg::CMXLayerNameDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle(QStringLiteral("Layer Name"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Layer Name ; U or S"), this));
    m_wndName = MXSetControlId(new QLineEdit(this), IDC_NAME);
    layout->addWidget(m_wndName);
    auto* box = new QDialogButtonBox(this);
    MXSetControlId(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), MX_IDOK);
    MXSetControlId(box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), MX_IDCANCEL);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

int CMXLayerNameDlg::DoModal()
{
    m_wndName->setText(m_strName);
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// The button box is connected to QDialog::accept, which is virtual, so OK arrives here and the
// text is stored before the dialog closes.
void CMXLayerNameDlg::accept()
{
    m_strName = m_wndName->text();
    QDialog::accept();
}

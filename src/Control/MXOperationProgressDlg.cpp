/*
 * Passes the progress calls of a running operation to a modeless dialog that exists only between
 * Create and DestroyWindow. Outside that span m_pDialog is null: updates are dropped and the
 * cancel query answers false. The destructor also takes the dialog down, so an operation that ends
 * early does not leave its owner window disabled.
 */
#include "Control/MXOperationProgressDlg.h"

#include "Control/MXProgressDlg.h"

CMXOperationProgressDlg::CMXOperationProgressDlg(QWidget* pParent) : m_pParent(pParent) {}

CMXOperationProgressDlg::~CMXOperationProgressDlg()
{
    DestroyWindow();
}

void CMXOperationProgressDlg::Create(const std::string& status)
{
    DestroyWindow();
    m_pDialog = std::make_unique<CMXProgressDlg>(m_pParent);
    if (m_caption)
        m_pDialog->setWindowTitle(QString::fromStdString(*m_caption));
    // Create sets the owner and the modality, which must be in place before show to take effect.
    m_pDialog->Create(m_pParent);
    m_pDialog->SetStatus(status);
    m_pDialog->show();
}

void CMXOperationProgressDlg::SetStatus(const std::string& status)
{
    if (m_pDialog)
        m_pDialog->SetStatus(status);
}

void CMXOperationProgressDlg::SetRange(int nLower, int nUpper)
{
    if (m_pDialog)
        m_pDialog->SetRange(nLower, nUpper);
}

void CMXOperationProgressDlg::SetStep(int nStep)
{
    if (m_pDialog)
        m_pDialog->SetStep(nStep);
}

void CMXOperationProgressDlg::SetPos(int nPos)
{
    if (m_pDialog)
        m_pDialog->SetPos(nPos);
}

void CMXOperationProgressDlg::StepIt()
{
    if (m_pDialog)
        m_pDialog->StepIt();
}

void CMXOperationProgressDlg::OffsetPos(int nDelta)
{
    if (m_pDialog)
        m_pDialog->OffsetPos(nDelta);
}

bool CMXOperationProgressDlg::CheckCancelButton()
{
    return m_pDialog && m_pDialog->CheckCancelButton();
}

void CMXOperationProgressDlg::DestroyWindow()
{
    if (!m_pDialog)
        return;
    m_pDialog->DestroyWindow();
    m_pDialog.reset();
}

#include "view/MXViewProgressDlg.h"

#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogUtil.h"

#include <QLabel>
#include <QLayout>

CMXViewProgressDlg::CMXViewProgressDlg(QWidget* pParent) : CMXProgressDlg(pParent)
{
    setObjectName(QString::number(IDD));
    m_wndPercent = MXSetControlId(new QLabel(QStringLiteral("0%"), this), IDC_PERCENT);
    m_wndPercent->setAlignment(Qt::AlignCenter);
    if (layout())
        layout()->addWidget(m_wndPercent);
}

int CMXViewProgressDlg::Percent(int nPos, int nLower, int nUpper)
{
    const long long span = static_cast<long long>(nUpper) - nLower;
    if (span == 0)
        return 0;
    const long long p = (static_cast<long long>(nPos) - nLower) * 100 / span;
    return static_cast<int>(p == 100 ? p : p % 100);
}

void CMXViewProgressDlg::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    CMXProgressDlg::SetRange(nLower, nUpper);
}

int CMXViewProgressDlg::SetPos(int nPos)
{
    const int nPrevious = CMXProgressDlg::SetPos(nPos);
    ShowPercent();
    return nPrevious;
}

int CMXViewProgressDlg::OffsetPos(int nDelta)
{
    const int nPrevious = CMXProgressDlg::OffsetPos(nDelta);
    ShowPercent();
    return nPrevious;
}

int CMXViewProgressDlg::StepIt()
{
    const int nPrevious = CMXProgressDlg::StepIt();
    ShowPercent();
    return nPrevious;
}

void CMXViewProgressDlg::ShowStatus()
{
    SetStatus(m_strStatus);
}

void CMXViewProgressDlg::ShowPercent()
{
    const int nPos = ProgressCtrl() ? ProgressCtrl()->GetPos() : m_nLower;
    m_wndPercent->setText(QStringLiteral("%1%").arg(Percent(nPos, m_nLower, m_nUpper)));
}

/*
 * Puts a percentage label beside the inherited progress bar and keeps it in step. Each move goes
 * to the base dialog first and then to ShowPercent, which reads the bar's position back and scales
 * it by the bounds stored in SetRange.
 */
#include "view/MXViewProgressDlg.h"

#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogUtil.h"

#include <QBoxLayout>
#include <QLabel>

CMXViewProgressDlg::CMXViewProgressDlg(QWidget* pParent) : CMXProgressDlg(pParent)
{
    setObjectName(QString::number(IDD));
    m_wndPercent = MXSetControlId(new QLabel(QStringLiteral("0%"), this), IDC_PERCENT);
    m_wndPercent->setAlignment(Qt::AlignCenter);
    // The percentage stands once, right of the bar, wide enough for "100%"; the bar
    // paints none of its own.
    m_wndPercent->setMinimumWidth(m_wndPercent->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 8);
    ProgressCtrl()->SetPaintsText(false);
    // The index is taken before the bar is removed, because afterwards indexOf would give -1 and
    // the new row would land at the end of the column.
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) {
        const int nAt = column->indexOf(ProgressCtrl());
        column->removeWidget(ProgressCtrl());
        auto* row = new QHBoxLayout;
        row->addWidget(ProgressCtrl(), 1);
        row->addWidget(m_wndPercent);
        column->insertLayout(nAt, row);
    }
}

int CMXViewProgressDlg::Percent(int nPos, int nLower, int nUpper)
{
    // Widened to 64 bits so that neither the difference of two ints nor the product with 100 can
    // overflow.
    const long long span = static_cast<long long>(nUpper) - nLower;
    if (span == 0)
        return 0;
    const long long p = (static_cast<long long>(nPos) - nLower) * 100 / span;
    // Exactly 100 is kept. In the range 0 to 200, position 200 gives 100, while 300 gives 150 and
    // shows as 50.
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

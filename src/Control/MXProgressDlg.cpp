#include "Control/MXProgressDlg.h"

#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// How long a busy operation may run between two rounds of event handling.
const qint64 kPumpIntervalMs = 40;
} // namespace

int CMXProgressDlg::s_nRunning = 0;

CMXProgressDlg::CMXProgressDlg(QWidget* pParent) : QDialog(nullptr), m_pParent(pParent)
{
    // The dialog is a window of its own, not a child of its owner: the owner is
    // disabled while the dialog runs, and a child would be disabled with it.
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("실행 중..."));

    m_wndStatus = MXSetControlId(new QLabel(this), IDC_STATUS);
    m_wndStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_wndStatus->setWordWrap(true);
    m_wndStatus->setMinimumHeight(MXDialogUnitsToPixels(this, 0, 25).height());

    m_wndProgress = MXSetControlId(new CEstProgressCtrl(this), IDC_PROGRESS);

    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("Cancel"), this), MX_IDCANCEL);
    connect(cancel, &QPushButton::clicked, this, &CMXProgressDlg::reject);
    auto* spare = MXSetControlId(new QLabel(this), IDC_SPARE_TEXT);
    spare->setAlignment(Qt::AlignCenter);

    auto* buttons = new QGridLayout;
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(2, 1);
    buttons->addWidget(cancel, 0, 1);
    buttons->addWidget(spare, 0, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndStatus);
    layout->addWidget(m_wndProgress);
    layout->addLayout(buttons);
    setMinimumSize(MXDialogUnitsToPixels(this, 187, 71));
    // Beside the map, not over its middle; where the operator moves it, it opens again.
    MXKeepDialogPlace(this);
}

CMXProgressDlg::~CMXProgressDlg()
{
    // An operation that forgot DestroyWindow must not leave its owner disabled.
    if (m_bCreated)
        DestroyWindow();
}

bool CMXProgressDlg::Create(QWidget* pParent)
{
    if (m_bCreated)
        return true;
    if (pParent)
        m_pParent = pParent;
    m_pOwner = m_pParent ? m_pParent->window() : MXMainWindow();
    if (m_pOwner && m_pOwner->isEnabled()) {
        m_pOwner->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    // Owned by the window it reports for, as the window system sees it: it stays in front
    // of it (the Qt parent it cannot have; see the constructor).
    if (QWidget* owner = m_pOwner.data()) {
        create();
        owner->winId();
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    // Shown modal to the whole application though the operation's code goes on: input
    // to the other windows is refused, painting and timers still run.
    setWindowModality(Qt::ApplicationModal);
    m_wndProgress->SetRange32(m_nLower, m_nUpper);
    m_wndProgress->SetStep(m_nStep);
    m_wndProgress->SetPos(m_nLower);
    m_bCreated = true;
    ++s_nRunning;
    m_pumpClock.invalidate();
    return true;
}

bool CMXProgressDlg::DestroyWindow()
{
    if (m_bOwnerDisabled && m_pOwner)
        m_pOwner->setEnabled(true);
    m_bOwnerDisabled = false;
    m_pOwner = nullptr;
    m_bCancel = false;
    m_nLower = 0;
    m_nUpper = 100;
    m_nStep = 10;
    hide();
    if (m_bCreated) {
        m_bCreated = false;
        --s_nRunning;
    }
    return true;
}

void CMXProgressDlg::SetStatus(const std::string& text)
{
    // A path may wrap after each of its folders: a long one is not cut at the window's edge.
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    if (shown == m_wndStatus->text())
        return;
    m_wndStatus->setText(shown);
    FitStatus();
}

void CMXProgressDlg::FitStatus()
{
    // The window grows to show every line of the status whole, never cutting one.
    if (!isVisible())
        return;
    const int nWidth = m_wndStatus->contentsRect().width();
    const int nNeeded = nWidth > 0 ? m_wndStatus->heightForWidth(nWidth) : -1;
    if (nNeeded <= m_wndStatus->height())
        return;
    const int nMore = nNeeded - m_wndStatus->height();
    m_wndStatus->setMinimumHeight(nNeeded);
    resize(width(), height() + nMore);
}

void CMXProgressDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitStatus();
}

void CMXProgressDlg::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_wndProgress->SetRange32(nLower, nUpper);
}

void CMXProgressDlg::SetStep(int nStep)
{
    m_nStep = nStep;
    m_wndProgress->SetStep(nStep);
}

void CMXProgressDlg::PumpEvents()
{
    if (m_pumpClock.isValid() && m_pumpClock.elapsed() < kPumpIntervalMs)
        return;
    QCoreApplication::processEvents();
    m_pumpClock.start();
}

int CMXProgressDlg::SetPos(int nPos)
{
    PumpEvents();
    return m_wndProgress->SetPos(nPos);
}

int CMXProgressDlg::OffsetPos(int nDelta)
{
    PumpEvents();
    return m_wndProgress->OffsetPos(nDelta);
}

int CMXProgressDlg::StepIt()
{
    PumpEvents();
    return m_wndProgress->StepIt();
}

bool CMXProgressDlg::CheckCancelButton()
{
    PumpEvents();
    const bool cancel = m_bCancel;
    m_bCancel = false;
    return cancel;
}

void CMXProgressDlg::SetBarText(const std::string& text)
{
    m_wndProgress->setWindowTitle(QString::fromStdString(text));
}

void CMXProgressDlg::reject()
{
    m_bCancel = true;
    QDialog::reject();
}

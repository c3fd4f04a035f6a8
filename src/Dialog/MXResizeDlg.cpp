#include "Dialog/MXResizeDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CMXResizeDlg::CMXResizeDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("크기 변경"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndUseScale = MXSetControlId(new QCheckBox(QStringLiteral("확대/축소 비율"), this), IDC_USE_SCALE);
    m_wndSameRatio = MXSetControlId(new QCheckBox(QStringLiteral("가로 세로 동일비율"), this), IDC_SAME_RATIO);
    m_wndScaleX = MXSetControlId(new QLineEdit(this), IDC_SCALE_X);
    m_wndScaleY = MXSetControlId(new QLineEdit(this), IDC_SCALE_Y);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_wndUseScale, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Scale X"), this), 1, 0);
    grid->addWidget(m_wndScaleX, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Scale Y"), this), 2, 0);
    grid->addWidget(m_wndScaleY, 2, 1);
    grid->addWidget(m_wndSameRatio, 3, 0, 1, 2);
    ShowControls();
    // The use-scale check starts off, and with it the factors.
    m_wndSameRatio->setEnabled(false);
    m_wndScaleX->setEnabled(false);
    m_wndScaleY->setEnabled(false);
    connect(m_wndUseScale, &QCheckBox::clicked, this, &CMXResizeDlg::OnUseScale);
    connect(m_wndSameRatio, &QCheckBox::clicked, this, &CMXResizeDlg::OnSameRatio);
    connect(m_wndScaleX, &QLineEdit::textChanged, this, &CMXResizeDlg::OnScaleXChange);
    connect(m_wndScaleY, &QLineEdit::textChanged, this, &CMXResizeDlg::OnScaleYChange);
    MXKeepDialogPlace(this);
}

CMXResizeDlg::~CMXResizeDlg() {}

void CMXResizeDlg::ReadControls()
{
    m_bUseScale = m_wndUseScale->isChecked() ? 1 : 0;
    m_bSameRatio = m_wndSameRatio->isChecked() ? 1 : 0;
    if (m_scaleXField.Read(m_wndScaleX, m_dScaleX))
        m_scaleYField.Read(m_wndScaleY, m_dScaleY);
}

void CMXResizeDlg::ShowControls()
{
    m_wndUseScale->setChecked(m_bUseScale != 0);
    m_wndSameRatio->setChecked(m_bSameRatio != 0);
    const QSignalBlocker blockX(m_wndScaleX);
    const QSignalBlocker blockY(m_wndScaleY);
    CMXNumberField::Show(m_wndScaleX, m_dScaleX);
    CMXNumberField::Show(m_wndScaleY, m_dScaleY);
}

void CMXResizeDlg::OnUseScale()
{
    ReadControls();
    m_wndSameRatio->setEnabled(m_bUseScale != 0);
    m_wndScaleX->setEnabled(m_bUseScale != 0);
    m_wndScaleY->setEnabled(m_bUseScale != 0 && m_bSameRatio == 0);
    if (m_bUseScale && m_bSameRatio)
        m_dScaleY = m_dScaleX;
    ShowControls();
}

void CMXResizeDlg::OnSameRatio()
{
    ReadControls();
    if (m_bSameRatio) {
        m_fnSend(UWM_MX_RESET_EDIT_FEEDBACK, 0, 0);
        m_wndScaleY->setEnabled(false);
        m_dScaleY = m_dScaleX;
    } else {
        m_wndScaleY->setEnabled(true);
    }
    ShowControls();
}

void CMXResizeDlg::OnScaleXChange()
{
    ReadControls();
    m_fnSend(UWM_MX_RESET_EDIT_FEEDBACK, 0, 0);
    if (m_bSameRatio) {
        m_dScaleY = m_dScaleX;
        // Only Scale Y is shown again, so the operator's typing in Scale X is left alone.
        const QSignalBlocker blocker(m_wndScaleY);
        CMXNumberField::Show(m_wndScaleY, m_dScaleY);
    }
}

void CMXResizeDlg::OnScaleYChange()
{
    ReadControls();
    if (!m_bSameRatio)
        m_fnSend(UWM_MX_RESET_EDIT_FEEDBACK, 0, 0);
}

bool CMXResizeDlg::IsUseScale()
{
    ReadControls();
    return m_bUseScale != 0;
}

double CMXResizeDlg::GetScaleX()
{
    ReadControls();
    return m_dScaleX;
}

double CMXResizeDlg::GetScaleY()
{
    ReadControls();
    return m_dScaleY;
}

void CMXResizeDlg::accept()
{
    ReadControls();
    hide();
}

void CMXResizeDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallResizeDialog()
{
    MXRegisterModelessDialog(CMXResizeDlg::IDD,
                             [](IMXDialogFrame&, QWidget* pParent) -> QWidget* { return new CMXResizeDlg(pParent); });
}

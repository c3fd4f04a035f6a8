/*
 * Modeless dialog that supplies the X and Y factors for resizing. ReadControls copies the check
 * boxes and texts into m_bUseScale, m_bSameRatio, m_dScaleX and m_dScaleY, and ShowControls copies
 * them back. In between, the slots set Scale Y to Scale X while the same-ratio box is checked.
 * IsUseScale, GetScaleX and GetScaleY read the controls again before they answer, and m_fnSend
 * carries edits and a cancelled dialog to the view.
 */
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
    // clicked, unlike toggled, is not emitted by setChecked, so ShowControls can set the boxes
    // without running these slots again.
    connect(m_wndUseScale, &QCheckBox::clicked, this, &CMXResizeDlg::OnUseScale);
    connect(m_wndSameRatio, &QCheckBox::clicked, this, &CMXResizeDlg::OnSameRatio);
    connect(m_wndScaleX, &QLineEdit::textChanged, this, &CMXResizeDlg::OnScaleXChange);
    connect(m_wndScaleY, &QLineEdit::textChanged, this, &CMXResizeDlg::OnScaleYChange);
    connect(m_wndScaleX, &QLineEdit::editingFinished, this, &CMXResizeDlg::OnScaleEdited);
    connect(m_wndScaleY, &QLineEdit::editingFinished, this, &CMXResizeDlg::OnScaleEdited);
    MXKeepDialogPlace(this);
}

namespace {

// A scale of 0 flattens an entity and a negative one turns it inside out (and a circle's
// radius with it): only factors above 0 are taken.
std::string ScaleRefusal(double dScale)
{
    // An empty string accepts the factor. NaN fails this comparison too and is refused.
    if (dScale > 0.0)
        return std::string();
    return "Scale X와 Scale Y에는 0보다 큰 숫자를 입력하십시오. 배율 0은 객체를 납작하게 만들고, 음수 배율은 객체를 "
           "뒤집고 원의 반지름을 깨뜨립니다.";
}

} // namespace

CMXResizeDlg::~CMXResizeDlg() {}

bool CMXResizeDlg::ReadControls(bool bTell)
{
    m_bUseScale = m_wndUseScale->isChecked() ? 1 : 0;
    m_bSameRatio = m_wndSameRatio->isChecked() ? 1 : 0;
    // Scale X is read first; if it is refused, the && skips Scale Y, and m_dScaleY keeps its
    // value.
    return m_scaleXField.ReadByRule(m_wndScaleX, m_dScaleX, ScaleRefusal, bTell) &&
           m_scaleYField.ReadByRule(m_wndScaleY, m_dScaleY, ScaleRefusal, bTell);
}

void CMXResizeDlg::OnScaleEdited()
{
    if (ReadControls(true))
        return;
    // The refused text gives way to the factor the tool uses.
    if (m_bSameRatio)
        m_dScaleY = m_dScaleX;
    auto* edit = qobject_cast<QLineEdit*>(sender());
    ShowControls();
    // Selected after ShowControls, since replacing the text would drop the selection. The next key
    // then overwrites the factor.
    if (edit)
        edit->selectAll();
}

void CMXResizeDlg::ShowControls()
{
    m_wndUseScale->setChecked(m_bUseScale != 0);
    m_wndSameRatio->setChecked(m_bSameRatio != 0);
    // Unblocked, showing Scale X would run OnScaleXChange, which reads the old Scale Y text into
    // m_dScaleY before that is shown.
    const QSignalBlocker blockX(m_wndScaleX);
    const QSignalBlocker blockY(m_wndScaleY);
    CMXNumberField::Show(m_wndScaleX, m_dScaleX);
    CMXNumberField::Show(m_wndScaleY, m_dScaleY);
}

void CMXResizeDlg::OnUseScale()
{
    ReadControls(false);
    m_wndSameRatio->setEnabled(m_bUseScale != 0);
    m_wndScaleX->setEnabled(m_bUseScale != 0);
    // Scale Y can be edited just while scaling is on and the ratio is free.
    m_wndScaleY->setEnabled(m_bUseScale != 0 && m_bSameRatio == 0);
    if (m_bUseScale && m_bSameRatio)
        m_dScaleY = m_dScaleX;
    ShowControls();
}

void CMXResizeDlg::OnSameRatio()
{
    ReadControls(false);
    if (m_bSameRatio) {
        m_fnSend(UWM_MX_RESET_EDIT_FEEDBACK, 0, 0);
        m_wndScaleY->setEnabled(false);
        // The former Scale Y is not kept: with 2 and 3, checking the box gives 2 and 2, and
        // unchecking it leaves 2 and 2.
        m_dScaleY = m_dScaleX;
    } else {
        m_wndScaleY->setEnabled(true);
    }
    ShowControls();
}

void CMXResizeDlg::OnScaleXChange()
{
    // Runs on every keystroke, so refusals stay silent here: typing 0.5 passes through 0, which
    // the rule refuses. OnScaleEdited reports once editing ends.
    ReadControls(false);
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
    ReadControls(false);
    // With the same ratio on, Scale Y follows Scale X, and OnScaleXChange has sent the message.
    if (!m_bSameRatio)
        m_fnSend(UWM_MX_RESET_EDIT_FEEDBACK, 0, 0);
}

bool CMXResizeDlg::IsUseScale()
{
    // Asks the check box itself, because m_bUseScale is refreshed inside the call. A bad factor is
    // reported just while scaling is on.
    ReadControls(m_wndUseScale->isChecked());
    return m_bUseScale != 0;
}

double CMXResizeDlg::GetScaleX()
{
    // Reads both fields, so a refused Scale Y can be reported from here as well.
    ReadControls(true);
    return m_dScaleX;
}

double CMXResizeDlg::GetScaleY()
{
    ReadControls(true);
    return m_dScaleY;
}

void CMXResizeDlg::accept()
{
    // Enter on a refused factor tells why and leaves the dialog open.
    const bool bRead = ReadControls(m_wndUseScale->isChecked());
    // With scaling off the factors do not matter, and a refused text does not hold the dialog
    // open.
    if (m_bUseScale && !bRead)
        return;
    // Hides without QDialog::accept, so no accepted or finished signal is emitted; unlike reject,
    // it sends no UWM_MX_TOOL_DIALOG_CLOSED.
    hide();
}

void CMXResizeDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallResizeDialog()
{
    // Registers a factory: the dialog is made when the lambda runs, and Qt deletes it with its
    // parent.
    MXRegisterModelessDialog(CMXResizeDlg::IDD,
                             [](IMXDialogFrame&, QWidget* pParent) -> QWidget* { return new CMXResizeDlg(pParent); });
}

/*
 * Lets the operator choose the kind of rotation and an optional fixed angle, and hands both to the
 * running rotate tool. Data flows two ways: clicks and edits send messages through m_fnSend, while
 * the tool pulls values through the getters, which read the controls again on each call.
 * ReadControls moves widget state into the members and ShowControls moves it back, so a refused
 * text can be replaced by the last angle taken.
 */
#include "Dialog/MXRotateDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

CMXRotateDlg::CMXRotateDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("객체 회전"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndInPlace = MXSetControlId(new QRadioButton(QStringLiteral("제자리 회전(&O)"), this), IDC_IN_PLACE);
    m_wndAboutPoint = MXSetControlId(new QRadioButton(QStringLiteral("기준점 회전(&T)"), this), IDC_ABOUT_POINT);
    m_wndFixedAngle = MXSetControlId(new QCheckBox(QStringLiteral("회전각"), this), IDC_FIXED_ANGLE);
    m_wndAngle = MXSetControlId(new QLineEdit(this), IDC_ANGLE);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_wndInPlace, 0, 0, 1, 2);
    grid->addWidget(m_wndAboutPoint, 1, 0, 1, 2);
    grid->addWidget(m_wndFixedAngle, 2, 0);
    grid->addWidget(m_wndAngle, 2, 1);
    // Filled before the connections below exist, so the opening state sends nothing to the tool.
    ShowControls();
    m_wndAngle->setEnabled(m_bFixedAngle != 0);
    // The clicked signals fire for the operator's action only; setChecked in ShowControls does not
    // send a kind message.
    connect(m_wndInPlace, &QRadioButton::clicked, this, &CMXRotateDlg::OnInPlace);
    connect(m_wndAboutPoint, &QRadioButton::clicked, this, &CMXRotateDlg::OnAboutPoint);
    connect(m_wndFixedAngle, &QCheckBox::clicked, this, &CMXRotateDlg::OnFixedAngle);
    connect(m_wndAngle, &QLineEdit::textChanged, this, &CMXRotateDlg::OnAngleChange);
    connect(m_wndAngle, &QLineEdit::editingFinished, this, &CMXRotateDlg::OnAngleEdited);
    MXKeepDialogPlace(this);
}

namespace {

// A turn of 0° or of a whole 360° leaves every entity where it is.
std::string AngleRefusal(double dAngle)
{
    // 0.5 and 359.9 pass; 0, 360 and -90 are refused, and so is NaN, which fails both comparisons.
    // An empty result means accepted.
    if (dAngle > 0.0 && dAngle < 360.0)
        return std::string();
    return "회전각에는 0보다 크고 360보다 작은 숫자를 입력하십시오. 0°나 360°로는 객체가 돌지 않습니다.";
}

} // namespace

CMXRotateDlg::~CMXRotateDlg() {}

bool CMXRotateDlg::ReadControls(bool bTell)
{
    // Kind and flag are taken before the angle is judged, so they are current even when this
    // returns false.
    m_nRotateKind = m_wndAboutPoint->isChecked() ? MX_ROTATE_ABOUT_POINT : MX_ROTATE_IN_PLACE;
    m_bFixedAngle = m_wndFixedAngle->isChecked() ? 1 : 0;
    // The angle is read only while it is used: a field left empty is no fault until then.
    return !m_bFixedAngle || m_angleField.ReadByRule(m_wndAngle, m_dAngle, AngleRefusal, bTell);
}

void CMXRotateDlg::ShowControls()
{
    m_wndInPlace->setChecked(m_nRotateKind == MX_ROTATE_IN_PLACE);
    m_wndAboutPoint->setChecked(m_nRotateKind == MX_ROTATE_ABOUT_POINT);
    m_wndFixedAngle->setChecked(m_bFixedAngle != 0);
    // Without the blocker, the refill would emit textChanged and OnAngleChange would reset the
    // tool's feedback.
    const QSignalBlocker blocker(m_wndAngle);
    // No angle has been given yet: the field stays empty rather than show the refused 0.
    if (AngleRefusal(m_dAngle).empty())
        CMXNumberField::Show(m_wndAngle, m_dAngle);
    else
        m_wndAngle->clear();
}

void CMXRotateDlg::OnAngleEdited()
{
    if (!m_wndFixedAngle->isChecked() || ReadControls(true))
        return;
    // The refused text gives way to the angle the tool uses.
    ShowControls();
    m_wndAngle->selectAll();
}

void CMXRotateDlg::OnInPlace()
{
    m_fnSend(UWM_MX_SET_ROTATE_KIND, 0, MX_ROTATE_IN_PLACE);
}

void CMXRotateDlg::OnAboutPoint()
{
    m_fnSend(UWM_MX_SET_ROTATE_KIND, 0, MX_ROTATE_ABOUT_POINT);
}

void CMXRotateDlg::OnFixedAngle()
{
    // Silent, because the box is often ticked while the field is still empty.
    ReadControls(false);
    m_wndAngle->setEnabled(m_bFixedAngle != 0);
}

void CMXRotateDlg::OnAngleChange()
{
    m_fnSend(UWM_MX_RESET_EDIT_FEEDBACK, 0, 0);
}

int CMXRotateDlg::GetRotateKind()
{
    ReadControls(false);
    return m_nRotateKind;
}

bool CMXRotateDlg::IsFixedAngle()
{
    ReadControls(true);
    return m_bFixedAngle != 0;
}

double CMXRotateDlg::GetAngle()
{
    ReadControls(true);
    return m_dAngle;
}

void CMXRotateDlg::accept()
{
    // Runs before the kind is overwritten, since it would read the radio buttons back into
    // m_nRotateKind.
    ReadControls(true);
    // The tool goes on rotating in place; the radios say so too.
    m_nRotateKind = MX_ROTATE_IN_PLACE;
    ShowControls();
    m_fnSend(UWM_MX_SET_ROTATE_KIND, 1, MX_ROTATE_IN_PLACE);
    hide();
}

void CMXRotateDlg::reject()
{
    // QDialog routes Esc and the close box here, so both tell the view.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallRotateDialog()
{
    MXRegisterModelessDialog(CMXRotateDlg::IDD,
                             [](IMXDialogFrame&, QWidget* pParent) -> QWidget* { return new CMXRotateDlg(pParent); });
}

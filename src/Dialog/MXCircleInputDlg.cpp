/*
 * Lets the user choose how a circle is entered and answers the input tool's questions about that
 * choice. A click on a radio button sends the new kind through m_fnSend, while the getters read
 * the controls at the moment they are called, so the data members are no more than the last values
 * read. An edit of the radius and the closing of the dialog are also sent as messages.
 */
#include "Dialog/MXCircleInputDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CMXCircleInputDlg::CMXCircleInputDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("원 생성"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* group = new QGroupBox(this);
    m_wndCentre = MXSetControlId(new QRadioButton(QStringLiteral("원 : 중심점"), group), IDC_CENTRE);
    m_wndThreePoints = MXSetControlId(new QRadioButton(QStringLiteral("원 : 3점"), group), IDC_THREE_POINTS);
    m_wndSetRadius = MXSetControlId(new QCheckBox(QStringLiteral("Set Radius:"), group), IDC_SET_RADIUS);
    m_wndRadius = MXSetControlId(new QLineEdit(group), IDC_RADIUS);
    m_wndRadius->setMaximumWidth(MXDialogUnitsToPixels(this, 31, 12).width() + 20);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_wndCentre, 0, 0, 1, 2);
    grid->addWidget(m_wndSetRadius, 1, 0);
    grid->addWidget(m_wndRadius, 1, 1);
    grid->addWidget(m_wndThreePoints, 2, 0, 1, 2);
    grid->setColumnMinimumWidth(0, MXDialogUnitsToPixels(this, 45, 10).width());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    ShowControls();
    // m_bSetRadius starts at 0, so the field starts disabled, as OnSetRadius would leave it.
    m_wndRadius->setEnabled(false);
    connect(m_wndCentre, &QRadioButton::clicked, this, &CMXCircleInputDlg::OnCentrePoint);
    connect(m_wndThreePoints, &QRadioButton::clicked, this, &CMXCircleInputDlg::OnThreePoints);
    connect(m_wndSetRadius, &QCheckBox::clicked, this, &CMXCircleInputDlg::OnSetRadius);
    connect(m_wndRadius, &QLineEdit::textChanged, this, &CMXCircleInputDlg::OnRadiusChange);
    MXKeepDialogPlace(this);
}

CMXCircleInputDlg::~CMXCircleInputDlg() {}

void CMXCircleInputDlg::ReadControls()
{
    m_nCircleKind = m_wndThreePoints->isChecked() ? MX_CIRCLE_BY_THREE_POINTS : MX_CIRCLE_BY_CENTRE;
    m_bSetRadius = m_wndSetRadius->isChecked() ? 1 : 0;
    m_radiusField.Read(m_wndRadius, m_dRadius);
}

void CMXCircleInputDlg::ShowControls()
{
    m_wndCentre->setChecked(m_nCircleKind == MX_CIRCLE_BY_CENTRE);
    m_wndThreePoints->setChecked(m_nCircleKind == MX_CIRCLE_BY_THREE_POINTS);
    m_wndSetRadius->setChecked(m_bSetRadius != 0);
    // Blocks textChanged, so putting the stored radius into the field does not run OnRadiusChange
    // and send a reset.
    const QSignalBlocker blocker(m_wndRadius);
    CMXNumberField::Show(m_wndRadius, m_dRadius);
}

// The controls are read first because the radius field is enabled from m_bSetRadius, which must
// match the check box by then.
void CMXCircleInputDlg::OnCentrePoint()
{
    ReadControls();
    m_fnSend(UWM_MX_SET_CIRCLE_KIND, 0, MX_CIRCLE_BY_CENTRE);
    m_wndSetRadius->setEnabled(true);
    m_wndRadius->setEnabled(m_bSetRadius != 0);
}

// Three points fix the radius by themselves, so both radius controls go off. The tick is kept and
// counts again when OnCentrePoint enables the box.
void CMXCircleInputDlg::OnThreePoints()
{
    ReadControls();
    m_fnSend(UWM_MX_SET_CIRCLE_KIND, 0, MX_CIRCLE_BY_THREE_POINTS);
    m_wndSetRadius->setEnabled(false);
    m_wndRadius->setEnabled(false);
}

void CMXCircleInputDlg::OnSetRadius()
{
    ReadControls();
    m_wndRadius->setEnabled(m_bSetRadius != 0);
}

// Sends the reset without reading the number; the tool gets the new radius when it next calls
// GetRadius.
void CMXCircleInputDlg::OnRadiusChange()
{
    m_fnSend(UWM_MX_RESET_INPUT_FEEDBACK, 0, 0);
}

int CMXCircleInputDlg::GetCircleKind()
{
    ReadControls();
    return m_nCircleKind;
}

bool CMXCircleInputDlg::IsSetRadius()
{
    ReadControls();
    return m_bSetRadius != 0;
}

double CMXCircleInputDlg::GetRadius()
{
    ReadControls();
    return m_dRadius;
}

void CMXCircleInputDlg::accept() {}

// Tells the view that the dialog is closing before the base class hides it.
void CMXCircleInputDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallCircleInputDialog()
{
    MXRegisterModelessDialog(CMXCircleInputDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXCircleInputDlg(pParent);
    });
}

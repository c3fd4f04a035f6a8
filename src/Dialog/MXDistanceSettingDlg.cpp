/*
 * Holds the distance setting for the parallel tools and answers their questions about it. The
 * getters read the controls when called, and edits and clicks also refresh the stored values. Code
 * that changes a stored value writes it back through ShowControls.
 */
#include "Dialog/MXDistanceSettingDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

CMXDistanceSettingDlg::CMXDistanceSettingDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Distance Setting"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndUseDistance = MXSetControlId(new QCheckBox(QStringLiteral("Use Distance"), this), IDC_USE_DISTANCE);
    m_wndDistance = MXSetControlId(new QLineEdit(this), IDC_DISTANCE);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_wndUseDistance);
    layout->addWidget(m_wndDistance);
    ShowControls();
    m_wndDistance->setEnabled(false);
    connect(m_wndUseDistance, &QCheckBox::clicked, this, &CMXDistanceSettingDlg::OnUseDistance);
    connect(m_wndDistance, &QLineEdit::textChanged, this, &CMXDistanceSettingDlg::OnDistanceChange);
    MXKeepDialogPlace(this);
}

CMXDistanceSettingDlg::~CMXDistanceSettingDlg() {}

void CMXDistanceSettingDlg::ReadControls()
{
    m_bUseDistance = m_wndUseDistance->isChecked() ? 1 : 0;
    m_distanceField.Read(m_wndDistance, m_dDistance);
}

void CMXDistanceSettingDlg::ShowControls()
{
    m_wndUseDistance->setChecked(m_bUseDistance != 0);
    // Keeps OnDistanceChange from reading the field back while it is being filled from the member.
    const QSignalBlocker blocker(m_wndDistance);
    CMXNumberField::Show(m_wndDistance, m_dDistance);
}

void CMXDistanceSettingDlg::SetDistance(double dDistance)
{
    // Picks up the current tick first; otherwise ShowControls would put an older m_bUseDistance
    // back into the check box.
    ReadControls();
    m_dDistance = dDistance;
    ShowControls();
}

void CMXDistanceSettingDlg::ShowWithDistanceState()
{
    m_wndDistance->setEnabled(m_bUseDistance != 0);
    show();
    raise();
}

// Leaves the field's enabled state alone; ShowWithDistanceState sets that when the dialog is next
// shown.
void CMXDistanceSettingDlg::ClearUseDistance()
{
    m_bUseDistance = 0;
    ShowControls();
}

void CMXDistanceSettingDlg::OnUseDistance()
{
    ReadControls();
    m_wndDistance->setEnabled(m_bUseDistance != 0);
}

// Reads on each edit because ClearUseDistance writes m_dDistance back to the field without reading
// it first.
void CMXDistanceSettingDlg::OnDistanceChange()
{
    ReadControls();
}

bool CMXDistanceSettingDlg::IsUseDistance()
{
    ReadControls();
    return m_bUseDistance != 0;
}

double CMXDistanceSettingDlg::GetDistance()
{
    ReadControls();
    return m_dDistance;
}

void CMXDistanceSettingDlg::accept() {}

// Sends the closing message, then hides the dialog directly without going through QDialog::reject,
// so no rejected or finished signal is emitted.
void CMXDistanceSettingDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    hide();
}

void MXInstallDistanceSettingDialog()
{
    MXRegisterModelessDialog(CMXDistanceSettingDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXDistanceSettingDlg(pParent);
    });
}

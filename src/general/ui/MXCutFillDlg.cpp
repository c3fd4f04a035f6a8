#include "general/ui/MXCutFillDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

// A tool window of the main window: the slope is drawn on the map while it stays open, so it
// opens without taking the keys from the map, and while it has them (after a click on its
// radios) the main window's command keys still run their commands. A plain dialog would
// keep them to itself: Qt runs a window's shortcuts only while that window, or a tool window
// it owns, is the active one.
CMXCutFillDlg::CMXCutFillDlg(QWidget* parent) : QDialog(parent, Qt::Tool), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("성절토 표현"));
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* group = new QGroupBox(this);
    m_wndFill = MXSetControlId(new QRadioButton(QStringLiteral("성토"), group), IDC_FILL);
    m_wndCut = MXSetControlId(new QRadioButton(QStringLiteral("절토"), group), IDC_CUT);
    auto* radios = new QVBoxLayout(group);
    radios->addWidget(m_wndFill);
    radios->addWidget(m_wndCut);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    m_wndFill->setChecked(m_nKind == 0);
    m_wndCut->setChecked(m_nKind == 1);
    connect(m_wndFill, &QRadioButton::clicked, this, &CMXCutFillDlg::OnFill);
    connect(m_wndCut, &QRadioButton::clicked, this, &CMXCutFillDlg::OnCut);
    MXKeepDialogPlace(this);
}

CMXCutFillDlg::~CMXCutFillDlg() {}

void CMXCutFillDlg::ReadControls()
{
    m_nKind = m_wndCut->isChecked() ? 1 : 0;
}

void CMXCutFillDlg::OnFill()
{
    ReadControls();
    m_fnSend(UWM_MX_START_CUT_FILL, 0, 0);
}

void CMXCutFillDlg::OnCut()
{
    ReadControls();
    m_fnSend(UWM_MX_START_CUT_FILL, 0, 1);
}

int CMXCutFillDlg::GetKind()
{
    ReadControls();
    return m_nKind;
}

void CMXCutFillDlg::accept() {}

void CMXCutFillDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallCutFillDialog()
{
    MXRegisterModelessDialog(CMXCutFillDlg::IDD,
                             [](IMXDialogFrame&, QWidget* pParent) -> QWidget* { return new CMXCutFillDlg(pParent); });
}

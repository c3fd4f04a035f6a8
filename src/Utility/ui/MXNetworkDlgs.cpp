/*
 * Provides two dialogs for the line network that hand over their results in different ways. The
 * first lists the user layers and, once accepted, leaves the chosen entry and the database option
 * in public members for its caller. The second is modeless: it keeps the chosen order in a member
 * and talks to the active view by messages, and only reject closes it.
 */
#include "Utility/ui/MXNetworkDlgs.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXUserLayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

CMXCreateNetworkDlg::CMXCreateNetworkDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Create Network Information"));
    m_wndLayer = MXSetControlId(new QComboBox(this), IDC_LAYER);
    m_wndInsert = MXSetControlId(new QCheckBox(QStringLiteral("Insert Network Info. to DBMS after creating"), this),
                                 IDC_INSERT_TO_DBMS);
    auto* create = MXSetControlId(new QPushButton(QStringLiteral("Create"), this), IDC_CREATE);
    create->setDefault(true);
    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("Cancel"), this), IDC_CANCEL);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Layer..."), this), 0, 0);
    layout->addWidget(m_wndLayer, 0, 1);
    layout->addWidget(m_wndInsert, 1, 0, 1, 2);
    layout->addWidget(create, 2, 0);
    layout->addWidget(cancel, 2, 1);
    // Goes to OnOK instead of accept, so that the dialog cannot be accepted without a selected
    // layer.
    connect(create, &QPushButton::clicked, this, &CMXCreateNetworkDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXCreateNetworkDlg::SetUserLayerList(const CMXUserLayerList* pList)
{
    // Clearing first lets the list be set again without doubling entries. A null list leaves the
    // combo empty, and OnOK then refuses to close.
    m_wndLayer->clear();
    if (pList)
        for (const CMXUserLayer* group : *pList)
            m_wndLayer->addItem(
                QStringLiteral("%1 ( %2 )")
                    .arg(QString::fromStdString(group->m_pszName), QString::fromStdString(group->m_pszDescription)));
    m_wndLayer->setCurrentIndex(m_wndLayer->count() > 0 ? 0 : -1);
}

void CMXCreateNetworkDlg::OnOK()
{
    // Stored before the selection test, so this member changes even when the dialog stays open;
    // m_strChosen changes only when an entry is selected.
    m_bInsertToDBMS = m_wndInsert->isChecked() ? 1 : 0;
    if (m_wndLayer->currentIndex() < 0)
        return;
    // The result is the whole visible entry, not the bare layer name: name "A" with description
    // "road" gives "A ( road )".
    m_strChosen = m_wndLayer->currentText().toStdString();
    QDialog::accept();
}

CMXNetworkOrderDlg::CMXNetworkOrderDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Build Network Order"));
    setModal(false);
    m_wndInitial = MXSetControlId(new QRadioButton(QStringLiteral("초기 네트워크 순서 보기"), this), IDC_INITIAL);
    m_wndUserDefined =
        MXSetControlId(new QRadioButton(QStringLiteral("사용자 정의 네트워크 순서 보기 "), this), IDC_USER_DEFINED);
    m_wndInitial->setChecked(true);
    auto* ok = MXSetControlId(new QPushButton(QStringLiteral("OK"), this), IDC_OK);
    // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Enter from
    // pressing OK.
    ok->setAutoDefault(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_wndInitial, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("(Initial Network Order)"), this), 0, 1);
    layout->addWidget(m_wndUserDefined, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("(User-defined Network Order)"), this), 1, 1);
    layout->addWidget(ok, 2, 1);
    // clicked fires for the operator's clicks but not for setChecked. The preset above therefore
    // relies on m_nChoice starting at 0, and checking a button from code would leave m_nChoice as
    // it was.
    connect(m_wndInitial, &QRadioButton::clicked, this, [this] { m_nChoice = 0; });
    connect(m_wndUserDefined, &QRadioButton::clicked, this, [this] { m_nChoice = 1; });
    connect(ok, &QPushButton::clicked, this, &CMXNetworkOrderDlg::OnOK);
    MXKeepDialogPlace(this);
}

CMXNetworkOrderDlg::~CMXNetworkOrderDlg() {}

void CMXNetworkOrderDlg::OnOK()
{
    // With the user-defined order chosen (1) nothing is sent. Since accept also leads here,
    // neither OK nor accept hides the dialog.
    if (m_nChoice == 0)
        m_fnSend(UWM_MX_REFRESH_VIEW, 1, 0);
}

void CMXNetworkOrderDlg::reject()
{
    // Sent before hiding, so the view hears of the close while the dialog is still up.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallNetworkOrderDialog()
{
    // The factory is stored under the dialog's id and makes the dialog when called; the parent
    // passed in then owns it.
    MXRegisterModelessDialog(CMXNetworkOrderDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXNetworkOrderDlg(pParent);
    });
}

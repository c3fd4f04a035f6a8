/*
 * Has a single button and works only through messages: Make and closing each call m_fnSend, and
 * the work is done by whoever receives the message.
 */
#include "Dialog/MXMakeHolePolygonDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/UserMessages.h"

#include <QPushButton>
#include <QVBoxLayout>

CMXMakeHolePolygonDlg::CMXMakeHolePolygonDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Make Hole Polygon"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* make = MXSetControlId(new QPushButton(QStringLiteral("Make"), this), IDC_MAKE);
    // A push button in a QDialog is auto-default, so Enter would press Make; this turns that off.
    make->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make);
    connect(make, &QPushButton::clicked, this, &CMXMakeHolePolygonDlg::OnMake);
    MXKeepDialogPlace(this);
}

CMXMakeHolePolygonDlg::~CMXMakeHolePolygonDlg() {}

void CMXMakeHolePolygonDlg::OnMake()
{
    m_fnSend(UWM_MX_MAKE_HOLE_POLYGON, 0, 0);
}

void CMXMakeHolePolygonDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

#include "Dialog/MXChangeHeightDlg.h"

#include "Control/MXDialogUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

CMXChangeHeightDlg::CMXChangeHeightDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("객체 높이 변경"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndHeight = MXSetControlId(new QLineEdit(this), IDC_HEIGHT);
    m_wndHeight->setAlignment(Qt::AlignRight);
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel(QStringLiteral("변경 높이"), this));
    row->addWidget(m_wndHeight);
    CMXNumberField::Show(m_wndHeight, m_dHeight);
    MXRestoreDialogPosition(this);
}

CMXChangeHeightDlg::~CMXChangeHeightDlg()
{
    MXSaveDialogPosition(this);
}

bool CMXChangeHeightDlg::GetHeight(double& dHeight)
{
    // Asked only on a click: a refused text is reported every time.
    CMXNumberField field;
    if (!field.Read(m_wndHeight, m_dHeight))
        return false;
    dHeight = m_dHeight;
    return true;
}

/*
 * Holds the line count and interval that the contour tool asks for through IMXContourAutoOptions.
 * ReadControls is the one path from the fields to the members, run on leaving a field, on Enter
 * and in both getters. Refused text leaves the last good value in place, so the getters always
 * have a number to return.
 */
#include "general/ui/MXContourAutoDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/Prompt.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// The refusal message in ReadControls names this limit in its text, so change both together.
constexpr int kMaxCount = 100;
}

CMXContourAutoDlg::CMXContourAutoDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("등고선 자동생성"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndCount = MXSetControlId(new QLineEdit(this), IDC_COUNT);
    m_wndInterval = MXSetControlId(new QLineEdit(this), IDC_INTERVAL);
    m_wndCount->setAlignment(Qt::AlignRight);
    m_wndInterval->setAlignment(Qt::AlignRight);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("갯수 :"), m_wndCount);
    form->addRow(QStringLiteral("간격 :"), m_wndInterval);
    m_wndCount->setText(QString::number(m_nCount));
    CMXNumberField::Show(m_wndInterval, m_dInterval);
    connect(m_wndCount, &QLineEdit::editingFinished, this, &CMXContourAutoDlg::ReadControls);
    connect(m_wndInterval, &QLineEdit::editingFinished, this, &CMXContourAutoDlg::ReadControls);
    MXKeepDialogPlace(this);
}

CMXContourAutoDlg::~CMXContourAutoDlg() {}

void CMXContourAutoDlg::ReadControls()
{
    const QString text = m_wndCount->text().trimmed();
    bool bOk = false;
    const int nCount = text.toInt(&bOk);
    // Both ends count: 0 and 100 pass, while 101, 2.5 and an empty field are refused. A good count
    // also clears the remembered text, so the same mistake is reported again later.
    if (bOk && nCount >= 0 && nCount <= kMaxCount) {
        m_nCount = nCount;
        m_strRefusedCount.clear();
    } else if (text != m_strRefusedCount) {
        // Reported once for the same text: the fields are read again at every run.
        m_strRefusedCount = text;
        // The text is remembered before the box opens, because the box takes the focus from the
        // field and can bring this method in again.
        MXMessageBox("0에서 100사이의 정수를 입력하십시오.");
        return;
    } else {
        return;
    }
    m_intervalField.Read(m_wndInterval, m_dInterval);
}

int CMXContourAutoDlg::GetCount()
{
    ReadControls();
    return m_nCount;
}

double CMXContourAutoDlg::GetInterval()
{
    ReadControls();
    return m_dInterval;
}

void CMXContourAutoDlg::accept()
{
    // The base accept is not called, so Enter takes the values and the dialog stays open.
    ReadControls();
}

void MXInstallContourAutoDialog()
{
    MXRegisterModelessDialog(CMXContourAutoDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXContourAutoDlg(pParent);
    });
}

#include "Dialog/MXChangeHeightDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"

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
    connect(m_wndHeight, &QLineEdit::editingFinished, this, [this] { OnHeightEdited(); });
    MXKeepDialogPlace(this);
}

CMXChangeHeightDlg::~CMXChangeHeightDlg() {}

namespace {

constexpr char kZeroHeight[] = "변경 높이로 0은 쓸 수 없습니다. 높이 0은 높이값이 없는 것으로 여겨집니다. 0이 아닌 "
                               "높이를 입력하십시오.";

bool IsZero(const QLineEdit* edit)
{
    bool bNumber = false;
    const double dValue = edit->text().trimmed().toDouble(&bNumber);
    return bNumber && dValue == 0.0;
}

} // namespace

void CMXChangeHeightDlg::OnHeightEdited()
{
    const QString text = m_wndHeight->text();
    if (!IsZero(m_wndHeight)) {
        m_strToldZero.clear();
        return;
    }
    if (text == m_strToldZero)
        return;
    m_strToldZero = text;
    MXMessageBox(kZeroHeight);
    m_wndHeight->selectAll();
}

bool CMXChangeHeightDlg::GetHeight(double& dHeight)
{
    // Asked only on a click: a refused text is reported every time.
    CMXNumberField field;
    double dRead = m_dHeight;
    if (!field.Read(m_wndHeight, dRead))
        return false;
    if (dRead == 0.0) {
        MXMessageBox(kZeroHeight);
        return false;
    }
    m_dHeight = dHeight = dRead;
    return true;
}

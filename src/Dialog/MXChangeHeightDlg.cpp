#include "Dialog/MXChangeHeightDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Vector/Data/MXCoordinateRule.h"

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
    // No height is given until the operator types one: 0 would be refused.
    connect(m_wndHeight, &QLineEdit::editingFinished, this, [this] { OnHeightEdited(); });
    MXKeepDialogPlace(this);
}

CMXChangeHeightDlg::~CMXChangeHeightDlg() {}

namespace {

// A height of 0 counts as none, and a height past the coordinate limit as damage.
std::string HeightRefusal(double dHeight)
{
    if (dHeight == 0.0)
        return "변경 높이로 0은 쓸 수 없습니다. 높이 0은 높이값이 없는 것으로 여겨집니다. 0이 아닌 높이를 "
               "입력하십시오.";
    if (!MXIsUsableCoordinate(dHeight))
        return "변경 높이는 -1e12에서 1e12 사이의 숫자여야 합니다.";
    return std::string();
}

} // namespace

void CMXChangeHeightDlg::OnHeightEdited()
{
    // An empty field is told when the tool asks for the height.
    if (m_wndHeight->text().trimmed().isEmpty())
        return;
    double dHeight = 0.0;
    if (!m_editedField.ReadByRule(m_wndHeight, dHeight, HeightRefusal))
        m_wndHeight->selectAll();
}

bool CMXChangeHeightDlg::GetHeight(double& dHeight)
{
    // Asked only on a click: a refused text is reported every time.
    CMXNumberField field;
    double dRead = m_dHeight;
    if (!field.ReadByRule(m_wndHeight, dRead, HeightRefusal))
        return false;
    m_dHeight = dHeight = dRead;
    return true;
}

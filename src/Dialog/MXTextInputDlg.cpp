/*
 * Offers the controls for placing text and hands their values to the input tool through the
 * IMXTextInputOptions getters. The getters read the controls at the time of the call, so nothing
 * has to be transferred beforehand, but SetTextStyleList has to fill the style list before
 * GetTextStyle can return a style. In the other direction the dialog reports through m_fnSend: a
 * refresh when the text changes, and a closing message when accept or reject ends it.
 */
#include "Dialog/MXTextInputDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXTextBox.h"
#include "Vector/Data/MXTextStyle.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

CMXTextInputDlg::CMXTextInputDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("글자 입력"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* group = new QGroupBox(this);
    m_wndStyle = MXSetControlId(new QComboBox(group), IDC_STYLE);
    m_wndHorizontal = MXSetControlId(new QComboBox(group), IDC_HORIZONTAL);
    m_wndVertical = MXSetControlId(new QComboBox(group), IDC_VERTICAL);
    m_wndAngle = MXSetControlId(new QLineEdit(group), IDC_ANGLE);
    m_wndAngle->setAlignment(Qt::AlignRight);
    m_wndSpin = MXCreateAngleSpin(group, IDC_SPIN, [this](int nStep) { OnAngleSpin(nStep); });
    m_wndText = MXSetControlId(new QLineEdit(group), IDC_TEXT);
    // The item data carry the flags that GetAlignment combines. The start indexes 0 and 2 below
    // stand for LEFT and BOTTOM and have to follow if the entries are reordered.
    m_wndHorizontal->addItem(QStringLiteral("LEFT"), int(MX_TEXT_ALIGN_LEFT));
    m_wndHorizontal->addItem(QStringLiteral("H_CENTER"), int(MX_TEXT_ALIGN_H_CENTER));
    m_wndHorizontal->addItem(QStringLiteral("RIGHT"), int(MX_TEXT_ALIGN_RIGHT));
    m_wndVertical->addItem(QStringLiteral("TOP"), int(MX_TEXT_ALIGN_TOP));
    m_wndVertical->addItem(QStringLiteral("V_CENTER"), int(MX_TEXT_ALIGN_V_CENTER));
    m_wndVertical->addItem(QStringLiteral("BOTTOM"), int(MX_TEXT_ALIGN_BOTTOM));
    m_wndHorizontal->setCurrentIndex(0);
    m_wndVertical->setCurrentIndex(2);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("글꼴 :"), group), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("각도 :"), group), 0, 1);
    grid->addWidget(m_wndStyle, 1, 0);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(m_wndAngle);
    angleRow->addWidget(m_wndSpin);
    grid->addLayout(angleRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("가로 정렬 :"), group), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("세로 정렬 :"), group), 2, 1, Qt::AlignCenter);
    grid->addWidget(m_wndHorizontal, 3, 0);
    grid->addWidget(m_wndVertical, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Text :"), group), 4, 0);
    grid->addWidget(m_wndText, 5, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // Never smaller than its controls: the text line at the bottom stays whole.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    CMXNumberField::Show(m_wndAngle, m_dAngle);
    connect(m_wndText, &QLineEdit::textChanged, this, [this] { OnTextChange(); });
    MXKeepDialogPlace(this);
}

CMXTextInputDlg::~CMXTextInputDlg() {}

void CMXTextInputDlg::SetTextStyleList(const CMXTextStyleList* pStyles)
{
    m_wndStyle->clear();
    if (!pStyles)
        return;
    std::vector<std::pair<QString, int>> entries;
    for (int i = 0; i < pStyles->GetCount(); ++i)
        if (const CMXTextStyle* style = pStyles->GetAt(i))
            entries.emplace_back(QString::fromStdString(style->m_pszStyleName), style->m_nTextStyleId);
    // Listed by name, as a sorted list shows them.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // Names that differ just in case compare as equal, and the stable sort leaves them in the
        // order of the style list.
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, number] : entries)
        m_wndStyle->addItem(name, number);
    // std::clamp needs a lower bound that is not above the upper one, and with no entries the
    // bounds would be 0 and -1. The remembered index is kept for the next filling.
    if (m_wndStyle->count() == 0)
        return;
    // The remembered value is a position in the sorted list, not a style number. With 3 entries a
    // remembered 4 becomes 2.
    m_nStyleIndex = std::clamp(m_nStyleIndex, 0, m_wndStyle->count() - 1);
    m_wndStyle->setCurrentIndex(m_nStyleIndex);
}

void CMXTextInputDlg::OnTextChange()
{
    // Qt emits textChanged for setText as well, so ClearText causes this message too when the line
    // held text.
    m_fnSend(UWM_MX_REFRESH_VIEW, 1, 0);
}

void CMXTextInputDlg::OnAngleSpin(int nStep)
{
    // Steps from the stored angle, as ReadControls or an earlier step left it.
    m_dAngle = MXStepInputAngle(m_dAngle, nStep);
    CMXNumberField::Show(m_wndAngle, m_dAngle);
}

void CMXTextInputDlg::ReadControls()
{
    // GetText and GetAngle both come through here, so either call updates m_strText and m_dAngle
    // together.
    m_strText = m_wndText->text().toStdString();
    m_angleField.Read(m_wndAngle, m_dAngle, true, 0, 360);
}

int CMXTextInputDlg::GetTextStyle()
{
    const int nIndex = m_wndStyle->currentIndex();
    // With nothing selected the remembered position stays as it was.
    if (nIndex < 0)
        return -1;
    m_nStyleIndex = nIndex;
    return m_wndStyle->itemData(nIndex).toInt();
}

std::string CMXTextInputDlg::GetText()
{
    ReadControls();
    return m_strText;
}

std::uint8_t CMXTextInputDlg::GetAlignment()
{
    const int nVertical = m_wndVertical->currentData().toInt();
    const int nHorizontal = m_wndHorizontal->currentData().toInt();
    // Works as long as the horizontal and vertical flags use different bits and fit in 8 bits
    // together.
    return static_cast<std::uint8_t>(nVertical | nHorizontal);
}

double CMXTextInputDlg::GetAngle()
{
    ReadControls();
    return m_dAngle;
}

void CMXTextInputDlg::ClearText()
{
    // Emptied before the line edit, because setText runs OnTextChange at once; m_strText is then
    // already empty when the refresh goes out.
    m_strText.clear();
    m_wndText->setFocus();
    m_wndText->setText(QString());
    // The angle carries over to the next text, and its field is rewritten from the stored value.
    CMXNumberField::Show(m_wndAngle, m_dAngle);
}

void CMXTextInputDlg::accept()
{
    // Sent before the base class hides the dialog, in the same order as in reject.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::accept();
}

void CMXTextInputDlg::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to the base class, where Esc calls reject, so both ways out send the closing
    // message.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else
        QDialog::keyPressEvent(event);
}

void CMXTextInputDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallTextInputDialog()
{
    // Registers a factory: the dialog is built when the lambda is called, not here, and pParent
    // owns it as its Qt parent.
    MXRegisterModelessDialog(CMXTextInputDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXTextInputDlg(pParent);
    });
}

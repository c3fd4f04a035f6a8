/*
 * Lets the user tick which text properties to change and gives the new values to whoever handles
 * the apply message. The check boxes, the angle and the text are copied into members by
 * ReadControls and written back by ShowValues, while the style and the alignment have no members
 * and are taken from their combos when asked for. OnApply goes through GetChangeFlags, so an
 * unusable angle or an empty selection stops it before the message is sent. The angle can be typed
 * or stepped, and stepping avoids the error report that ReadControls gives.
 */
#include "Dialog/MXChangeTextDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXTextBox.h"
#include "Vector/Data/MXTextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// An up-down control that only reports its steps: its own position never moves, so it
// never runs into an end of its range however often it is stepped.
class CStepOnlySpin : public QSpinBox
{
public:
    // onStep receives the signed number of steps, which is 1 for an arrow click and can be larger,
    // as with Page Up and Page Down.
    CStepOnlySpin(QWidget* parent, std::function<void(int)> onStep) : QSpinBox(parent), m_fnOnStep(std::move(onStep))
    {
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setFixedWidth(MXDialogUnitsToPixels(parent, 11, 14).width() + 40);
    }
    // The base version is not called, so the value does not change and no valueChanged signal is
    // emitted.
    void stepBy(int nSteps) override { m_fnOnStep(nSteps); }

protected:
    // The value rests at QSpinBox's default minimum of 0, where the base version would switch the
    // down arrow off.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_fnOnStep;
};

} // namespace

// Steps by whole degrees and jumps to a fixed angle at either end instead of carrying the
// remainder over. 359 + 1 gives 0, 0.5 - 1 gives 359, and a step of 10 from 355 gives 0, not 5. A
// result just below a full turn, such as 359.95, also becomes 0.
double MXStepChangeTextAngle(double dAngle, int nStep)
{
    dAngle += nStep;
    if (dAngle > 359.9)
        return 0.0;
    if (dAngle < 0)
        return 359.0;
    return dAngle;
}

CMXChangeTextDlg::CMXChangeTextDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Text 정보 변경"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* group = new QGroupBox(this);
    m_wndCheckStyle = MXSetControlId(new QCheckBox(QStringLiteral("글꼴 변경"), group), IDC_CHECK_STYLE);
    m_wndCheckAlignment = MXSetControlId(new QCheckBox(QStringLiteral("정렬 변경"), group), IDC_CHECK_ALIGNMENT);
    m_wndCheckAngle = MXSetControlId(new QCheckBox(QStringLiteral("각도 변경"), group), IDC_CHECK_ANGLE);
    m_wndCheckText = MXSetControlId(new QCheckBox(QStringLiteral("Text"), group), IDC_CHECK_TEXT);
    m_wndStyle = MXSetControlId(new QComboBox(group), IDC_STYLE);
    m_wndHorizontal = MXSetControlId(new QComboBox(group), IDC_HORIZONTAL);
    m_wndVertical = MXSetControlId(new QComboBox(group), IDC_VERTICAL);
    m_wndAngle = MXSetControlId(new QLineEdit(group), IDC_ANGLE);
    m_wndAngle->setAlignment(Qt::AlignRight);
    m_wndSpin = MXSetControlId(new CStepOnlySpin(group, [this](int nStep) { OnDeltaposAngle(nStep); }), IDC_SPIN);
    m_wndText = MXSetControlId(new QLineEdit(group), IDC_TEXT);
    m_wndApply = MXSetControlId(new QPushButton(QStringLiteral("변경"), group), IDC_APPLY);
    // Without this, Enter pressed in the angle or text field could trigger 변경, since push buttons
    // in a QDialog are auto-default.
    m_wndApply->setAutoDefault(false);
    // Each entry carries its alignment bits as item data; GetAlignment combines these and does not
    // look at the index or the label.
    m_wndHorizontal->addItem(QStringLiteral("LEFT"), int(MX_TEXT_ALIGN_LEFT));
    m_wndHorizontal->addItem(QStringLiteral("H_CENTER"), int(MX_TEXT_ALIGN_H_CENTER));
    m_wndHorizontal->addItem(QStringLiteral("RIGHT"), int(MX_TEXT_ALIGN_RIGHT));
    m_wndVertical->addItem(QStringLiteral("BOTTOM"), int(MX_TEXT_ALIGN_BOTTOM));
    m_wndVertical->addItem(QStringLiteral("V_CENTER"), int(MX_TEXT_ALIGN_V_CENTER));
    m_wndVertical->addItem(QStringLiteral("TOP"), int(MX_TEXT_ALIGN_TOP));
    m_wndHorizontal->setCurrentIndex(0);
    m_wndVertical->setCurrentIndex(0);

    auto* grid = new QGridLayout(group);
    grid->addWidget(m_wndCheckStyle, 0, 0);
    grid->addWidget(m_wndStyle, 0, 1, 1, 2);
    grid->addWidget(m_wndCheckAlignment, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("가로 정렬"), group), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("세로 정렬"), group), 2, 2);
    grid->addWidget(m_wndHorizontal, 3, 1);
    grid->addWidget(m_wndVertical, 3, 2);
    grid->addWidget(m_wndCheckAngle, 4, 0);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(m_wndAngle);
    angleRow->addWidget(m_wndSpin);
    grid->addLayout(angleRow, 4, 1, 1, 2);
    grid->addWidget(m_wndCheckText, 5, 0);
    grid->addWidget(m_wndText, 5, 1, 1, 2);
    grid->addWidget(m_wndApply, 6, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    // Each value control starts disabled because its check box starts unticked; the OnCheck
    // handlers switch them on. 변경 depends on EnableApply instead.
    for (QWidget* control :
         {static_cast<QWidget*>(m_wndApply), static_cast<QWidget*>(m_wndStyle), static_cast<QWidget*>(m_wndHorizontal),
          static_cast<QWidget*>(m_wndVertical), static_cast<QWidget*>(m_wndAngle), static_cast<QWidget*>(m_wndText)})
        control->setEnabled(false);
    ShowValues();

    connect(m_wndCheckStyle, &QCheckBox::clicked, this, &CMXChangeTextDlg::OnCheckFont);
    connect(m_wndCheckAlignment, &QCheckBox::clicked, this, &CMXChangeTextDlg::OnCheckAlignment);
    connect(m_wndCheckAngle, &QCheckBox::clicked, this, &CMXChangeTextDlg::OnCheckAngle);
    connect(m_wndCheckText, &QCheckBox::clicked, this, &CMXChangeTextDlg::OnCheckText);
    connect(m_wndApply, &QPushButton::clicked, this, &CMXChangeTextDlg::OnApply);
    MXKeepDialogPlace(this);
}

CMXChangeTextDlg::~CMXChangeTextDlg() {}

// Replaces the style list and selects its first entry, so an earlier choice is lost. A null list
// leaves the combo empty, and GetTextStyleNumber then returns -1.
void CMXChangeTextDlg::FillTextStyles(const CMXTextStyleList* pStyles)
{
    m_wndStyle->clear();
    if (!pStyles)
        return;
    std::vector<std::pair<QString, int>> entries;
    for (int i = 0; i < pStyles->GetCount(); ++i)
        if (const CMXTextStyle* style = pStyles->GetAt(i))
            entries.emplace_back(QString::fromStdString(style->m_pszStyleName), style->m_nTextStyleId);
    // Names and numbers are sorted as pairs so that each number stays with its name. Names that
    // differ only in case, such as "Arial" and "arial", keep the order of the style list.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, number] : entries)
        m_wndStyle->addItem(name, number);
    if (m_wndStyle->count() > 0)
        m_wndStyle->setCurrentIndex(0);
}

// Returns false only for an angle that is refused, and the angle is checked even when 각도 변경 is not
// ticked. The check boxes and the text are stored before that, so the OnCheck handlers can ignore
// the result and still enable their fields from current values.
bool CMXChangeTextDlg::ReadControls()
{
    m_bStyle = m_wndCheckStyle->isChecked() ? 1 : 0;
    m_bAlignment = m_wndCheckAlignment->isChecked() ? 1 : 0;
    m_bAngle = m_wndCheckAngle->isChecked() ? 1 : 0;
    m_bText = m_wndCheckText->isChecked() ? 1 : 0;
    m_strText = m_wndText->text().toStdString();
    // Asked on a click: a refused angle is reported every time, and the field gets the focus.
    CMXNumberField field;
    if (!field.Read(m_wndAngle, m_dAngle, true, 0.0, 360.0)) {
        m_wndAngle->setFocus();
        return false;
    }
    return true;
}

// Overwrites the angle and text fields as well as the check boxes, so anything typed since the
// last read is lost unless the caller stores it first.
void CMXChangeTextDlg::ShowValues()
{
    m_wndCheckStyle->setChecked(m_bStyle != 0);
    m_wndCheckAlignment->setChecked(m_bAlignment != 0);
    m_wndCheckAngle->setChecked(m_bAngle != 0);
    m_wndCheckText->setChecked(m_bText != 0);
    CMXNumberField::Show(m_wndAngle, m_dAngle);
    m_wndText->setText(QString::fromStdString(m_strText));
}

void CMXChangeTextDlg::OnCheckFont()
{
    ReadControls();
    m_wndStyle->setEnabled(m_bStyle != 0);
}

void CMXChangeTextDlg::OnCheckAlignment()
{
    ReadControls();
    m_wndHorizontal->setEnabled(m_bAlignment != 0);
    m_wndVertical->setEnabled(m_bAlignment != 0);
}

void CMXChangeTextDlg::OnCheckAngle()
{
    ReadControls();
    m_wndAngle->setEnabled(m_bAngle != 0);
}

void CMXChangeTextDlg::OnCheckText()
{
    ReadControls();
    m_wndText->setEnabled(m_bText != 0);
}

void CMXChangeTextDlg::OnDeltaposAngle(int nStep)
{
    // The spin steps the angle the field shows (a typed one too); its own position plays
    // no part.
    bool bNumber = false;
    // A text that is no number or lies outside 0 to 360 is passed over without a message, and the
    // step starts from the last stored angle. With 45.5 in the field one step up gives 46.5; with
    // "abc" and a stored 30 it gives 31.
    const double dTyped = m_wndAngle->text().trimmed().toDouble(&bNumber);
    if (bNumber && dTyped >= 0.0 && dTyped <= 360.0)
        m_dAngle = dTyped;
    m_dAngle = MXStepChangeTextAngle(m_dAngle, nStep);
    // Typing in the text field does not update m_strText by itself, so it is collected here before
    // ShowValues writes it back. ReadControls would collect the same values but could report a
    // refused angle in the middle of stepping.
    m_bStyle = m_wndCheckStyle->isChecked() ? 1 : 0;
    m_bAlignment = m_wndCheckAlignment->isChecked() ? 1 : 0;
    m_bAngle = m_wndCheckAngle->isChecked() ? 1 : 0;
    m_bText = m_wndCheckText->isChecked() ? 1 : 0;
    m_strText = m_wndText->text().toStdString();
    ShowValues();
}

// On false nFlags is left as the caller set it, so the result has to be checked before the flags
// are used.
bool CMXChangeTextDlg::GetChangeFlags(int& nFlags)
{
    if (!ReadControls())
        return false;
    nFlags = (m_bStyle ? MX_CHANGE_TEXT_STYLE : 0) | (m_bAlignment ? MX_CHANGE_ALIGNMENT : 0) |
             (m_bAngle ? MX_CHANGE_ANGLE : 0) | (m_bText ? MX_CHANGE_STRING : 0);
    return true;
}

short CMXChangeTextDlg::GetTextStyleNumber()
{
    const QVariant number = m_wndStyle->currentData();
    return number.isValid() ? static_cast<short>(number.toInt()) : short(-1);
}

// Both directions are returned together, for example MX_TEXT_ALIGN_TOP | MX_TEXT_ALIGN_RIGHT, so
// one 정렬 변경 box covers the pair and neither can be changed alone.
std::uint8_t CMXChangeTextDlg::GetAlignment()
{
    return static_cast<std::uint8_t>(m_wndVertical->currentData().toInt() | m_wndHorizontal->currentData().toInt());
}

void CMXChangeTextDlg::OnApply()
{
    int nFlags = 0;
    if (!GetChangeFlags(nFlags))
        return;
    // No ticked box means there is nothing to change, so the user is told and no message goes out.
    if (nFlags == 0) {
        MXMessageBox("Check Box를 선택해 주세요.");
        return;
    }
    m_fnSend(UWM_MX_APPLY_TEXT_INFO, 0, 0);
}

void CMXChangeTextDlg::EnableApply(bool bEnable)
{
    m_wndApply->setEnabled(bEnable);
}

void CMXChangeTextDlg::OnToolEnded(MXDialogAction)
{
    EnableApply(false);
}

// The message is sent before the base class hides the dialog and sets its result.
void CMXChangeTextDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

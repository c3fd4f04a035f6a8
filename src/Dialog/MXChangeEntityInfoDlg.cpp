/*
 * Keeps a set of public members in step with the controls: ReadControls copies the controls into
 * them, ShowValues writes them back, and the click handlers read first and then enable or disable
 * the controls that fit the chosen mode. 변경 sends a message without data, and the receiver gets
 * the details through the option getters. Of these only GetChangeFlags reads the controls again;
 * the others return what the last read, colour choice or layer refill stored. FillLayerCombo
 * replaces the layer list and takes over the drawing attributes of a first layer.
 */
#include "Dialog/MXChangeEntityInfoDlg.h"

#include "Control/MXColorChooser.h"
#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// m_fnSend starts with the default sender but is a public member, so another sender can be put in
// its place after construction.
CMXChangeEntityInfoDlg::CMXChangeEntityInfoDlg(QWidget* parent)
    : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("객체 정보 변경"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndByLayerChange =
        MXSetControlId(new QCheckBox(QStringLiteral("By Layer Setting Change"), this), IDC_BYLAYER_CHANGE);
    m_wndByLayer = MXSetControlId(new QRadioButton(QStringLiteral("레이어별 설정"), this), IDC_BY_LAYER);
    m_wndByEntity = MXSetControlId(new QRadioButton(QStringLiteral("객체별 설정"), this), IDC_BY_ENTITY);
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_wndByLayer);
    radios->addButton(m_wndByEntity);
    m_wndLayer = MXSetControlId(new QCheckBox(QStringLiteral("레이어"), this), IDC_LAYER);
    m_wndLayerList = MXSetControlId(new QComboBox(this), IDC_LAYER_LIST);
    m_wndColor = MXSetControlId(new QCheckBox(QStringLiteral("선 색상"), this), IDC_COLOR);
    m_wndColorButton = MXSetControlId(new QPushButton(QStringLiteral("..."), this), IDC_COLOR_BUTTON);
    m_wndSwatch = MXSetControlId(new QLabel(this), IDC_COLOR_SWATCH);
    // The swatch shows its colour through the palette's Window role, which is painted only when
    // the background is filled automatically.
    m_wndSwatch->setAutoFillBackground(true);
    m_wndSwatch->setMinimumSize(MXDialogUnitsToPixels(this, 30, 10));
    m_wndLineType = MXSetControlId(new QCheckBox(QStringLiteral("선 종류"), this), IDC_LINE_TYPE);
    m_wndLineTypeList = MXSetControlId(new QComboBox(this), IDC_LINE_TYPE_LIST);
    m_wndWidth = MXSetControlId(new QCheckBox(QStringLiteral("선 두께"), this), IDC_WIDTH);
    m_wndWidthList = MXSetControlId(new QComboBox(this), IDC_WIDTH_LIST);
    m_wndApply = MXSetControlId(new QPushButton(QStringLiteral("변경"), this), IDC_APPLY);
    // Push buttons in a QDialog are auto-default, so Enter pressed in another control could
    // otherwise trigger 변경 or the colour button.
    m_wndApply->setAutoDefault(false);
    m_wndColorButton->setAutoDefault(false);
    for (const char* name : {"Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot"})
        m_wndLineTypeList->addItem(QString::fromLatin1(name));
    // The entry at index i stands for width i + 1; ReadControls and ShowValues both depend on this
    // offset.
    for (int nWidth = 1; nWidth <= 10; ++nWidth)
        m_wndWidthList->addItem(QString::number(nWidth));
    m_wndLineTypeList->setCurrentIndex(0);
    m_wndWidthList->setCurrentIndex(0);
    // This entry carries no item data, which is how ReadControls tells it from a real layer.
    m_wndLayerList->addItem(QStringLiteral("<None>"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_wndByLayerChange, 0, 0, 1, 3);
    grid->addWidget(m_wndByLayer, 1, 0, 1, 3);
    grid->addWidget(m_wndLayer, 2, 0);
    grid->addWidget(m_wndLayerList, 2, 1, 1, 2);
    grid->addWidget(m_wndByEntity, 3, 0, 1, 3);
    grid->addWidget(m_wndColor, 4, 0);
    grid->addWidget(m_wndSwatch, 4, 1);
    grid->addWidget(m_wndColorButton, 4, 2);
    grid->addWidget(m_wndLineType, 5, 0);
    grid->addWidget(m_wndLineTypeList, 5, 1, 1, 2);
    grid->addWidget(m_wndWidth, 6, 0);
    grid->addWidget(m_wndWidthList, 6, 1, 1, 2);
    grid->addWidget(m_wndApply, 7, 1, 1, 2);

    // This matches the initial m_bByLayerChange of 0: the by-layer choices are off and the colour,
    // line type and width controls stay usable. 변경 waits for EnableApply.
    for (QWidget* control :
         {static_cast<QWidget*>(m_wndLayerList), static_cast<QWidget*>(m_wndByLayer),
          static_cast<QWidget*>(m_wndByEntity), static_cast<QWidget*>(m_wndLayer), static_cast<QWidget*>(m_wndApply)})
        control->setEnabled(false);
    m_nByLayer = MX_BYLAYER_SET;
    ShowValues();

    // clicked and activated are emitted for user actions, not for setChecked or setCurrentIndex,
    // so ShowValues can set the controls without running these handlers again.
    connect(m_wndByLayerChange, &QCheckBox::clicked, this, &CMXChangeEntityInfoDlg::OnByLayerChange);
    connect(m_wndByLayer, &QRadioButton::clicked, this, &CMXChangeEntityInfoDlg::OnByLayer);
    connect(m_wndByEntity, &QRadioButton::clicked, this, &CMXChangeEntityInfoDlg::OnByEntity);
    connect(m_wndLayer, &QCheckBox::clicked, this, &CMXChangeEntityInfoDlg::OnLayer);
    connect(m_wndLayerList, &QComboBox::activated, this, [this] { ReadControls(); });
    connect(m_wndLineTypeList, &QComboBox::activated, this, [this] { ReadControls(); });
    connect(m_wndWidthList, &QComboBox::activated, this, [this] { ReadControls(); });
    for (QCheckBox* check : {m_wndColor, m_wndLineType, m_wndWidth})
        connect(check, &QCheckBox::clicked, this, [this] { ReadControls(); });
    connect(m_wndColorButton, &QPushButton::clicked, this, &CMXChangeEntityInfoDlg::OnChooseColor);
    connect(m_wndApply, &QPushButton::clicked, this, &CMXChangeEntityInfoDlg::OnApply);
    MXKeepDialogPlace(this);
}

CMXChangeEntityInfoDlg::~CMXChangeEntityInfoDlg() {}

// Selections without a usable entry leave their member as it was. A layer's line type 7 or width
// 14 has no entry in its combo, the index is -1, and the value therefore survives every read until
// the user picks another one.
void CMXChangeEntityInfoDlg::ReadControls()
{
    m_bByLayerChange = m_wndByLayerChange->isChecked() ? 1 : 0;
    // Anything but a checked 객체별 설정 reads as MX_BYLAYER_SET.
    m_nByLayer = m_wndByEntity->isChecked() ? MX_BYLAYER_CLEAR : MX_BYLAYER_SET;
    m_bLayer = m_wndLayer->isChecked() ? 1 : 0;
    if (const QVariant number = m_wndLayerList->currentData(); number.isValid())
        m_nLayer = static_cast<short>(number.toInt());
    m_bColor = m_wndColor->isChecked() ? 1 : 0;
    m_bLineType = m_wndLineType->isChecked() ? 1 : 0;
    if (m_wndLineTypeList->currentIndex() >= 0)
        m_nLineType = m_wndLineTypeList->currentIndex();
    m_bWidth = m_wndWidth->isChecked() ? 1 : 0;
    if (m_wndWidthList->currentIndex() >= 0)
        m_nWidth = m_wndWidthList->currentIndex() + 1;
}

// Writes back all check boxes and both radio buttons, so the members must be current before the
// call or a click not yet read is undone. The layer combo is not touched here.
void CMXChangeEntityInfoDlg::ShowValues()
{
    m_wndByLayerChange->setChecked(m_bByLayerChange != 0);
    m_wndByLayer->setChecked(m_nByLayer == MX_BYLAYER_SET);
    m_wndByEntity->setChecked(m_nByLayer == MX_BYLAYER_CLEAR);
    m_wndLayer->setChecked(m_bLayer != 0);
    m_wndColor->setChecked(m_bColor != 0);
    m_wndLineType->setChecked(m_bLineType != 0);
    m_wndWidth->setChecked(m_bWidth != 0);
    // A user line style (5 and up) or a width beyond 10 has no entry: none is shown.
    m_wndLineTypeList->setCurrentIndex(m_nLineType >= 0 && m_nLineType < m_wndLineTypeList->count() ? m_nLineType : -1);
    m_wndWidthList->setCurrentIndex(m_nWidth >= 1 && m_nWidth <= m_wndWidthList->count() ? m_nWidth - 1 : -1);
    QPalette palette = m_wndSwatch->palette();
    // The colour holds red in the low byte, then green, then blue: 0x0000FF shows as pure red.
    palette.setColor(QPalette::Window, QColor(m_crColor & 0xFF, (m_crColor >> 8) & 0xFF, (m_crColor >> 16) & 0xFF));
    m_wndSwatch->setPalette(palette);
}

void CMXChangeEntityInfoDlg::EnableEntityControls(bool bEnable)
{
    for (QWidget* control : {static_cast<QWidget*>(m_wndColor), static_cast<QWidget*>(m_wndLineType),
                             static_cast<QWidget*>(m_wndWidth), static_cast<QWidget*>(m_wndColorButton),
                             static_cast<QWidget*>(m_wndLineTypeList), static_cast<QWidget*>(m_wndWidthList)})
        control->setEnabled(bEnable);
}

// A refill selects the first layer again and, when it finds one, overwrites a colour, line type or
// width the user had chosen. With no layers those values and m_nLayer stay unchanged. Null groups
// and null layers are passed over when the combo is filled.
void CMXChangeEntityInfoDlg::FillLayerCombo(const CMXUserLayerList* pUserLayers)
{
    m_wndLayerList->clear();
    if (pUserLayers) {
        for (const CMXUserLayer* group : *pUserLayers)
            if (group)
                for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    if (layer)
                        m_wndLayerList->addItem(QString::fromStdString(layer->m_pszName), int(layer->m_nLayerId));
    }
    if (m_wndLayerList->count() == 0) {
        m_wndLayerList->addItem(QStringLiteral("<None>"));
    } else {
        m_wndLayerList->setCurrentIndex(0);
        const CMXSystemLayer* first = nullptr;
        // The combo has entries only if pUserLayers was not null, so it can be dereferenced in
        // this branch. Empty groups are skipped until one yields a layer.
        for (const CMXUserLayer* group : *pUserLayers)
            if (group && !first && group->m_mxSystemLayerList.GetCount() > 0)
                first = *group->m_mxSystemLayerList.begin();
        if (first) {
            m_nLayer = first->m_nLayerId;
            m_crColor = first->m_crLineColor;
            m_nLineType = first->m_nLineType;
            m_nWidth = first->m_nLineWidth;
        }
    }
    ShowValues();
    update();
}

// With the box off, the colour, line type and width controls are enabled whatever the radio
// buttons say. With it on, they are enabled for 객체별 설정 and the layer check box for 레이어별 설정, never
// both together.
void CMXChangeEntityInfoDlg::OnByLayerChange()
{
    ReadControls();
    const bool bOn = m_bByLayerChange != 0;
    m_wndByLayer->setEnabled(bOn);
    m_wndByEntity->setEnabled(bOn);
    EnableEntityControls(!bOn || m_nByLayer == MX_BYLAYER_CLEAR);
    m_wndLayer->setEnabled(bOn && m_nByLayer == MX_BYLAYER_SET);
    ShowValues();
}

void CMXChangeEntityInfoDlg::OnByLayer()
{
    ReadControls();
    EnableEntityControls(false);
    m_wndLayer->setEnabled(true);
    m_wndLayerList->setEnabled(true);
}

void CMXChangeEntityInfoDlg::OnByEntity()
{
    ReadControls();
    EnableEntityControls(true);
    m_wndLayer->setEnabled(false);
    m_wndLayerList->setEnabled(false);
}

void CMXChangeEntityInfoDlg::OnLayer()
{
    ReadControls();
    m_wndLayerList->setEnabled(m_bLayer != 0);
    ShowValues();
}

// A cancelled chooser returns no value and the old colour stays. Choosing a colour does not tick 선
// 색상, so the change is not flagged until the user ticks it.
void CMXChangeEntityInfoDlg::OnChooseColor()
{
    if (const std::optional<std::uint32_t> color = MXChooseColor(0x000000, this)) {
        m_crColor = *color;
        ShowValues();
    }
}

// The read comes before the message because a receiver that calls the plain getters sees the
// members, not the controls.
void CMXChangeEntityInfoDlg::OnApply()
{
    ReadControls();
    m_fnSend(UWM_MX_APPLY_ENTITY_INFO, 0, 0);
}

// A disabled check box still counts if it is ticked: with 선 색상 ticked and 레이어별 설정 chosen
// afterwards, MX_CHANGE_COLOR is returned together with MX_CHANGE_BYLAYER. GetByLayerChoice then
// tells which of the two modes was set.
int CMXChangeEntityInfoDlg::GetChangeFlags()
{
    ReadControls();
    return (m_bLayer ? MX_CHANGE_LAYER : 0) | (m_bByLayerChange ? MX_CHANGE_BYLAYER : 0) |
           (m_bColor ? MX_CHANGE_COLOR : 0) | (m_bLineType ? MX_CHANGE_LINE_TYPE : 0) |
           (m_bWidth ? MX_CHANGE_WIDTH : 0);
}

void CMXChangeEntityInfoDlg::EnableApply(bool bEnable)
{
    m_wndApply->setEnabled(bEnable);
}

void CMXChangeEntityInfoDlg::OnToolEnded(MXDialogAction)
{
    EnableApply(false);
}

void CMXChangeEntityInfoDlg::accept()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    hide();
}

// QDialog routes both Esc and the window's close button through reject, so either way of closing
// sends the message. It goes out before the dialog is hidden.
void CMXChangeEntityInfoDlg::reject()
{
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

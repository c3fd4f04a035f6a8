/*
 * Builds the controls of the active-layer toolbar and carries the drawing attributes between them
 * and the frame. A choice of the operator enters through the On...Selected handlers and leaves
 * through Report as a UWM_MX_SET_DRAW_ATTRIBUTE message, while Synchronize and SelectLayer only
 * bring the controls up to date and send nothing themselves. Colour picks go another way, as a
 * command number through m_fnRoute. Items of the layer and line style lists hold bare pointers, so
 * a list has to drop an item before its object is freed. Controls may be made late or not at all:
 * each use tests for them.
 */
#include "app/XTPActiveLayerToolBar.h"

#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "app/MXFrameLayout.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <cassert>

namespace {
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kSilver = 0xC0C0C0; // red, green and blue 192 each
// Also the list position of the first user line style: positions 0 to 4 are the built-in types,
// and there the position is the line type number itself.
constexpr int kBuiltInStyleCount = 5;
const char* const kBuiltInStyles[kBuiltInStyleCount] = {"Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot"};

// Colours are kept as the data files store them: red in the low byte.
QColor ToQColor(std::uint32_t cr)
{
    // For example 0x800000 gives red 0, green 0, blue 128, a dark blue, where the usual RRGGBB
    // reading would give a dark red.
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

// The object pointer kept in an item, null for an item without one or an index outside the list.
// The type is not checked: T must be what the combo was filled with.
template <class T> T* ItemObject(const QComboBox* combo, int index)
{
    return reinterpret_cast<T*>(combo->itemData(index).value<quintptr>());
}

QVariant ObjectData(const void* object)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(object));
}

// An icon with a letter over a bar of the colour, as the colour buttons show them.
QIcon ColorIcon(const char* letter, std::uint32_t cr)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QString::fromLatin1(letter));
    // The bar takes the lowest four pixel rows, 12 to 15, just under the letter's twelve.
    painter.fillRect(QRect(1, 12, 14, 4), ToQColor(cr));
    return QIcon(pixmap);
}
} // namespace

CXTPActiveLayerToolBar::CXTPActiveLayerToolBar(IMXUserMessageTarget* pFrame)
    : crLine(kBlack), crFill(kSilver), m_pFrame(pFrame)
{}

CXTPActiveLayerToolBar::~CXTPActiveLayerToolBar() = default;

QComboBox* CXTPActiveLayerToolBar::CreateLayerCombo(QWidget* pParent)
{
    pLayerCombo = new QComboBox(pParent);
    pLayerCombo->setObjectName(QString::number(MX_ID_ACTIVE_LAYER));
    pLayerCombo->setEditable(false);
    // The null pointer marks an entry that is no layer; OnLayerSelected turns such a choice down.
    pLayerCombo->addItem(QStringLiteral("<None>"), ObjectData(nullptr));
    pLayerCombo->setMinimumContentsLength(12);
    pLayerCombo->view()->setMinimumWidth(150);
    pLayerCombo->setCurrentIndex(0);
    // EnableControls may have run before this control existed, so the remembered state is applied
    // here.
    pLayerCombo->setEnabled(bEnabled);
    return pLayerCombo;
}

// Makes a button whose menu holds the colour grid and a "More Colors..." entry. The three numbers
// besides nCommand become object names, and nSelector and nMoreColors are also the commands sent
// through m_fnRoute.
QToolButton* CXTPActiveLayerToolBar::CreateColorPopup(QWidget* pParent, int nCommand, int nSelector, int nMoreColors,
                                                      const char* pszTitle, int nBarId)
{
    auto* button = new QToolButton(pParent);
    button->setObjectName(QString::number(nCommand));
    button->setToolTip(QString::fromLatin1(pszTitle));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* popup = new QMenu(QString::fromLatin1(pszTitle), button);
    popup->setObjectName(QString::number(nBarId));
    popup->setTearOffEnabled(true);

    // The colour selector: a grid of the standard colours.
    auto* selector = new QWidget(popup);
    selector->setObjectName(QString::number(nSelector));
    auto* grid = new QGridLayout(selector);
    grid->setSpacing(1);
    grid->setContentsMargins(4, 4, 4, 4);
    static const std::uint32_t kColors[] = {0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x800080,
                                            0x800000, 0x808000, 0xFFFFFF, 0xC0C0C0, 0x0000FF, 0x00FFFF,
                                            0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00};
    for (std::size_t i = 0; i < std::size(kColors); ++i) {
        auto* swatch = new QToolButton(selector);
        swatch->setAutoRaise(true);
        QPixmap square(14, 14);
        square.fill(ToQColor(kColors[i]));
        swatch->setIcon(QIcon(square));
        swatch->setIconSize(QSize(14, 14));
        const std::uint32_t cr = kColors[i];
        // The route takes only a command number, so the colour must be in m_crPicked before the
        // call. The menu is closed by hand because a click on a widget inside it does not end it.
        QObject::connect(swatch, &QToolButton::clicked, popup, [this, popup, cr, nSelector] {
            m_crPicked = cr;
            popup->close();
            if (m_fnRoute)
                m_fnRoute(nSelector);
        });
        // Eight swatches to a row: index 10, red, lands in row 1, column 2.
        grid->addWidget(swatch, static_cast<int>(i / 8), static_cast<int>(i % 8));
    }
    auto* selectorAction = new QWidgetAction(popup);
    selectorAction->setDefaultWidget(selector);
    popup->addAction(selectorAction);
    QAction* more = popup->addAction(QStringLiteral("More Colors..."));
    more->setObjectName(QString::number(nMoreColors));
    QObject::connect(more, &QAction::triggered, popup, [this, nMoreColors] {
        if (m_fnRoute)
            m_fnRoute(nMoreColors);
    });
    button->setMenu(popup);
    button->setEnabled(bEnabled);
    return button;
}

QToolButton* CXTPActiveLayerToolBar::CreateFillColorPopup(QWidget* pParent)
{
    pFillPopup = CreateColorPopup(pParent, MX_ID_FILL_COLOR, 109, 110, "Fill Color", 111);
    // The new button has no icon until this call, which needs the pointer to be set already.
    RepaintColors();
    return pFillPopup;
}

QToolButton* CXTPActiveLayerToolBar::CreateLineColorPopup(QWidget* pParent)
{
    pLinePopup = CreateColorPopup(pParent, MX_ID_LINE_COLOR, 112, 113, "Line Color", 114);
    RepaintColors();
    return pLinePopup;
}

QComboBox* CXTPActiveLayerToolBar::CreateLineStyleCombo(QWidget* pParent)
{
    pLineStyleCombo = new QComboBox(pParent);
    pLineStyleCombo->setObjectName(QString::number(MX_ID_LINE_STYLE));
    // The items go in by line type number, and their null pointer tells them from user styles.
    for (const char* name : kBuiltInStyles)
        pLineStyleCombo->addItem(QString::fromLatin1(name), ObjectData(nullptr));
    pLineStyleCombo->setFixedWidth(80);
    pLineStyleCombo->view()->setMinimumWidth(80);
    pLineStyleCombo->setCurrentIndex(0);
    pLineStyleCombo->setEnabled(bEnabled);
    return pLineStyleCombo;
}

QComboBox* CXTPActiveLayerToolBar::CreateWidthCombo(QWidget* pParent)
{
    pWidthCombo = new QComboBox(pParent);
    pWidthCombo->setObjectName(QString::number(MX_ID_LINE_WIDTH));
    // Width w stands at position w - 1; ShowWidth and OnWidthSelected rely on this.
    for (int width = 1; width <= 7; ++width)
        pWidthCombo->addItem(QString::number(width));
    pWidthCombo->setFixedWidth(40);
    pWidthCombo->setCurrentIndex(0);
    pWidthCombo->setEnabled(bEnabled);
    return pWidthCombo;
}

// nFlags tells how the frame reads the value: a layer pointer, a line type number or a width.
// Without a frame the choice is dropped.
void CXTPActiveLayerToolBar::Report(int nFlags, std::intptr_t value)
{
    if (m_pFrame)
        m_pFrame->HandleUserMessage(UWM_MX_SET_DRAW_ATTRIBUTE, static_cast<std::uintptr_t>(nFlags), value);
}

// Takes over the layer's line type and width but leaves the two colours alone. pLayer must not be
// null.
void CXTPActiveLayerToolBar::MakeActive(CMXSystemLayer* pLayer)
{
    pActiveLayer = pLayer;
    m_bByLayer = pLayer->IsByLayer();
    ShowLineType(pLayer->m_nLineType);
    ShowWidth(pLayer->m_nLineWidth);
}

// A number that no item carries leaves the selection as it was.
void CXTPActiveLayerToolBar::ShowLineType(int nLineType)
{
    if (!pLineStyleCombo)
        return;
    if (nLineType >= 0 && nLineType < kBuiltInStyleCount) {
        pLineStyleCombo->setCurrentIndex(nLineType);
        return;
    }
    // A user line style is shown by its number, wherever its item stands.
    for (int i = kBuiltInStyleCount; i < pLineStyleCombo->count(); ++i) {
        const auto* style = ItemObject<CMXUserLineStyle>(pLineStyleCombo, i);
        if (style && style->m_nLineStyleId == nLineType) {
            pLineStyleCombo->setCurrentIndex(i);
            return;
        }
    }
}

void CXTPActiveLayerToolBar::ShowWidth(int nWidth)
{
    if (pWidthCombo && nWidth >= 1 && nWidth <= pWidthCombo->count())
        pWidthCombo->setCurrentIndex(nWidth - 1);
}

void CXTPActiveLayerToolBar::SelectLayer(CMXSystemLayer* pLayer)
{
    assert(pLayer != nullptr && "pmxActiveLayer != NULL");
    if (!pLayer)
        return;
    // A layer missing from the list gives position -1, which clears the selection; the layer still
    // becomes the active one.
    if (pLayerCombo)
        pLayerCombo->setCurrentIndex(pLayerCombo->findData(ObjectData(pLayer)));
    MakeActive(pLayer);
}

void CXTPActiveLayerToolBar::OnLayerSelected(int nPosition)
{
    if (!pLayerCombo)
        return;
    // The list takes no typing, so the chosen position names the layer.
    CMXSystemLayer* pLayer = nPosition >= 0 ? ItemObject<CMXSystemLayer>(pLayerCombo, nPosition) : nullptr;
    if (!pLayer) {
        MXMessageBox("올바른 System Layer를 지정하여 주십시요.");
        // Only the list goes back to its first item; pActiveLayer keeps its earlier value and the
        // frame is told nothing.
        pLayerCombo->setCurrentIndex(0);
        return;
    }
    // Done before the report, so pActiveLayer is already the new layer while the frame handles the
    // message.
    MakeActive(pLayer);
    Report(MX_ATTR_LAYER, reinterpret_cast<std::intptr_t>(pLayer));
}

// Sends the line type behind a list position: position 3 reports 3, while position 5 or above
// reports the number stored in its style object. Callers rule out negative positions, which would
// pass as built-in ones.
void CXTPActiveLayerToolBar::ReportLineTypeAt(int nPosition)
{
    if (nPosition < kBuiltInStyleCount) {
        if (pWidthCombo)
            pWidthCombo->setEnabled(true);
        Report(MX_ATTR_LINE_TYPE, nPosition);
        return;
    }
    const auto* style = ItemObject<CMXUserLineStyle>(pLineStyleCombo, nPosition);
    if (style)
        Report(MX_ATTR_LINE_TYPE, style->m_nLineStyleId);
}

void CXTPActiveLayerToolBar::OnLineStyleSelected(int nPosition)
{
    if (nPosition < 0 || !pLineStyleCombo)
        return;
    ReportLineTypeAt(nPosition);
}

void CXTPActiveLayerToolBar::OnWidthSelected(int nPosition)
{
    if (nPosition >= 0)
        Report(MX_ATTR_LINE_WIDTH, nPosition + 1);
}

void CXTPActiveLayerToolBar::Synchronize(int nFlags, int nLayerNumber, std::uint32_t crLineColor,
                                         std::uint32_t crFillColor, int nLineType, int nWidth)
{
    // The layer flag must stand alone, unlike the flags below, which are tested bit by bit and may
    // be combined. A layer number not in the list changes nothing.
    if (nFlags == MX_ATTR_LAYER && pLayerCombo && pLayerCombo->count() > 0) {
        for (int i = 0; i < pLayerCombo->count(); ++i) {
            CMXSystemLayer* pLayer = ItemObject<CMXSystemLayer>(pLayerCombo, i);
            if (pLayer && pLayer->m_nLayerId == nLayerNumber) {
                SelectLayer(pLayer);
                break;
            }
        }
    }
    if (nFlags & MX_ATTR_LINE_COLOR)
        crLine = crLineColor;
    if (nFlags & MX_ATTR_FILL_COLOR)
        crFill = crFillColor;
    if (nFlags & (MX_ATTR_LINE_COLOR | MX_ATTR_FILL_COLOR))
        RepaintColors();
    if (nFlags & MX_ATTR_LINE_TYPE)
        ShowLineType(nLineType);
    if (nFlags & MX_ATTR_LINE_WIDTH)
        ShowWidth(nWidth);
}

void CXTPActiveLayerToolBar::FillLayers(const CMXUserLayerList* pUserLayers)
{
    if (!pLayerCombo)
        return;
    // Drops the old layer pointers with their items; pActiveLayer is not touched here.
    pLayerCombo->clear();
    if (!pUserLayers) {
        pLayerCombo->addItem(QStringLiteral("<None>"), ObjectData(nullptr));
        return;
    }
    for (const CMXUserLayer* group : *pUserLayers) {
        if (!group)
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer)
                continue;
            // The list is kept sorted by name, ignoring case; equal names keep their order.
            const QString name = QString::fromStdString(layer->m_pszName);
            // The new name goes before the first greater one, or at the end. With "Area" and
            // "Road" listed, "Pipe" goes to position 1, and a second "road" goes after "Road"
            // because equal names do not count as greater.
            int at = pLayerCombo->count();
            for (int i = 0; i < pLayerCombo->count(); ++i)
                if (QString::compare(pLayerCombo->itemText(i), name, Qt::CaseInsensitive) > 0) {
                    at = i;
                    break;
                }
            pLayerCombo->insertItem(at, name, ObjectData(layer));
        }
    }
}

void CXTPActiveLayerToolBar::EnableControls(bool bEnable)
{
    bEnabled = bEnable;
    for (QWidget* control : {static_cast<QWidget*>(pLayerCombo.data()), static_cast<QWidget*>(pLineStyleCombo.data()),
                             static_cast<QWidget*>(pWidthCombo.data()), static_cast<QWidget*>(pFillPopup.data()),
                             static_cast<QWidget*>(pLinePopup.data())})
        if (control)
            control->setEnabled(bEnable);
    // Either way the colours chosen before are lost: enabling gives a black line and silver fill,
    // disabling silver for both.
    crLine = bEnable ? kBlack : kSilver;
    crFill = kSilver;
    RepaintColors();
}

void CXTPActiveLayerToolBar::RepaintColors()
{
    if (pFillPopup)
        pFillPopup->setIcon(ColorIcon("F", crFill));
    if (pLinePopup)
        pLinePopup->setIcon(ColorIcon("L", crLine));
    if (pToolBar)
        pToolBar->update();
}

// Finds a style by the start of its item's text, ignoring case, so "Pipe" also matches an item
// "Pipe 2". The result may be a built-in position, and is -1 when nothing matches.
int CXTPActiveLayerToolBar::FindUserLineStyle(const CMXUserLineStyle* pStyle) const
{
    if (!pStyle || !pLineStyleCombo)
        return -1;
    const QString name = QString::fromStdString(pStyle->m_pszName);
    const int count = pLineStyleCombo->count();
    for (int step = 0; step < count; ++step) {
        // User styles are searched first, then the built-in ones: with 7 items the order is 5, 6,
        // 0, 1, 2, 3, 4.
        const int i = (kBuiltInStyleCount + step) % count;
        if (pLineStyleCombo->itemText(i).startsWith(name, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

bool CXTPActiveLayerToolBar::SelectUserLineStyle(const CMXUserLineStyle* pStyle)
{
    const int position = FindUserLineStyle(pStyle);
    if (position < 0)
        return false;
    pLineStyleCombo->setCurrentIndex(position);
    // The frame is told explicitly, as if the operator had picked the style.
    ReportLineTypeAt(position);
    pLineStyleCombo->setEnabled(true);
    return true;
}

bool CXTPActiveLayerToolBar::AddUserLineStyle(const CMXUserLineStyle* pStyle)
{
    if (!pStyle || !pLineStyleCombo)
        return false;
    if (FindUserLineStyle(pStyle) > 0)
        return false;
    // The item keeps the pointer itself, so the style must outlive its item.
    pLineStyleCombo->addItem(QString::fromStdString(pStyle->m_pszName), ObjectData(pStyle));
    pLineStyleCombo->setEnabled(true);
    return true;
}

bool CXTPActiveLayerToolBar::RemoveUserLineStyle(const CMXUserLineStyle* pStyle)
{
    const int position = FindUserLineStyle(pStyle);
    // The built-in styles stay whatever the name matches.
    if (position < kBuiltInStyleCount)
        return false;
    pLineStyleCombo->removeItem(position);
    // The removed style may have been the one in use, so the selection returns to "Solid" and the
    // frame is told type 0.
    pLineStyleCombo->setCurrentIndex(0);
    ReportLineTypeAt(0);
    pLineStyleCombo->setEnabled(true);
    return true;
}

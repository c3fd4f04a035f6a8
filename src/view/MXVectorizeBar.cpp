/*
 * Builds a small tool dialog with a background list and three buttons, and turns their use into
 * user messages to the target. Both kinds of control go through Send, which does nothing without a
 * target. The messages carry no data: the chosen background is found in m_nBackground, which is
 * set before its message goes out.
 */
#include "view/MXVectorizeBar.h"

#include "Platform/UserMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

CMXVectorizeBar::CMXVectorizeBar(IMXUserMessageTarget* pView) : QDialog(nullptr, Qt::Tool), m_pView(pView)
{
    setObjectName(QString::number(IDD));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_wndBackground = new QComboBox(this);
    m_wndBackground->setObjectName(QString::number(IDC_BACKGROUND));
    m_wndBackground->addItems({QStringLiteral("BASE WHITE"), QStringLiteral("BASE BLACK")});
    layout->addWidget(m_wndBackground, 0, 0, 1, 3);
    // The order here is the column order in the layout and the index in m_wndButtons.
    const struct
    {
        int id;
        const char* text;
        int message;
    } buttons[] = {{IDC_BACK, "취소", UWM_MX_VECTORIZE_BACK},
                   {IDC_END, "끝", UWM_MX_VECTORIZE_END},
                   {IDC_PROCEED, "진행", UWM_MX_VECTORIZE_PROCEED}};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(buttons[i].text), this);
        button->setObjectName(QString::number(buttons[i].id));
        // Otherwise a QDialog lets the Enter key press one of its buttons.
        button->setAutoDefault(false);
        // Captured by value below, since the buttons array ends with the constructor.
        const int message = buttons[i].message;
        connect(button, &QPushButton::clicked, this, [this, message] { Send(message); });
        layout->addWidget(button, 1, i);
        m_wndButtons[i] = button;
    }
    // Only a changed choice flips the background; choosing the same item again does nothing.
    connect(m_wndBackground, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the list has no current item.
        if (index == m_nBackground || index < 0)
            return;
        m_nBackground = index;
        Send(UWM_MX_VECTORIZE_BACKGROUND);
    });
}

void CMXVectorizeBar::EnableButtons(bool bEnable)
{
    for (QPushButton* button : m_wndButtons)
        button->setEnabled(bEnable);
}

void CMXVectorizeBar::Send(int id)
{
    if (m_pView)
        m_pView->HandleUserMessage(id, 0, 0);
}

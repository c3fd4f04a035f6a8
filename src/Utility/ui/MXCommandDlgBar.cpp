/*
 * Builds a pane that the command edit fills edge to edge, in a 12-pixel Korean font with tab stops
 * eight blanks wide.
 */
#include "Utility/ui/MXCommandDlgBar.h"

#include "Control/MXDialogUtil.h"

#include <QFontMetrics>
#include <QVBoxLayout>

CMXCommandDlgBar::CMXCommandDlgBar(QWidget* parent) : QWidget(parent)
{
    MXSetControlId(this, IDC_COMMAND_BAR);
    QFont font;
    font.setFamilies({QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("Noto Sans CJK KR")});
    font.setPixelSize(12);
    m_wndEdit = new CMXCommandEdit(this);
    m_wndEdit->setFont(font);
    // The help text lines up its columns with tabs.
    m_wndEdit->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wndEdit);
    // Focus given to the pane goes on to the edit, so typing works at once.
    setFocusProxy(m_wndEdit);
}

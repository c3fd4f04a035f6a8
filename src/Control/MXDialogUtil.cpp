#include "Control/MXDialogUtil.h"

#include "Platform/Profile.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QTreeWidget>

namespace {
const char* const kPositionSection = "DialogPosition";
const int kNoPosition = -1;

QPointer<QWidget>& InstalledMainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

std::string PositionKey(const QWidget* window, const char* axis)
{
    return (window->windowTitle() + QLatin1String(axis)).toStdString();
}
} // namespace

QSize MXDialogUnitsToPixels(const QWidget* widget, int nWidthUnits, int nHeightUnits)
{
    const QFontMetrics metrics = widget ? widget->fontMetrics() : QFontMetrics(QApplication::font());
    // The average width of the Latin letters, as dialog templates measure it.
    const int averageWidth =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) /
        2;
    return QSize(nWidthUnits * averageWidth / 4, nHeightUnits * metrics.height() / 8);
}

int MXTitleBarWidth(const QString& title)
{
    // The window manager's icon on the left, three buttons on the right, and the gaps.
    constexpr int kTitleBarControls = 110;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

void MXRestoreDialogPosition(QWidget* window)
{
    if (!window)
        return;
    const int x = MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "X"), kNoPosition);
    const int y = MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "Y"), kNoPosition);
    if (x == kNoPosition || y == kNoPosition)
        return;
    // Placed by its inside; a window not yet sized keeps being sized to its contents as it
    // is first shown (placing it by its geometry would otherwise fix its size as it is now).
    const bool bSized = window->testAttribute(Qt::WA_Resized);
    window->setGeometry(QRect(QPoint(x, y), window->size()));
    if (!bSized)
        window->setAttribute(Qt::WA_Resized, false);
}

bool MXHasStoredDialogPosition(const QWidget* window)
{
    return window && MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "X"), kNoPosition) != kNoPosition &&
           MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "Y"), kNoPosition) != kNoPosition;
}

void MXSaveDialogPosition(const QWidget* window)
{
    if (!window)
        return;
    const QPoint corner = window->geometry().topLeft();
    MXProfile::WriteProfileInt(kPositionSection, PositionKey(window, "X"), corner.x());
    MXProfile::WriteProfileInt(kPositionSection, PositionKey(window, "Y"), corner.y());
}

QWidget* MXMainWindow()
{
    if (QWidget* window = InstalledMainWindow())
        return window;
    return QApplication::activeWindow();
}

void MXSetMainWindow(QWidget* window)
{
    InstalledMainWindow() = window;
}

std::vector<int> MXSelectedRows(const QTreeWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

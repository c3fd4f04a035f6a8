#include "Control/MXDialogUtil.h"
#include "Control/MXDialogPlacement.h"

#include "Platform/Profile.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <QVariant>

#include <algorithm>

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

void MXRestoreDialogPosition(QWidget* window)
{
    if (!window)
        return;
    const int x = MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "X"), kNoPosition);
    const int y = MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "Y"), kNoPosition);
    if (x == kNoPosition || y == kNoPosition)
        return;
    window->move(x, y);
}

void MXSaveDialogPosition(const QWidget* window)
{
    if (!window)
        return;
    const QPoint corner = window->pos();
    MXProfile::WriteProfileInt(kPositionSection, PositionKey(window, "X"), corner.x());
    MXProfile::WriteProfileInt(kPositionSection, PositionKey(window, "Y"), corner.y());
}

namespace {

// Where MXShowBeside last put a dialog, and whether the operator chose its place.
const char* const kPlacedAt = "mxPlacedAt";
const char* const kOperatorPlaced = "mxOperatorPlaced";

bool HasStoredPosition(const QWidget* window)
{
    return MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "X"), kNoPosition) != kNoPosition &&
           MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "Y"), kNoPosition) != kNoPosition;
}

// The top-left corner for a window of the size that keeps clear of the target: the
// area's top-right corner, else right of the area, else left of it, else below or above
// the target (on the screen).
QPoint BesidePosition(const QSize& size, const QRect& area, const QPoint& target, const QRect& screen)
{
    constexpr int kMargin = 8;
    // The window keeps this far from the target, so a click there lands on the map.
    constexpr int kClear = 24;
    const QRect keepClear(target - QPoint(kClear, kClear), QSize(2 * kClear, 2 * kClear));
    const QPoint candidates[] = {
        QPoint(area.right() - size.width() - kMargin, area.top() + kMargin), QPoint(area.right() + kMargin, area.top()),
        QPoint(area.left() - size.width() - kMargin, area.top()), QPoint(target.x() + kClear, target.y() + kClear),
        QPoint(target.x() - kClear - size.width(), target.y() - kClear - size.height())};
    QPoint chosen;
    for (const QPoint& corner : candidates) {
        QRect placed(corner, size);
        if (screen.isValid())
            placed.moveTo(
                std::clamp(placed.x(), screen.left(), std::max(screen.left(), screen.right() - size.width())),
                std::clamp(placed.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height())));
        chosen = placed.topLeft();
        if (!placed.intersects(keepClear))
            break;
    }
    return chosen;
}

} // namespace

void MXShowBeside(QWidget* dialog, const QRect& area, const QPoint& target)
{
    if (!dialog)
        return;
    if (!dialog->isVisible()) {
        const QVariant placedAt = dialog->property(kPlacedAt);
        const bool bOperatorPlaced =
            dialog->property(kOperatorPlaced).toBool() ||
            (placedAt.isValid() ? dialog->pos() != placedAt.toPoint() : HasStoredPosition(dialog));
        dialog->setProperty(kOperatorPlaced, bOperatorPlaced);
        if (!bOperatorPlaced) {
            dialog->adjustSize();
            const QScreen* screen = dialog->screen();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            dialog->move(BesidePosition(dialog->frameGeometry().size(), area, target, available));
            dialog->setProperty(kPlacedAt, dialog->pos());
        }
    }
    dialog->show();
    dialog->raise();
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

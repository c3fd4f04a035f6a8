#include "Control/MXDialogUtil.h"

#include "Platform/Profile.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>

namespace {
const char* const kPositionSection = "DialogPosition";
const int kNoPosition = -1;
const char* const kProgramPlacement = "mxProgramPlacement";

QPointer<QWidget>& InstalledMainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

std::string PositionKey(const QWidget* window, const char* axis)
{
    return (window->windowTitle() + QLatin1String(axis)).toStdString();
}

// The stored corner, if both coordinates are stored. A corner at (0, 0) is what earlier
// versions wrote for every dialog never shown; it puts the title bar out of reach and was
// never the operator's choice, so it counts as nothing stored.
std::optional<QPoint> StoredCorner(const QWidget* window)
{
    const int x = MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "X"), kNoPosition);
    const int y = MXProfile::GetProfileInt(kPositionSection, PositionKey(window, "Y"), kNoPosition);
    if (x == kNoPosition || y == kNoPosition || (x == 0 && y == 0))
        return std::nullopt;
    return QPoint(x, y);
}

// Whether the operator can reach the window placed there: enough of it lies on one of the
// screens there are now to take hold of it.
bool LiesOnAScreen(const QRect& placed)
{
    constexpr int kGrip = 32;
    const QSize grip(std::min(kGrip, placed.width()), std::min(kGrip, placed.height()));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = placed.intersected(screen->availableGeometry());
        if (shared.width() >= grip.width() && shared.height() >= grip.height())
            return true;
    }
    return false;
}

// The window moved as little as it takes to lie wholly on the screen that holds the main
// window, its title bar included (the main window's frame stands in for the dialog's own,
// which is not known before it is shown).
QRect OntoMainScreen(const QRect& placed)
{
    const QWidget* main = MXMainWindow();
    const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return placed;
    QRect area = screen->availableGeometry();
    if (main && main->isVisible()) {
        const QRect inside = main->geometry(), outside = main->frameGeometry();
        area.adjust(inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
                    outside.bottom() - inside.bottom());
    }
    const int x = std::clamp(placed.x(), area.left(), std::max(area.left(), area.right() + 1 - placed.width()));
    const int y = std::clamp(placed.y(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height()));
    return QRect(QPoint(x, y), placed.size());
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
    const std::optional<QPoint> corner = StoredCorner(window);
    if (!corner)
        return;
    // A position kept from a screen that is no longer there comes back onto the map's one.
    QRect placed(*corner, window->size());
    if (!LiesOnAScreen(placed))
        placed = OntoMainScreen(placed);
    // Placed by its inside; a window not yet sized keeps being sized to its contents as it
    // is first shown (placing it by its geometry would otherwise fix its size as it is now).
    const bool bSized = window->testAttribute(Qt::WA_Resized);
    window->setGeometry(placed);
    if (!bSized)
        window->setAttribute(Qt::WA_Resized, false);
}

bool MXHasStoredDialogPosition(const QWidget* window)
{
    return window && StoredCorner(window).has_value();
}

void MXSaveDialogPosition(const QWidget* window)
{
    // A window never shown stands where nobody put it; one the program placed beside the
    // map and the operator left there opens beside the map again next time.
    if (!window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const QPoint corner = window->geometry().topLeft();
    const QVariant placedByProgram = window->property(kProgramPlacement);
    if (placedByProgram.isValid() && placedByProgram.toPoint() == corner)
        return;
    MXProfile::WriteProfileInt(kPositionSection, PositionKey(window, "X"), corner.x());
    MXProfile::WriteProfileInt(kPositionSection, PositionKey(window, "Y"), corner.y());
}

void MXNoteProgramPlacement(QWidget* window, std::optional<QPoint> corner)
{
    if (window)
        window->setProperty(kProgramPlacement, corner ? QVariant(*corner) : QVariant());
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

#include "app/MXMapWindowPlacement.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

// The part of the area's width and height a window is given: large enough to work in,
// small enough that the windows before it show their title bars.
constexpr int kShareNumerator = 2;
constexpr int kShareDenominator = 3;

QRect ClientRect(const QMdiArea& area)
{
    return area.viewport()->rect();
}

// Room to work in: wholly inside the client area and at least a third of it each way.
bool HasRoom(const QMdiSubWindow& window, const QRect& client)
{
    const QRect placed = window.geometry();
    return client.contains(placed) && placed.width() * 3 >= client.width() && placed.height() * 3 >= client.height();
}

// The cascade slot of the window: its place in the order the windows were opened, one
// title bar's height down and right per window before it, starting again at the top-left
// corner where the next step would leave the area.
QRect CascadeSlot(const QMdiArea& area, const QMdiSubWindow& window)
{
    const QRect client = ClientRect(area);
    const QSize size(std::max(1, client.width() * kShareNumerator / kShareDenominator),
                     std::max(1, client.height() * kShareNumerator / kShareDenominator));
    const int nStep = std::max(8, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) + 4);
    const int nSlots =
        std::max(1, std::min(client.width() - size.width(), client.height() - size.height()) / nStep + 1);
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
    const int nIndex = std::max(0, static_cast<int>(windows.indexOf(const_cast<QMdiSubWindow*>(&window))));
    const int nOffset = (nIndex % nSlots) * nStep;
    return QRect(client.topLeft() + QPoint(nOffset, nOffset), size);
}

void GiveRoom(QMdiArea& area, QMdiSubWindow& window)
{
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    const QRect client = ClientRect(area);
    if (client.isEmpty() || HasRoom(window, client))
        return;
    window.setGeometry(CascadeSlot(area, window));
}

// Watches one map window: shown, or back from maximized or minimized, without room of
// its own, it takes its cascade slot.
class CMXMapWindowRoom : public QObject
{
public:
    CMXMapWindowRoom(QMdiArea& area, QMdiSubWindow& window)
        : QObject(&window), m_area(&area), m_window(&window), m_pWatched(&window)
    {
        window.installEventFilter(this);
        connect(&window, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
            if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
                GiveRoomLater();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared as objects: the window may be on its way out (its events still come here).
        if (watched == m_pWatched && event->type() == QEvent::Show)
            GiveRoomLater();
        return false;
    }

private:
    // The window takes its restored geometry after the change is announced: it is looked
    // at once that is done.
    void GiveRoomLater()
    {
        QTimer::singleShot(0, this, [this] {
            if (m_area && m_window && m_window->isVisible())
                GiveRoom(*m_area, *m_window);
        });
    }

    QPointer<QMdiArea> m_area;
    QPointer<QMdiSubWindow> m_window;
    const QObject* m_pWatched;
};

} // namespace

void MXKeepMapWindowRoomy(QMdiArea& area, QMdiSubWindow& window)
{
    // Its place for when it is not maximized, before it is first shown: a window that opens
    // maximized comes back there when it is restored.
    if (!ClientRect(area).isEmpty())
        window.setGeometry(CascadeSlot(area, window));
    new CMXMapWindowRoom(area, window);
}

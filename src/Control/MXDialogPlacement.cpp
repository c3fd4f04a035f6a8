#include "Control/MXDialogPlacement.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const char* const kKeeperName = "mxDialogPlaceKeeper";
const char* const kOffTheBarsName = "mxDialogOffTheBars";
const char* const kEveryDialogName = "mxEveryDialogOffTheBars";

// The main window's title bar, menu bar and the toolbars docked at its top (screen
// coordinates), where the operator reaches for the program's commands: no dialog is put
// over them. Empty while the main window is not shown.
std::vector<QRect> MainWindowBars()
{
    std::vector<QRect> bars;
    const QWidget* main = MXMainWindow();
    if (!main || !main->isVisible())
        return bars;
    const QRect frame = main->frameGeometry();
    if (main->geometry().top() > frame.top())
        bars.emplace_back(frame.topLeft(), QPoint(frame.right(), main->geometry().top() - 1));
    const auto* mainWindow = qobject_cast<const QMainWindow*>(main);
    if (!mainWindow)
        return bars;
    const auto onScreen = [](const QWidget* bar) { return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()); };
    if (const QWidget* menus = mainWindow->menuWidget(); menus && menus->isVisible())
        bars.push_back(onScreen(menus));
    for (const QToolBar* bar : mainWindow->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible() && !bar->isFloating() && mainWindow->toolBarArea(bar) == Qt::TopToolBarArea)
            bars.push_back(onScreen(bar));
    return bars;
}

// The corner of a frame placed there moved as little as it takes to lie on the screen and
// off the main window's bars: below them when it covers one (its top is what the operator
// takes hold of, so a frame too tall for the room left hangs over the screen's bottom).
QPoint KeptInRoom(const QRect& placed, const QRect& screen, const std::vector<QRect>& bars)
{
    // Before a dialog is first shown its frame is taken to be the main window's, which a
    // window manager may draw a few pixels thinner (a maximised window has no side borders).
    constexpr int kGap = 4;
    QRect kept = placed;
    if (screen.isValid())
        kept.moveTo(std::clamp(kept.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - kept.width())),
                    std::clamp(kept.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - kept.height())));
    const QRect reach = kept.adjusted(-kGap, -kGap, kGap, kGap);
    if (std::any_of(bars.begin(), bars.end(), [&reach](const QRect& bar) { return bar.intersects(reach); })) {
        int below = kept.top();
        for (const QRect& bar : bars)
            below = std::max(below, bar.bottom() + 1 + kGap);
        kept.moveTop(below);
    }
    return kept.topLeft();
}

// The screen a frame placed there lies on most; the main window's when it lies on none.
QRect ScreenAround(const QRect& placed)
{
    const QScreen* best = nullptr;
    qint64 bestShared = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = placed.intersected(screen->availableGeometry());
        const qint64 area = qint64(shared.width()) * shared.height();
        if (!shared.isEmpty() && area > bestShared) {
            best = screen;
            bestShared = area;
        }
    }
    if (!best)
        if (const QWidget* main = MXMainWindow())
            best = main->screen();
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

// The top-left corner for a window of the size that keeps clear of the target: the
// area's top-right corner, else right of the area, else left of it, else below or above
// the target, each kept on the screen and off the main window's bars. A window too large
// to keep clear of the target anywhere takes the first place: the map's top-right corner.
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
    const std::vector<QRect> bars = MainWindowBars();
    for (const QPoint& corner : candidates) {
        const QRect placed(KeptInRoom(QRect(corner, size), screen, bars), size);
        if (!placed.intersects(keepClear))
            return placed.topLeft();
    }
    return KeptInRoom(QRect(candidates[0], size), screen, bars);
}

struct Anchor
{
    QRect area;
    QPoint target;
};

// What a dialog points at when its caller names nothing: the map the operator works on,
// else the main window's work area under its menu bar and toolbars (a dialog at the main
// window's own top-right corner would cover the menu bar and the map window's buttons).
std::optional<Anchor> DefaultAnchor()
{
    QWidget* main = MXMainWindow();
    QWidget* view = nullptr;
    if (auto* frame = dynamic_cast<IMXDialogFrame*>(main))
        view = frame->ActiveMapView();
    QWidget* shown = view && view->isVisible() ? view : main;
    if (shown == main)
        if (auto* mainWindow = qobject_cast<QMainWindow*>(main))
            if (QWidget* work = mainWindow->centralWidget(); work && work->isVisible())
                shown = work;
    if (!shown || !shown->isVisible())
        return std::nullopt;
    const QRect area(shown->mapToGlobal(QPoint(0, 0)), shown->size());
    return Anchor{area, area.center()};
}

// The frame the window manager draws around the window: its own once it has been shown,
// else the main window's.
QMargins FrameMarginsOf(const QWidget* window)
{
    const QWidget* framed = window->frameGeometry() != window->geometry() ? window : MXMainWindow();
    if (!framed)
        return QMargins();
    const QRect inside = framed->geometry();
    const QRect outside = framed->frameGeometry();
    return QMargins(inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
                    outside.bottom() - inside.bottom());
}

// Puts the window's frame with its top-left corner there (by the window's inside, so the
// window keeps its size).
void PutFrameAt(QWidget* window, const QPoint& corner, const QMargins& frame)
{
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}

// Where the window stands now kept on its screen and off the main window's bars.
void KeepInRoom(QWidget* window)
{
    const QMargins frame = FrameMarginsOf(window);
    const QRect outside = window->geometry().marginsAdded(frame);
    PutFrameAt(window, KeptInRoom(outside, ScreenAround(outside), MainWindowBars()), frame);
}

class CMXDialogPlaceKeeper : public QObject
{
public:
    explicit CMXDialogPlaceKeeper(QWidget* dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QLatin1String(kKeeperName));
        dialog->installEventFilter(this);
    }

    void ShowBeside(const Anchor& anchor)
    {
        m_anchor = anchor;
        m_dialog->show();
        m_anchor.reset();
        m_dialog->raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::Expose && m_window->isExposed())
                m_bSettling = false;
            return false;
        }
        if (watched != m_dialog)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!event->spontaneous())
                Place();
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                Remember();
            break;
        case QEvent::Move:
            if (m_bSettling)
                NotePlacement();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Runs before the dialog's own show handling: a dialog given a position is not centred
    // over its parent again, which is what a dialog shown anew would do.
    void Place()
    {
        if (m_bOperatorPlaced || (!m_placedAt && MXHasStoredDialogPosition(m_dialog))) {
            // Where the operator put it (this session, else the position stored), kept on the
            // screen and off the bars: a position kept from a larger screen, or one that an
            // earlier version stored without the operator, is brought into the room there is.
            if (!m_bOperatorPlaced)
                MXRestoreDialogPosition(m_dialog);
            m_bOperatorPlaced = true;
            KeepInRoom(m_dialog);
        } else if (const std::optional<Anchor> anchor = m_anchor ? m_anchor : DefaultAnchor()) {
            const QScreen* screen = m_dialog->screen();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            const QMargins frame = FrameMarginsOf(m_dialog);
            PutFrameAt(m_dialog,
                       BesidePosition(m_dialog->size().grownBy(frame), anchor->area, anchor->target, available), frame);
        }
        // The window system may still move the window as it maps it (a window manager keeps
        // frames on the screen and places some windows its own way): until the window is
        // first drawn, where it stands is the program's placement, not the operator's.
        WatchWindow();
        NotePlacement();
    }

    void WatchWindow()
    {
        QWindow* window = m_dialog->windowHandle();
        if (window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            if (window)
                window->installEventFilter(this);
        }
        m_bSettling = !(window && window->isExposed());
    }

    // Positions are compared and stored by the window's inside: where the window manager
    // puts the frame around it is its own business.
    void NotePlacement()
    {
        m_placedAt = m_dialog->geometry().topLeft();
        MXNoteProgramPlacement(m_dialog, m_placedAt);
    }

    // Only a dialog the operator moved while it was shown has a position to store.
    void Remember()
    {
        m_bSettling = false;
        if (!m_placedAt || m_dialog->geometry().topLeft() == *m_placedAt)
            return;
        m_bOperatorPlaced = true;
        MXNoteProgramPlacement(m_dialog, std::nullopt);
        MXSaveDialogPosition(m_dialog);
        NotePlacement();
    }

    QWidget* m_dialog;
    // The dialog's window, watched for its first drawing after each show.
    QPointer<QWindow> m_window;
    // Where the program, or the window system as it mapped the window, last put the
    // dialog; unset until the dialog is first shown.
    std::optional<QPoint> m_placedAt;
    // Until the window is drawn, moves are the window system's.
    bool m_bSettling = false;
    // The operator has placed the dialog: it opens where it was left.
    bool m_bOperatorPlaced = false;
    std::optional<Anchor> m_anchor;
};

// Puts a dialog about to be shown centred over its owner, as the toolkit puts it (unless
// it was given a place), moved as little as it takes to lie on the screen and off the main
// window's bars.
void PlaceOffTheBars(QWidget* dialog)
{
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : MXMainWindow();
    if (!dialog->testAttribute(Qt::WA_Moved) && owner && owner->isVisible()) {
        const QMargins frame = FrameMarginsOf(dialog);
        QRect outside = dialog->geometry().marginsAdded(frame);
        outside.moveCenter(owner->frameGeometry().center());
        PutFrameAt(dialog, outside.topLeft(), frame);
    }
    KeepInRoom(dialog);
}

// Lets a dialog open centred over its owner, as the toolkit puts it, moved as little as it
// takes to lie on the screen and off the main window's bars.
class CMXOffTheBars : public QObject
{
public:
    explicit CMXOffTheBars(QWidget* dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QLatin1String(kOffTheBarsName));
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous())
            PlaceOffTheBars(m_dialog);
        return false;
    }

private:
    QWidget* m_dialog;
};

// Every other dialog of the program, modal or not, whatever made it (message boxes, the
// settings sheet, the tools' own dialogs): placed as the passing dialogs are.
class CMXEveryDialogOffTheBars : public QObject
{
public:
    explicit CMXEveryDialogOffTheBars(QObject* parent) : QObject(parent)
    {
        setObjectName(QLatin1String(kEveryDialogName));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        if (!IsLeftToUs(dialog))
            return false;
        PlaceOffTheBars(dialog);
        // A dialog may still take its size in its own show handling (a message box lays out
        // its text there): once it has, it is placed again about the same centre.
        const QRect placed = dialog->geometry();
        QTimer::singleShot(0, dialog, [dialog, placed] {
            if (!dialog->isVisible() || dialog->size() == placed.size())
                return;
            QRect resized = dialog->geometry();
            resized.moveCenter(placed.center());
            dialog->setGeometry(resized);
            KeepInRoom(dialog);
        });
        return false;
    }

private:
    // A dialog window of the program's that no placement of its own looks after.
    static bool IsLeftToUs(const QWidget* widget)
    {
        if (!widget->isWindow() || widget == MXMainWindow() ||
            (!qobject_cast<const QDialog*>(widget) && widget->windowType() != Qt::Dialog))
            return false;
        for (const char* name : {kKeeperName, kOffTheBarsName})
            if (widget->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
                return false;
        return true;
    }
};

CMXDialogPlaceKeeper* KeeperOf(QWidget* dialog)
{
    if (auto* keeper = dialog->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        return static_cast<CMXDialogPlaceKeeper*>(keeper);
    return new CMXDialogPlaceKeeper(dialog);
}

} // namespace

void MXKeepDialogPlace(QWidget* dialog)
{
    if (dialog)
        KeeperOf(dialog);
}

void MXKeepOffTheBars(QWidget* dialog)
{
    if (dialog && !dialog->findChild<QObject*>(QLatin1String(kOffTheBarsName), Qt::FindDirectChildrenOnly))
        new CMXOffTheBars(dialog);
}

void MXInstallDialogPlacement()
{
    auto* application = QCoreApplication::instance();
    if (!application || application->findChild<QObject*>(QLatin1String(kEveryDialogName), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new CMXEveryDialogOffTheBars(application));
}

void MXShowBeside(QWidget* dialog, const QRect& area, const QPoint& target)
{
    if (dialog)
        KeeperOf(dialog)->ShowBeside(Anchor{area, target});
}

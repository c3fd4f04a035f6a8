#include "Control/MXDialogPlacement.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"

#include <QEvent>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

const char* const kKeeperName = "mxDialogPlaceKeeper";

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
        if (watched != m_dialog || event->spontaneous())
            return false;
        if (event->type() == QEvent::Show)
            Place();
        else if (event->type() == QEvent::Hide)
            Remember();
        return false;
    }

private:
    // Positions are compared and stored by the window's inside: where the window manager
    // puts the frame around it is its own business.
    bool IsOperatorPlaced() const
    {
        if (m_bOperatorPlaced)
            return true;
        return m_placedAt ? m_dialog->geometry().topLeft() != *m_placedAt : MXHasStoredDialogPosition(m_dialog);
    }

    // The frame the window manager draws around the dialog: its own once it has been shown,
    // else the main window's.
    QMargins FrameMargins() const
    {
        const QWidget* framed = m_dialog->frameGeometry() != m_dialog->geometry() ? m_dialog : MXMainWindow();
        if (!framed)
            return QMargins();
        const QRect inside = framed->geometry();
        const QRect outside = framed->frameGeometry();
        return QMargins(inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
                        outside.bottom() - inside.bottom());
    }

    // Runs before the dialog's own show handling: a dialog given a position is not centred
    // over its parent again, which is what a dialog shown anew would do.
    void Place()
    {
        if (IsOperatorPlaced()) {
            if (!m_bOperatorPlaced && !m_placedAt)
                MXRestoreDialogPosition(m_dialog);
            else
                m_dialog->setGeometry(m_dialog->geometry());
            m_bOperatorPlaced = true;
            MXNoteProgramPlacement(m_dialog, std::nullopt);
            return;
        }
        const std::optional<Anchor> anchor = m_anchor ? m_anchor : DefaultAnchor();
        if (!anchor)
            return;
        const QScreen* screen = m_dialog->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        const QMargins frame = FrameMargins();
        const QPoint corner = BesidePosition(m_dialog->size().grownBy(frame), anchor->area, anchor->target, available);
        m_dialog->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), m_dialog->size()));
        m_placedAt = m_dialog->geometry().topLeft();
        MXNoteProgramPlacement(m_dialog, m_placedAt);
    }

    void Remember()
    {
        if (!IsOperatorPlaced())
            return;
        m_bOperatorPlaced = true;
        MXNoteProgramPlacement(m_dialog, std::nullopt);
        MXSaveDialogPosition(m_dialog);
    }

    QWidget* m_dialog;
    // Where the program last put the dialog; unset until it places it.
    std::optional<QPoint> m_placedAt;
    bool m_bOperatorPlaced = false;
    std::optional<Anchor> m_anchor;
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

void MXShowBeside(QWidget* dialog, const QRect& area, const QPoint& target)
{
    if (dialog)
        KeeperOf(dialog)->ShowBeside(Anchor{area, target});
}

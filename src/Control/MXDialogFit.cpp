/*
 * An event filter on the application catches each dialog as it is shown, first widens the columns
 * of its lists, then works out the width the dialog needs and resizes it. The column step comes
 * first because the hidden width is measured from the widened columns. Dialogs are only ever made
 * wider here, and their height is kept.
 */
#include "Control/MXDialogFit.h"

#include "Control/MXDialogUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

const char* const kFitName = "mxDialogFit";

class CMXDialogFit : public QObject
{
public:
    explicit CMXDialogFit(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kFitName)); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous show events come from the window system, as when a minimised window is
        // restored, and leave the size alone.
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        int nNeed = MXTitleBarWidth(dialog->windowTitle());
        for (QHeaderView* header : dialog->findChildren<QHeaderView*>()) {
            MXFitColumnsToHeaders(*header);
            // The widest need wins, they are not added up: a 400-pixel dialog whose list has 350
            // pixels of columns in a 300-pixel viewport needs 450.
            nNeed = std::max(nNeed, dialog->width() + HiddenColumnsWidth(*header, *dialog));
        }
        if (const QScreen* screen = dialog->screen())
            nNeed = std::min(nNeed, screen->availableGeometry().width());
        if (dialog->width() < nNeed) {
            // A resize stops at the maximum width, so a dialog of fixed width has that limit
            // raised first.
            dialog->setMaximumWidth(std::max(dialog->maximumWidth(), nNeed));
            dialog->resize(nNeed, dialog->height());
        }
        // The event is only observed; returning true would keep it from the dialog.
        return false;
    }

private:
    // How much of a list's columns lies past its right edge, as the dialog is laid out.
    static int HiddenColumnsWidth(const QHeaderView& header, const QWidget& dialog)
    {
        const auto* list = qobject_cast<const QAbstractItemView*>(header.parentWidget());
        // Vertical headers, headers outside an item view and lists that would not show with the
        // dialog, such as those on a hidden tab page, ask for no width.
        if (header.orientation() != Qt::Horizontal || !list || !list->isVisibleTo(&dialog))
            return 0;
        return std::max(0, header.length() - list->viewport()->width());
    }
};

} // namespace

void MXFitColumnsToHeaders(QHeaderView& header)
{
    if (header.orientation() != Qt::Horizontal || !header.model())
        return;
    const int nMargin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    bool bStretched = false;
    for (int i = 0; i < header.count(); ++i) {
        // Sections sized to their contents or stretched are sized by the header itself, so they
        // are left out.
        if (header.isSectionHidden(i) || header.sectionResizeMode(i) == QHeaderView::ResizeToContents)
            continue;
        if (header.sectionResizeMode(i) == QHeaderView::Stretch) {
            bStretched = true;
            continue;
        }
        int nNeed = header.fontMetrics().horizontalAdvance(header.model()->headerData(i, Qt::Horizontal).toString()) +
                    2 * nMargin;
        // The sorted column also needs room for its arrow.
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == i)
            nNeed += header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header);
        if (header.sectionSize(i) < nNeed)
            header.resizeSection(i, nNeed);
    }
    // Columns that share the list's width among them do not also stretch the last one: a
    // last column stretched on its own keeps its default width besides, and the columns
    // run past the list's edge.
    if (bStretched && header.stretchLastSection())
        header.setStretchLastSection(false);
}

void MXInstallDialogFit()
{
    auto* application = qApp;
    // The filter is a named child of the application, which both marks it as installed and ends
    // its life with the application.
    if (!application || application->findChild<QObject*>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new CMXDialogFit(application));
}

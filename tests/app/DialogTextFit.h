/*
 * Measures a laid-out window in pixels and returns its faults as strings. CutTexts drives it: it
 * checks the title, then walks the descendants at every depth, passing headers to CheckHeader and
 * buttons to CheckButton and measuring labels, group boxes and placement itself. All of them
 * append to one vector, so an empty result means no fault was found. Sizes are read as they stand,
 * so the window must have its final size and layout before the call.
 */
#pragma once
// What of a window's texts the operator cannot read whole at the program's font: a window
// narrower than its title bar needs, a label, button or group box narrower than its
// caption, a list column narrower than its header, a control reaching past the window's
// edge. Each fault is one line naming the window, the control and the text.
#include "Control/MXDialogUtil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>
#include <vector>

namespace dialog_text_fit {

// The text as shown: mnemonic markers dropped.
inline QString Shown(QString text)
{
    // A doubled ampersand stands for a literal one, so it is parked as \x01 while the single
    // markers are removed. "Save && E&xit" becomes "Save & Exit"; without the parking both
    // ampersands would be lost.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Inside a list, table or scrolled page: what lies past its edge is scrolled to, not cut.
inline bool InScrolledPart(const QWidget* widget, const QWidget* window)
{
    // The walk looks for a viewport, not just a scroll area, among the ancestors. A list's header
    // is a child of the list itself, beside the viewport, so it still gets checked.
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
            area && up == area->viewport())
            return true;
    return false;
}

inline std::string Name(const QWidget* widget)
{
    return std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString();
}

// A window that already spans the screen shows the rest of a list by scrolling it.
inline bool SpansScreen(const QWidget& window)
{
    const QScreen* screen = window.screen();
    // With no screen the answer is false, so the column total is still checked.
    return screen && window.frameGeometry().width() >= screen->availableGeometry().width();
}

inline void CheckHeader(const QHeaderView& header, const QWidget& window, const std::string& where,
                        std::vector<std::string>& faults)
{
    if (header.orientation() != Qt::Horizontal || !header.model())
        return;
    // Only this check of the total is waived for a window as wide as the screen; the single
    // columns below are measured regardless.
    if (const auto* list = qobject_cast<const QAbstractItemView*>(header.parentWidget());
        list && header.length() > list->viewport()->width() && !SpansScreen(window))
        faults.push_back(where + ": columns " + std::to_string(header.length()) + " px wide in a list of " +
                         std::to_string(list->viewport()->width()));
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    // The index is logical, as sectionSize, headerData and sortIndicatorSection expect, so columns
    // the user has moved still match their texts.
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        const QString text = header.model()->headerData(i, Qt::Horizontal).toString();
        // The margin counts on both sides: a 40 px text with a margin of 4 needs 48, and a 10 px
        // sort mark on that column makes it 58.
        int need = header.fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == i)
            need += header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header);
        if (!text.isEmpty() && header.sectionSize(i) < need)
            faults.push_back(where + ": column \"" + text.toStdString() + "\" " +
                             std::to_string(header.sectionSize(i)) + " px, needs " + std::to_string(need));
    }
}

inline void CheckButton(const QAbstractButton& button, const std::string& where, std::vector<std::string>& faults)
{
    const QString text = Shown(button.text());
    if (text.isEmpty())
        return;
    // The full width serves check boxes and radio buttons, whose size hint includes the indicator;
    // push buttons replace it with the room inside their frame.
    int have = button.width();
    int need = 0;
    if (qobject_cast<const QPushButton*>(&button)) {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        have = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
        need = button.fontMetrics().horizontalAdvance(text);
        // The icon shares the contents rectangle with the text: a 50 px text with a 16 px icon
        // needs 70.
        if (!button.icon().isNull())
            need += button.iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button)) {
        need = button.sizeHint().width();
    } else {
        // Other button kinds, such as tool buttons, are not measured.
        return;
    }
    if (have < need)
        faults.push_back(where + ": " + Name(&button) + " \"" + text.toStdString() + "\" " + std::to_string(have) +
                         " px, needs " + std::to_string(need));
}

inline std::vector<std::string> CutTexts(const QWidget* window)
{
    std::vector<std::string> faults;
    const std::string where = Name(window) + " \"" + window->windowTitle().toStdString() + "\"";
    if (const int need = MXTitleBarWidth(window->windowTitle()); window->isWindow() && window->width() < need)
        faults.push_back(where + ": window " + std::to_string(window->width()) + " px, its title needs " +
                         std::to_string(need));
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        // Visibility is asked relative to the window, so this works before it is shown, while
        // hidden children such as the pages behind the current tab are skipped. Child windows have
        // a frame of their own and are not bound by this one's edges.
        if (!child->isVisibleTo(window) || child->isWindow() || InScrolledPart(child, window))
            continue;
        if (const auto* header = qobject_cast<const QHeaderView*>(child))
            CheckHeader(*header, *window, where, faults);
        if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            CheckButton(*button, where, faults);
        // Wrapped labels are left out because they can break their text over more lines, and
        // pixmap labels because they show no text.
        if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->text().isEmpty() &&
                                                                    !label->wordWrap() && label->pixmap().isNull() &&
                                                                    label->width() < label->minimumSizeHint().width())
            faults.push_back(where + ": " + Name(label) + " \"" + label->text().toStdString() + "\" " +
                             std::to_string(label->width()) + " px, needs " +
                             std::to_string(label->minimumSizeHint().width()));
        if (const auto* box = qobject_cast<const QGroupBox*>(child);
            box && !box->title().isEmpty() && box->width() < box->minimumSizeHint().width())
            faults.push_back(where + ": group \"" + Shown(box->title()).toStdString() + "\" " +
                             std::to_string(box->width()) + " px, needs " +
                             std::to_string(box->minimumSizeHint().width()));
        // A child's position is relative to its parent, so it is mapped to window coordinates
        // before the comparison. QRect's right and bottom name the last pixel inside: a child at x
        // 90, 20 px wide, is reported as reaching 109 in a window 100 wide.
        const QRect placed(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!window->rect().contains(placed))
            faults.push_back(where + ": " + Name(child) + " reaches past the window's edge (" +
                             std::to_string(placed.right()) + "," + std::to_string(placed.bottom()) + " in " +
                             std::to_string(window->width()) + "x" + std::to_string(window->height()) + ")");
    }
    return faults;
}

} // namespace dialog_text_fit

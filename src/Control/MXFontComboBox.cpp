/*
 * A flat drop-down of font families whose chosen face is held in m_strFace, separately from the
 * list's current item, so it survives a refill. The user's choice updates m_strFace through the
 * index signal, while FillFontList and SetFace mute that signal with m_bFilling. Focus and mouse
 * events feed DrawCombo, which records the look that paintEvent then draws.
 */
#include "Control/MXFontComboBox.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

CMXFontComboBox::CMXFontComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // Index -1 means no selection and must not wipe the chosen face. Without the m_bFilling check,
    // refilling would replace the face with the first family, because a combo box selects item 0
    // when items are added to an empty list.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_bFilling && index >= 0)
            m_strFace = itemText(index);
    });
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &CMXFontComboBox::FillFontList);
}

void CMXFontComboBox::FillFontList()
{
    m_bFilling = true;
    clear();
    addItems(QFontDatabase::families(QFontDatabase::Latin));
    // A face that is no longer installed gives -1, so nothing is selected, yet m_strFace keeps the
    // name and a later refill can select it again.
    setCurrentIndex(findText(m_strFace, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_bFilling = false;
}

void CMXFontComboBox::SetFace(const QString& face)
{
    // The face is stored even when the list lacks it; GetFace then returns a name that has no
    // selected row.
    m_strFace = face;
    m_bFilling = true;
    setCurrentIndex(findText(face, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_bFilling = false;
}

void CMXFontComboBox::DrawCombo(bool bHot)
{
    if (m_bDrawnHot == bHot)
        return;
    m_bDrawnHot = bHot;
    update();
}

void CMXFontComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    // Raised: a sunken double frame; flat: the same frames in the face colour.
    const bool raised = m_bDrawnHot || !isEnabled();
    const QPalette& colours = palette();
    const QColor face = colours.color(QPalette::Button);
    QPainter painter(this);
    QRect frame = rect().adjusted(0, 0, -1, -1);
    const auto drawFrame = [&painter](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    drawFrame(frame, raised ? colours.color(QPalette::Dark) : face, raised ? colours.color(QPalette::Light) : face);
    frame.adjust(1, 1, -1, -1);
    drawFrame(frame, raised ? colours.color(QPalette::Shadow) : face,
              raised ? colours.color(QPalette::Midlight) : face);
}

void CMXFontComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    m_bFocus = true;
    DrawCombo(true);
}

// The frame stays while the mouse is still over the control; leaveEvent does the reverse and keeps
// it while the focus remains.
void CMXFontComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    m_bFocus = false;
    DrawCombo(m_bHot);
}

void CMXFontComboBox::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    m_bHot = true;
    DrawCombo(true);
}

void CMXFontComboBox::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    m_bHot = false;
    DrawCombo(m_bFocus);
}

void CMXFontComboBox::changeEvent(QEvent* event)
{
    // The frame colours are read from the palette at each paint, so a repaint is enough here.
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

/*
 * Draws a progress bar with its percentage and extrapolates an end time from the time elapsed so
 * far. Position changes are clamped to the range and ask for a repaint only if the picture would
 * differ. The fraction and the estimate are brought up to date in the paint event alone, so the
 * getters report the state as of the last paint.
 */
#include "Control/EstProgressCtrl.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

CEstProgressCtrl::CEstProgressCtrl(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CEstProgressCtrl::sizeHint() const
{
    return QSize(160, fontMetrics().height() + 6);
}

void CEstProgressCtrl::SetRange32(int nLower, int nUpper)
{
    ResetEstimate();
    m_nLower = nLower;
    // An upper bound below the lower is raised to it (50 and 10 give 50 to 50), because std::clamp
    // needs ordered bounds.
    m_nUpper = std::max(nLower, nUpper);
    m_nPos = ClampToRange(m_nPos);
    update();
}

int CEstProgressCtrl::ClampToRange(long long position) const
{
    return static_cast<int>(std::clamp<long long>(position, m_nLower, m_nUpper));
}

double CEstProgressCtrl::FractionAt(int nPos) const
{
    // Taken against the upper bound alone, as operations count from 0; an empty or
    // negative upper bound shows nothing done.
    return m_nUpper > 0 ? std::clamp(static_cast<double>(nPos) / m_nUpper, 0.0, 1.0) : 0.0;
}

long long CEstProgressCtrl::PaintedStateAt(int nPos) const
{
    const double fraction = FractionAt(nPos);
    // Bar width and percentage are packed into one number. The hundredths reach at most 10000, so
    // the factor 100000 keeps the parts apart: 37 of 100 at width 160 gives 59 and 3700, hence
    // 5903700.
    const long long barWidth = static_cast<long long>(width() * fraction);
    const long long hundredths = std::llround(fraction * 10000.0);
    return barWidth * 100000 + hundredths;
}

void CEstProgressCtrl::MoveTo(int nPos)
{
    if (nPos == m_nPos)
        return;
    const bool repaint = PaintedStateAt(nPos) != PaintedStateAt(m_nPos);
    // The position is stored even without a repaint, so GetPos stays exact.
    m_nPos = nPos;
    if (repaint)
        update();
}

int CEstProgressCtrl::SetPos(int nPos)
{
    const int previous = m_nPos;
    MoveTo(ClampToRange(nPos));
    return previous;
}

int CEstProgressCtrl::OffsetPos(int nDelta)
{
    // Widened before adding, so that a large offset ends at a bound instead of overflowing.
    return SetPos(ClampToRange(static_cast<long long>(m_nPos) + nDelta));
}

int CEstProgressCtrl::SetStep(int nStep)
{
    const int previous = m_nStep;
    m_nStep = nStep;
    return previous;
}

int CEstProgressCtrl::StepIt()
{
    const long long lower = m_nLower;
    const long long span = static_cast<long long>(m_nUpper) - lower;
    long long next = static_cast<long long>(m_nPos) + m_nStep;
    // Steps wrap by the remainder: in 0 to 100, 95 plus 10 gives 5, and 5 minus 10 gives 95.
    // Landing exactly on the upper bound does not wrap. The second modulo makes negative
    // remainders positive, and an empty span is skipped to avoid dividing by zero.
    if (span > 0 && (next > m_nUpper || next < lower))
        next = lower + ((next - lower) % span + span) % span;
    return SetPos(ClampToRange(next));
}

void CEstProgressCtrl::ResetEstimate()
{
    m_dtEnd = QDateTime();
    m_tsRemaining.reset();
    m_dtStart = QDateTime();
    m_dFraction = 0.0;
}

bool CEstProgressCtrl::GetEstimatedEnd(QDateTime& end) const
{
    if (!m_dtEnd.isValid())
        return false;
    end = m_dtEnd;
    return true;
}

bool CEstProgressCtrl::GetRemaining(std::chrono::milliseconds& remaining) const
{
    if (!m_tsRemaining)
        return false;
    remaining = *m_tsRemaining;
    return true;
}

void CEstProgressCtrl::SetPaintsText(bool bPaints)
{
    m_bPaintsText = bPaints;
    update();
}

QString CEstProgressCtrl::GetProgressText() const
{
    if (!m_tsRemaining)
        return QString();
    return QString::asprintf("%.2f%%", m_dFraction * 100.0);
}

void CEstProgressCtrl::UpdateEstimate(const QDateTime& now)
{
    // With nothing done there is no rate to extrapolate from, and the division below needs a
    // fraction above zero.
    if (m_dFraction <= 0.0)
        return;
    if (!m_dtStart.isValid())
        m_dtStart = now;
    const double elapsed = static_cast<double>(m_dtStart.msecsTo(now));
    // Assumes a steady pace: 30 seconds at a fraction of 0.25 give 120 in total, so 90 remain.
    const auto total = std::chrono::milliseconds(static_cast<long long>(elapsed / m_dFraction));
    m_dtEnd = m_dtStart.addMSecs(total.count());
    m_tsRemaining = total - std::chrono::milliseconds(static_cast<long long>(elapsed));
}

void CEstProgressCtrl::paintEvent(QPaintEvent*)
{
    // Must precede UpdateEstimate, which divides by this fraction, and GetProgressText, which
    // prints it.
    m_dFraction = FractionAt(m_nPos);
    UpdateEstimate(QDateTime::currentDateTimeUtc());

    QPainter painter(this);
    const QRect area = rect();
    const QColor highlight = palette().color(QPalette::Highlight);
    painter.fillRect(area, palette().color(QPalette::Button));
    painter.fillRect(QRect(area.left(), area.top(), static_cast<int>(area.width() * m_dFraction), area.height()),
                     highlight);

    const QString text = m_bPaintsText ? GetProgressText() : QString();
    if (text.isEmpty())
        return;
    // The text is drawn in the inverse of the highlight colour on black and combined
    // with an exclusive or: white over the done part, a contrasting colour elsewhere.
    QImage textImage(area.size(), QImage::Format_RGB32);
    textImage.fill(Qt::black);
    {
        QPainter textPainter(&textImage);
        QFont textFont = font();
        // Smoothed edges would have blended colours, which the exclusive or would turn into stray
        // tints.
        textFont.setStyleStrategy(QFont::NoAntialias);
        textPainter.setFont(textFont);
        textPainter.setPen(QColor::fromRgb(~highlight.rgb() | 0xFF000000u));
        textPainter.drawText(textImage.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(area.topLeft(), textImage);
}

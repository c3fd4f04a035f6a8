#include "Control/EstProgressCtrl.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

CEstProgressCtrl::CEstProgressCtrl(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
    // The percentage changes more often than the bar's own width-based repaint notices.
    connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void CEstProgressCtrl::SetRange32(int nLower, int nUpper)
{
    ResetEstimate();
    const int previous = value();
    setRange(nLower, std::max(nLower, nUpper));
    setValue(ClampToRange(previous));
    update();
}

int CEstProgressCtrl::ClampToRange(long long position) const
{
    return static_cast<int>(std::clamp<long long>(position, minimum(), maximum()));
}

int CEstProgressCtrl::SetPos(int nPos)
{
    const int previous = value();
    setValue(ClampToRange(nPos));
    return previous;
}

int CEstProgressCtrl::OffsetPos(int nDelta)
{
    return SetPos(ClampToRange(static_cast<long long>(value()) + nDelta));
}

int CEstProgressCtrl::SetStep(int nStep)
{
    const int previous = m_nStep;
    m_nStep = nStep;
    return previous;
}

int CEstProgressCtrl::StepIt()
{
    const long long lower = minimum();
    const long long span = static_cast<long long>(maximum()) - lower;
    long long next = static_cast<long long>(value()) + m_nStep;
    if (span > 0 && (next > maximum() || next < lower))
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

QString CEstProgressCtrl::GetProgressText() const
{
    if (!m_tsRemaining)
        return QString();
    return QString::asprintf("%.2f%%", m_dFraction * 100.0);
}

void CEstProgressCtrl::UpdateEstimate(const QDateTime& now)
{
    if (m_dFraction <= 0.0)
        return;
    if (!m_dtStart.isValid())
        m_dtStart = now;
    const double elapsed = static_cast<double>(m_dtStart.msecsTo(now));
    const auto total = std::chrono::milliseconds(static_cast<long long>(elapsed / m_dFraction));
    m_dtEnd = m_dtStart.addMSecs(total.count());
    m_tsRemaining = total - std::chrono::milliseconds(static_cast<long long>(elapsed));
}

void CEstProgressCtrl::paintEvent(QPaintEvent*)
{
    // The fraction is taken against the upper bound alone, as operations count from 0;
    // an empty or negative upper bound shows nothing done.
    const int upper = maximum();
    m_dFraction = upper > 0 ? std::clamp(static_cast<double>(value()) / upper, 0.0, 1.0) : 0.0;
    UpdateEstimate(QDateTime::currentDateTimeUtc());

    QPainter painter(this);
    const QRect area = rect();
    const QColor highlight = palette().color(QPalette::Highlight);
    painter.fillRect(area, palette().color(QPalette::Button));
    painter.fillRect(QRect(area.left(), area.top(), static_cast<int>(area.width() * m_dFraction), area.height()),
                     highlight);

    const QString text = GetProgressText();
    if (text.isEmpty())
        return;
    // The text is drawn in the inverse of the highlight colour on black and combined
    // with an exclusive or: white over the done part, a contrasting colour elsewhere.
    QImage textImage(area.size(), QImage::Format_RGB32);
    textImage.fill(Qt::black);
    {
        QPainter textPainter(&textImage);
        QFont textFont = font();
        textFont.setStyleStrategy(QFont::NoAntialias);
        textPainter.setFont(textFont);
        textPainter.setPen(QColor::fromRgb(~highlight.rgb() | 0xFF000000u));
        textPainter.drawText(textImage.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(area.topLeft(), textImage);
}

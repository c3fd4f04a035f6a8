#pragma once
// A progress bar that paints its own percentage and keeps a running estimate of when
// the work will be done. It serves the progress dialog and the status bar's progress
// pane. The estimate starts at the first paint with progress above zero, so the
// percentage appears from then on; changing the range restarts it.
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>

class CEstProgressCtrl : public QWidget
{
public:
    explicit CEstProgressCtrl(QWidget* parent = nullptr);

    // Both take 32-bit bounds and restart the estimate.
    void SetRange(int nLower, int nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);

    // Position and stepping; each returns the previous position. Positions outside the
    // range are held at its ends; a step past the upper bound starts over from the lower.
    int minimum() const { return m_nLower; }
    int maximum() const { return m_nUpper; }
    int GetPos() const { return m_nPos; }
    int SetPos(int nPos);
    int OffsetPos(int nDelta);
    int SetStep(int nStep);
    int StepIt();

    void ResetEstimate();
    // Copy the estimate out; false while there is none.
    bool GetEstimatedEnd(QDateTime& end) const;
    bool GetRemaining(std::chrono::milliseconds& remaining) const;

    // The text painted in the bar: the percentage done with two decimals ("37.50%")
    // once an estimate exists, else empty.
    virtual QString GetProgressText() const;

    // Whether the bar paints its percentage (a window that shows it beside the bar says
    // it once, there).
    void SetPaintsText(bool bPaints);

    // The fraction done as last painted: position / upper bound.
    double GetFraction() const { return m_dFraction; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateEstimate(const QDateTime& now);
    int ClampToRange(long long position) const;
    // Repaints only when the painted bar or percentage would change, so that a
    // position change costs next to nothing.
    void MoveTo(int nPos);
    double FractionAt(int nPos) const;
    long long PaintedStateAt(int nPos) const;

    bool m_bPaintsText = true;
    QDateTime m_dtEnd;
    std::optional<std::chrono::milliseconds> m_tsRemaining;
    double m_dFraction = 0.0;
    QDateTime m_dtStart;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nStep = 10;
};

#pragma once
// A progress bar that paints its own percentage and keeps a running estimate of when
// the work will be done. It serves the progress dialog and the status bar's progress
// pane. The estimate starts at the first paint with progress above zero, so the
// percentage appears from then on; changing the range restarts it.
#include <QDateTime>
#include <QProgressBar>
#include <QString>
#include <chrono>
#include <optional>

class CEstProgressCtrl : public QProgressBar
{
public:
    explicit CEstProgressCtrl(QWidget* parent = nullptr);

    // Both take 32-bit bounds and restart the estimate.
    void SetRange(int nLower, int nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);

    // Position and stepping; each returns the previous position. Positions outside the
    // range are held at its ends; a step past the upper bound starts over from the lower.
    int GetPos() const { return value(); }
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

    // The fraction done as last painted: position / upper bound.
    double GetFraction() const { return m_dFraction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateEstimate(const QDateTime& now);
    int ClampToRange(long long position) const;

    QDateTime m_dtEnd;
    std::optional<std::chrono::milliseconds> m_tsRemaining;
    double m_dFraction = 0.0;
    QDateTime m_dtStart;
    int m_nStep = 10;
};

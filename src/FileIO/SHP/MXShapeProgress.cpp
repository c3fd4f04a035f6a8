/*
 * Turns counted items into progress bar steps, using the divisor that Start sets.
 */
#include "FileIO/SHP/MXShapeProgress.h"

#include "Platform/FrameServices.h"

namespace {
constexpr int PROGRESS_LIMIT = 32768;
}

void CMXShapeProgress::Start(const std::string& statusText, int nItems)
{
    IMXFrameServices& frame = MXFrameServices();
    frame.SetStatusText(statusText);
    // The + 1 keeps the range below 32768: 100000 items give divisor 4 and range 25000.
    m_nDivisor = nItems < PROGRESS_LIMIT ? 1 : nItems / PROGRESS_LIMIT + 1;
    m_nRange = nItems / m_nDivisor;
    m_nCounted = 0;
    frame.SetProgressRange(0, m_nRange);
    frame.SetProgressPos(0);
    frame.SetProgressStep(1);
}

void CMXShapeProgress::Item()
{
    // With divisor 4, three calls return here and the fourth steps.
    if (++m_nCounted < m_nDivisor)
        return;
    m_nCounted = 0;
    MXFrameServices().StepProgress();
}

void CMXShapeProgress::Finish()
{
    MXFrameServices().SetProgressPos(0);
}

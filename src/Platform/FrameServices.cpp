/*
 * Passes progress, status and command-window calls to the services in force for the calling
 * thread: its own if set, else the installed ones, else a silent object. Both slots hold bare
 * pointers, so an object must leave its slot before it is destroyed. Worker services keep command
 * lines until Replay sends them on.
 */
#include "Platform/FrameServices.h"

#include <algorithm>
#include <utility>

namespace {

class CSilentFrameServices : public IMXFrameServices
{
public:
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetProgressStep(int) override {}
    void StepProgress() override {}
    void SetStatusText(const std::string&) override {}
    void AddCommandMessage(const std::string&, int) override {}
};

// Returns the slot by reference, so that one function serves reading and installing. The pointer
// has no lock; install while no other thread reads it.
IMXFrameServices*& Installed()
{
    static IMXFrameServices* services = nullptr;
    return services;
}

IMXFrameServices*& InstalledOnThread()
{
    thread_local IMXFrameServices* services = nullptr;
    return services;
}

} // namespace

IMXFrameServices& MXFrameServices()
{
    static CSilentFrameServices silent;
    if (IMXFrameServices* own = InstalledOnThread())
        return *own;
    IMXFrameServices* services = Installed();
    return services ? *services : silent;
}

IMXFrameServices* MXSetThreadFrameServices(IMXFrameServices* services)
{
    IMXFrameServices* previous = InstalledOnThread();
    InstalledOnThread() = services;
    return previous;
}

void CMXDeferredCommandMessages::AddCommandMessage(const std::string& text, int kind)
{
    m_lines.push_back({text, kind});
}

void CMXDeferredCommandMessages::Replay() const
{
    // Restore the thread's former services before this: if they were still this object, the loop
    // would append to the vector it walks. The lines are kept, so a second call sends them again.
    for (const Line& line : m_lines)
        MXFrameServices().AddCommandMessage(line.text, line.kind);
}

CMXWorkerFrameServices::CMXWorkerFrameServices(std::function<void(const std::string&)> fnStatus,
                                               std::function<void(int)> fnPercent)
    : m_fnStatus(std::move(fnStatus)), m_fnPercent(std::move(fnPercent))
{}

void CMXWorkerFrameServices::SetProgressRange(int lower, int upper)
{
    // Nothing is reported until the next position is set.
    m_nLower = lower;
    m_nUpper = upper;
}

void CMXWorkerFrameServices::SetProgressPos(int position)
{
    m_nPosition = position;
    // Widened so that the difference and the product by 100 cannot overflow. In a range of 0 to
    // 200, position 50 gives 25; an empty or reversed range gives 0.
    const long long span = static_cast<long long>(m_nUpper) - m_nLower;
    const long long done = static_cast<long long>(position) - m_nLower;
    const int nPercent = span <= 0 ? 0 : static_cast<int>(std::clamp(done * 100 / span, 0LL, 100LL));
    // The window hears of a change only: a step of every entity moves the bar seldom.
    if (nPercent == m_nPercent)
        return;
    // It starts at -1, so even a first 0 is reported.
    m_nPercent = nPercent;
    if (m_fnPercent)
        m_fnPercent(nPercent);
}

void CMXWorkerFrameServices::SetStatusText(const std::string& text)
{
    // An emptied status line means the step is over; the window keeps the last one.
    if (m_fnStatus && !text.empty())
        m_fnStatus(text);
}

void MXSetFrameServices(IMXFrameServices* services)
{
    Installed() = services;
}

CMXFrameServicesRecorder::CMXFrameServicesRecorder() : m_previous(Installed())
{
    MXSetFrameServices(this);
}

CMXFrameServicesRecorder::~CMXFrameServicesRecorder()
{
    // If other services were installed since, they stay.
    if (Installed() == this)
        MXSetFrameServices(m_previous);
}

void CMXFrameServicesRecorder::SetProgressRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
}

void CMXFrameServicesRecorder::SetProgressPos(int position)
{
    m_nPosition = position;
}

void CMXFrameServicesRecorder::SetProgressStep(int step)
{
    m_nStep = step;
}

void CMXFrameServicesRecorder::StepProgress()
{
    // The position is not held to the range: from 0, three steps of 10 give 30 whatever the upper
    // end.
    m_nPosition += m_nStep;
    ++m_nStepCount;
}

void CMXFrameServicesRecorder::SetStatusText(const std::string& text)
{
    m_arrStatus.push_back(text);
}

void CMXFrameServicesRecorder::AddCommandMessage(const std::string& text, int kind)
{
    m_arrCommand.push_back({text, kind});
}

std::vector<std::string> CMXFrameServicesRecorder::Errors() const
{
    std::vector<std::string> errors;
    for (const CommandLine& line : m_arrCommand)
        if (line.kind == MX_COMMAND_ERROR)
            errors.push_back(line.text);
    return errors;
}

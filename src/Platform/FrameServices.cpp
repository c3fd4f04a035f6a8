#include "Platform/FrameServices.h"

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
    for (const Line& line : m_lines)
        MXFrameServices().AddCommandMessage(line.text, line.kind);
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

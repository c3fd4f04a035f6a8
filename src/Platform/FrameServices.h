#pragma once
// What the data core asks of the main window: the progress pane of the status bar,
// the status text and the command window. CMainFrame implements it; tests and batch
// runs use CMXFrameServicesRecorder or the silent default.
#include <functional>
#include <string>
#include <vector>

enum MXCommandMessageKind
{
    MX_COMMAND_INFO = 0,
    MX_COMMAND_ERROR = 1
};

class IMXFrameServices
{
public:
    virtual ~IMXFrameServices() = default;
    // Progress values are 16-bit, as the status-bar progress control takes them.
    virtual void SetProgressRange(int lower, int upper) = 0;
    virtual void SetProgressPos(int position) = 0;
    virtual void SetProgressStep(int step) = 0;
    virtual void StepProgress() = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // kind 0: information line, kind 1: error line.
    virtual void AddCommandMessage(const std::string& text, int kind) = 0;
};

// The installed services, or a default that does nothing.
IMXFrameServices& MXFrameServices();
// Installs the services (nullptr: the silent default). The caller keeps ownership.
void MXSetFrameServices(IMXFrameServices* services);
// Services for the calling thread alone, ahead of the installed ones (nullptr: none);
// returns those it replaces. A worker thread of the core installs
// CMXDeferredCommandMessages, so that it never reaches the window; the thread that waits
// for it replays the lines.
IMXFrameServices* MXSetThreadFrameServices(IMXFrameServices* services);

// Installs services for the calling thread for its own lifetime.
class CMXThreadFrameServicesScope
{
public:
    explicit CMXThreadFrameServicesScope(IMXFrameServices& services) : m_previous(MXSetThreadFrameServices(&services))
    {}
    ~CMXThreadFrameServicesScope() { MXSetThreadFrameServices(m_previous); }
    CMXThreadFrameServicesScope(const CMXThreadFrameServicesScope&) = delete;
    CMXThreadFrameServicesScope& operator=(const CMXThreadFrameServicesScope&) = delete;

private:
    IMXFrameServices* m_previous;
};

// Keeps the command-window lines for a later Replay on the waiting thread; progress and
// status text of the worker are dropped.
class CMXDeferredCommandMessages : public IMXFrameServices
{
public:
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetProgressStep(int) override {}
    void StepProgress() override {}
    void SetStatusText(const std::string&) override {}
    void AddCommandMessage(const std::string& text, int kind) override;
    // Sends the kept lines, in order, to the services of the calling thread.
    void Replay() const;

private:
    struct Line
    {
        std::string text;
        int kind;
    };
    std::vector<Line> m_lines;
};

// The services of a worker thread whose progress a window on another thread follows: the
// status text and the bar's position, as a percentage of the range last set, go to the
// functions (called on the worker, so they must be safe to call from there); the
// command-window lines are kept for Replay, as CMXDeferredCommandMessages keeps them.
class CMXWorkerFrameServices : public CMXDeferredCommandMessages
{
public:
    CMXWorkerFrameServices(std::function<void(const std::string&)> fnStatus, std::function<void(int)> fnPercent);
    void SetProgressRange(int lower, int upper) override;
    void SetProgressPos(int position) override;
    void SetProgressStep(int step) override { m_nStep = step; }
    void StepProgress() override { SetProgressPos(m_nPosition + m_nStep); }
    void SetStatusText(const std::string& text) override;

private:
    std::function<void(const std::string&)> m_fnStatus;
    std::function<void(int)> m_fnPercent;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPosition = 0;
    int m_nStep = 1;
    int m_nPercent = -1;
};

// Records every call, for tests and batch runs. Installs itself for its lifetime.
class CMXFrameServicesRecorder : public IMXFrameServices
{
public:
    struct CommandLine
    {
        std::string text;
        int kind;
    };

    CMXFrameServicesRecorder();
    ~CMXFrameServicesRecorder() override;
    CMXFrameServicesRecorder(const CMXFrameServicesRecorder&) = delete;
    CMXFrameServicesRecorder& operator=(const CMXFrameServicesRecorder&) = delete;

    void SetProgressRange(int lower, int upper) override;
    void SetProgressPos(int position) override;
    void SetProgressStep(int step) override;
    void StepProgress() override;
    void SetStatusText(const std::string& text) override;
    void AddCommandMessage(const std::string& text, int kind) override;

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPosition = 0;
    int m_nStep = 10;
    int m_nStepCount = 0;
    std::vector<std::string> m_arrStatus;
    std::vector<CommandLine> m_arrCommand;

    std::vector<std::string> Errors() const;

private:
    IMXFrameServices* m_previous = nullptr;
};

#pragma once
// Another copy of the program on the same machine: a child process that opens a map in a
// map file set of its own (taking its hold on it, as the program does at open) and keeps it
// open until told to save an edit and leave, told to leave, or killed.
#include "Database/MXDBEngine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class CAnotherProgram
{
public:
    explicit CAnotherProgram(const std::string& map)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0)
            return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            Run(map, toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_nTo = toChild[1];
        m_nFrom = fromChild[0];
        m_bOpened = m_pid > 0 && Receive() == 'o';
    }
    ~CAnotherProgram() { Leave(); }
    CAnotherProgram(const CAnotherProgram&) = delete;
    CAnotherProgram& operator=(const CAnotherProgram&) = delete;

    // Whether the map opened there.
    bool Opened() const { return m_bOpened; }
    pid_t Pid() const { return m_pid; }

    // Moves every entity, saves the map with its attribute store and leaves; whether the
    // save succeeded.
    bool SaveAnEditAndLeave()
    {
        const bool bSaved = Send('s') && Receive() == 'd';
        Leave();
        return bSaved;
    }
    // Ends as a killed program does: nothing of it runs any more.
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        CloseChannel();
    }
    // Closes the map and ends.
    void Leave()
    {
        CloseChannel();
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    [[noreturn]] static void Run(const std::string& map, int in, int out)
    {
        auto* set = new CMXMapFileSet;
        auto* engines = new CMXDBEngineArray;
        char reply = set->OpenFile(map, engines, true) == 1 ? 'o' : 'x';
        [[maybe_unused]] ssize_t n = ::write(out, &reply, 1);
        char command = 0;
        while (::read(in, &command, 1) == 1) {
            if (command != 's')
                continue;
            CMXVectorEngine* active = set->GetActive();
            reply = 'f';
            if (active) {
                active->MoveAll(CMXVertex(1, 1, 0));
                active->SetModified();
                CMXDBEngine* engine = engines->FindByDataSetId(active->m_nDataSetId);
                if (set->SaveActiveWithDatabase(engine, true) == MX_RESULT_SUCCESS)
                    reply = 'd';
            }
            n = ::write(out, &reply, 1);
        }
        // Leaving closes the map as the program does: its hold goes with the file set.
        for (int i = 0; i < engines->GetSize(); ++i)
            if (CMXDBEngine* engine = engines->GetAt(i))
                engine->Close();
        delete set;
        ::_exit(0);
    }

    bool Send(char command) { return m_nTo >= 0 && ::write(m_nTo, &command, 1) == 1; }
    char Receive()
    {
        char reply = 0;
        return m_nFrom >= 0 && ::read(m_nFrom, &reply, 1) == 1 ? reply : 0;
    }
    void CloseChannel()
    {
        if (m_nTo >= 0)
            ::close(m_nTo);
        if (m_nFrom >= 0)
            ::close(m_nFrom);
        m_nTo = m_nFrom = -1;
    }

    pid_t m_pid = -1;
    int m_nTo = -1;
    int m_nFrom = -1;
    bool m_bOpened = false;
};

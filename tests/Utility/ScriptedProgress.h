#pragma once
// A progress window for the tests: records what it was told and presses Cancel at the
// poll the test chooses.
#include "Platform/MXOperationProgress.h"

#include <string>
#include <vector>

class CScriptedProgress : public IMXOperationProgress
{
public:
    void Create(const std::string& status) override
    {
        m_arrStatus.push_back(status);
        m_bShown = true;
    }
    void SetStatus(const std::string& status) override { m_arrStatus.push_back(status); }
    void SetRange(int, int nUpper) override { m_nUpper = nUpper; }
    void SetStep(int) override {}
    void StepIt() override { ++m_nSteps; }
    void OffsetPos(int) override {}
    bool CheckCancelButton() override { return ++m_nPolls == m_nCancelAtPoll; }
    void DestroyWindow() override { m_bShown = false; }

    // The poll (counted from 1) that answers Cancel; 0 never does.
    int m_nCancelAtPoll = 0;
    int m_nPolls = 0;
    int m_nSteps = 0;
    int m_nUpper = 0;
    bool m_bShown = false;
    std::vector<std::string> m_arrStatus;
};
